/*
 * Runs the QML tests with QmlTestSetup as their setup object.
 */
#include "fakes/qmltestsetup.h"

#include <QtQuickTest>

QUICK_TEST_MAIN_WITH_SETUP(orbitra_qml, orbitra::test::QmlTestSetup)
