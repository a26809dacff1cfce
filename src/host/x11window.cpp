/*
 * Sets two properties of a top-level X11 window through Qt's own xcb connection: the theme variant
 * hint and the background pixel. Both setters fetch the connection anew, return early when it is
 * null, and flush at the end so the request leaves the client buffer at once. Builds of Qt without
 * xcb get empty versions, so callers need no conditions of their own.
 */
#include "x11window.h"

#include <QColor>
#include <QGuiApplication>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#endif

namespace orbitra::x11 {

#if QT_CONFIG(xcb)

namespace {

// Null when Qt runs on another platform, such as Wayland. Qt owns the connection, so it must not
// be closed here.
xcb_connection_t *connection()
{
    if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        return x11->connection();
    return nullptr;
}

// xcb allocates replies with malloc, so they are released with free, not delete.
template<typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    // The 0 asks the server to create the name if it does not exist yet. Waiting for the reply
    // costs a round trip.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name);
    const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The channel scaled into its mask, for true-colour visuals of any depth.
uint32_t channel(int value8, uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int bits = std::popcount(mask);
    // With the 5-bit mask 0xf800, 255 becomes 255 >> 3 = 31, then 31 << 11 = 0xf800. A 10-bit mask
    // shifts left by 2 instead.
    const uint32_t scaled = bits >= 8 ? uint32_t(value8) << (bits - 8) : uint32_t(value8) >> (8 - bits);
    return (scaled << std::countr_zero(mask)) & mask;
}

}  // namespace

bool available()
{
    return connection() != nullptr;
}

void setThemeVariant(QWindow *window, QByteArrayView variant)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return;
    const xcb_atom_t property = atom(c, "_GTK_THEME_VARIANT");
    const xcb_atom_t type = atom(c, "UTF8_STRING");
    if (property == XCB_ATOM_NONE || type == XCB_ATOM_NONE)
        return;
    // Format 8 means the length counts bytes; no terminating null is sent.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), property, type, 8,
                        uint32_t(variant.size()), variant.data());
    xcb_flush(c);
}

void setBackground(QWindow *window, const QColor &colour)
{
    xcb_connection_t *c = connection();
    if (!c || !window || !colour.isValid())
        return;
    const auto id = xcb_window_t(window->winId());
    const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr), &std::free);
    if (!attributes)
        return;
    // The pixel value depends on the window's visual, which Qt chose for its graphics.
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(c)); screens.rem; xcb_screen_next(&screens)) {
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem; xcb_depth_next(&depths)) {
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
                const xcb_visualtype_t *visual = visuals.data;
                if (visual->visual_id != attributes->visual)
                    continue;
                // Other visual classes look pixels up in a colour map, so masks cannot build one.
                if (visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR)
                    return;
                const uint8_t depth = depths.data->depth;
                // Shifting a 32-bit value by 32 is undefined, hence the separate case. Depth 24
                // gives 0xffffff.
                const uint32_t all = depth >= 32 ? 0xffffffffu : (1u << depth) - 1;
                const uint32_t colourBits = visual->red_mask | visual->green_mask | visual->blue_mask;
                // Bits outside the colour masks of a 32-bit visual are alpha: opaque.
                const uint32_t pixel = channel(colour.red(), visual->red_mask)
                                       | channel(colour.green(), visual->green_mask)
                                       | channel(colour.blue(), visual->blue_mask) | (all & ~colourBits);
                xcb_change_window_attributes(c, id, XCB_CW_BACK_PIXEL, &pixel);
                xcb_flush(c);
                return;
            }
        }
    }
}

#else

bool available()
{
    return false;
}

void setThemeVariant(QWindow *, QByteArrayView) {}

void setBackground(QWindow *, const QColor &) {}

#endif

}  // namespace orbitra::x11
