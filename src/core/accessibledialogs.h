#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace orbitra {

// What a screen reader sees of the app's modal dialogs and sheets. Qt Quick shows a popup as
// an unnamed dialog that is never marked modal, and the page behind it stays in the tree.
// A popup exposed here is one dialog node named by its `title`, modal while its `modal` is
// true, and while it is shown the window offers it alone: the page behind leaves the tree.
class AccessibleDialogs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Makes `popup` (a Popup with a `title` property) one modal dialog node. Called once the
    // popup is complete, before it is first opened.
    Q_INVOKABLE void expose(QObject *popup);

    // Installs the accessibility factory that gives exposed popups and the windows their
    // interfaces. Called once at start-up, before any window shows.
    static void install();
};

}  // namespace orbitra
