# Search over every record and the documents' text.
orbitra_sources(search
  CPP
    documenttextfile.cpp
    documenttextindex.cpp
    search.cpp
    searchpagemodel.cpp
  QML
    SearchPage.qml)
