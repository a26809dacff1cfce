#pragma once

#include <QByteArrayView>

class QColor;
class QWindow;

// What the host tells an X11 window manager about a top-level window. Every call does
// nothing when the application does not run on X11.
namespace orbitra::x11 {

bool available();

// The _GTK_THEME_VARIANT hint ("dark" or "light") that window managers read to choose the
// title bar's colours.
void setThemeVariant(QWindow *window, QByteArrayView variant);

// The colour the X server fills the window with on every expose, before the application
// has drawn anything.
void setBackground(QWindow *window, const QColor &colour);

}  // namespace orbitra::x11
