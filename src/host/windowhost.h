#pragma once

#include <QCoroTask>
#include <QObject>

class QQuickWindow;

namespace orbitra {

class DesktopColourScheme;
class OrbitraApplication;

// The program's side of the window: runs start-up, shows the root it makes, keeps its X11
// hints up to date and ends the event loop with the process's exit code: 0 once the user
// closes the window, 1 when start-up fails.
class WindowHost : public QObject {
    Q_OBJECT

public:
    // colourScheme may be null: the title bar is then left to the window manager.
    WindowHost(OrbitraApplication &application, DesktopColourScheme *colourScheme, QObject *parent = nullptr);

    // Call from inside the event loop: leaving it before it runs does nothing.
    QCoro::Task<> start();
    // Brings the window to the front, as when Orbitra is started a second time.
    void activate();
    // Ends the program as closing its window does (a termination signal, the session ending).
    void close();

private:
    void show(QQuickWindow *window);
    void followColourScheme(QQuickWindow *window);
    void leave(int code);

    OrbitraApplication &m_application;
    DesktopColourScheme *m_colourScheme;
    QMetaObject::Connection m_graphicsFailure;
    QQuickWindow *m_window = nullptr;
    bool m_leaving = false;
};

}  // namespace orbitra
