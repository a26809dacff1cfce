#include "core/appinit.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QUrl>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    orbitra::initLibrary();

    QQmlApplicationEngine engine;
    // Qt 6.4 has no loadFromModule: the module lives under qrc:/qt/qml.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Orbitra/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
