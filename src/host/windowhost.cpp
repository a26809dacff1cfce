#include "windowhost.h"

#include "application.h"
#include "core/diagnostics.h"
#include "platform/desktopcolourscheme.h"
#include "x11window.h"

#include <QCoreApplication>
#include <QQuickWindow>

namespace orbitra {

WindowHost::WindowHost(OrbitraApplication &application, DesktopColourScheme *colourScheme, QObject *parent)
    : QObject(parent), m_application(application), m_colourScheme(colourScheme)
{
}

QCoro::Task<> WindowHost::start()
{
    QQuickWindow *window = nullptr;
    try {
        window = co_await m_application.start();
    } catch (const std::exception &error) {
        diagnostic(QStringLiteral("Orbitra could not start: ") + QString::fromUtf8(error.what()));
    } catch (...) {
        diagnostic(QStringLiteral("Orbitra could not start."));
    }
    // Without a root start() has already said why.
    if (!window) {
        leave(1);
        co_return;
    }
    show(window);
}

void WindowHost::show(QQuickWindow *window)
{
    // Qt Quick draws only into an exposed window, so the window cannot stay unmapped until
    // its first frame is ready. The nearest honest equivalent: map it only once start() has
    // built the whole root, hidden, with the tab on show built and nothing of it left to load
    // later (other tabs wait for their first visit, long lists build only their first rows),
    // so that the first frame Qt Quick lays out and draws is that tab; have the X server fill
    // the window with the page colour (the window's colour) for the few hundred milliseconds
    // until then; and count start-up as over at the first frame swapped.
    window->create();
    x11::setBackground(window, window->color());
    connect(window, &QQuickWindow::colorChanged, this, [window](const QColor &colour) {
        x11::setBackground(window, colour);
    });
    followColourScheme(window);

    // Unheard, Qt Quick aborts when it cannot set up its graphics. Before the first frame
    // that is a failed start, which leaves with 1 like the others and takes the window away.
    m_graphicsFailure = connect(window, &QQuickWindow::sceneGraphError, this,
                                [this, window](QQuickWindow::SceneGraphError, const QString &message) {
                                    diagnostic(QStringLiteral("Orbitra could not draw its window: ") + message);
                                    leave(1);
                                    window->hide();
                                });
    connect(window, &QQuickWindow::frameSwapped, this, [this] { disconnect(m_graphicsFailure); },
            Qt::SingleShotConnection);

    connect(window, &QWindow::visibleChanged, this, [this, window](bool visible) {
        if (!visible)
            leave(window->property("exitCode").isValid() ? window->property("exitCode").toInt() : 0);
    });
    m_window = window;
    window->show();
}

void WindowHost::activate()
{
    // Before the window is shown there is nothing to raise: it comes up in front anyway.
    if (!m_window || m_leaving)
        return;
    if (m_window->windowStates() & Qt::WindowMinimized)
        m_window->showNormal();
    m_window->raise();
    m_window->requestActivate();
}

void WindowHost::close()
{
    if (m_window && m_window->isVisible())
        m_window->close();
    leave(0);
}

void WindowHost::followColourScheme(QQuickWindow *window)
{
    if (!m_colourScheme)
        return;
    // Only the desktop's preference reaches the title bar; the application's own dark mode
    // colours the page, not the window manager's frame.
    const auto apply = [window](DesktopColourScheme::Scheme scheme) {
        if (scheme == DesktopColourScheme::Scheme::Unknown)
            return;
        x11::setThemeVariant(window, scheme == DesktopColourScheme::Scheme::PreferDark ? "dark" : "light");
    };
    apply(m_colourScheme->scheme());
    connect(m_colourScheme, &DesktopColourScheme::schemeChanged, window, apply);
}

void WindowHost::leave(int code)
{
    // The first reason wins: hiding a window that failed to draw must not turn 1 into 0.
    if (m_leaving)
        return;
    m_leaving = true;
    QCoreApplication::exit(code);
}

}  // namespace orbitra
