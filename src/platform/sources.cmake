# Adapters to the operating system behind small interfaces: preferences, secrets, notifications, device unlock, file dialogs, folders.
orbitra_sources(platform
  CPP
    atomicfile.cpp
    desktopcolourscheme.cpp
    desktopnotifications.cpp
    documentlauncher.cpp
    documentsfolder.cpp
    filedialogs.cpp
    filepreferencestore.cpp
    keychainsecurestore.cpp
    notificationdeliverer.cpp
    notificationschedule.cpp
    notifierautostart.cpp
    pamauthenticator.cpp
    preferencefile.cpp
    regularfile.cpp
    singleinstance.cpp)
