#include "fakes/qmltestsetup.h"

#include <QApplication>
#include <QtQuickTest>

// The Reports page's charts are Qt Charts, drawn through the Graphics View framework, which
// needs the widgets' application object, as the program makes it. Qt Quick Test makes a
// plain one unless one exists already.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    orbitra::test::QmlTestSetup setup;
    return quick_test_main_with_setup(argc, argv, "orbitra_qml", QUICK_TEST_SOURCE_DIR, &setup);
}
