# The Home screen and quick add.
orbitra_sources(home
  CPP
    homepagemodel.cpp
  QML
    HomeGlanceCard.qml
    HomeMoneyStrip.qml
    HomeMoneySummaryCard.qml
    HomePage.qml
    HomeTimelineTile.qml
    QuickAdd.qml
    QuickAddSheet.qml)
