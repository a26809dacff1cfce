# Search over every record and the documents' text.
orbitra_sources(search
  CPP
    search.cpp
    searchpagemodel.cpp
  QML
    SearchPage.qml)
