/*
 * Builds the light or dark set of colours, holds the set in force for QML, and sets up the fonts.
 * themeColours() mixes fixed values with colours from the generated scheme; Theme keeps one such
 * set beside the flag that chose it, and setDark() replaces both together. The font functions are
 * static and touch no Theme object, so they do not depend on one existing.
 */
#include "core/theme.h"

#include "core/themecolours.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace orbitra {

ThemeColours themeColours(bool dark)
{
    const themecolours::Scheme &s = dark ? themecolours::dark : themecolours::light;
    ThemeColours c;
    c.primary = dark ? QColor(Qt::white) : QColor(Qt::black);
    // The opposite of primary in both cases: black on white when dark, white on black when light.
    c.textPrimary = dark ? QColor(Qt::black) : QColor(Qt::white);
    c.surface = QColor(dark ? "#101010" : "#F6F6F6");
    c.background = QColor(dark ? "#090909" : "#F2F2F2");
    c.card = dark ? QColor("#151515") : QColor(Qt::white);
    c.field = dark ? QColor("#191919") : QColor(Qt::white);
    c.navBar = dark ? QColor("#111111") : QColor(Qt::white);
    c.navIndicator = dark ? QColor(255, 255, 255, 31) : QColor(0, 0, 0, 31);  // 12 %
    c.text = QColor(s.textSurface);
    c.textMuted = QColor(s.textSurfaceVariant);
    c.secondaryContainer = QColor(s.secondaryContainer);
    c.textSecondaryContainer = QColor(s.textSecondaryContainer);
    c.errorContainer = QColor(s.errorContainer);
    c.textErrorContainer = QColor(s.textErrorContainer);
    c.error = QColor(s.error);
    c.textError = QColor(s.textError);
    c.outline = QColor(s.outline);
    c.outlineVariant = QColor(s.outlineVariant);
    c.danger = QColor("#D32F2F");
    return c;
}

// Starts light to match m_dark's default of false, so setDark(false) on a new Theme changes and
// emits nothing.
Theme::Theme(QObject *parent) : QObject(parent), m_colours(themeColours(false)) {}

void Theme::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    // Filled before the signal goes out, because QML bindings read their colours again on
    // changed().
    m_colours = themeColours(dark);
    emit changed();
}

QString Theme::fontFamily() const
{
    return QStringLiteral("Segoe UI");
}

QString Theme::iconFamily() const
{
    return QStringLiteral("Material Icons Outlined");
}

QString Theme::filledIconFamily() const
{
    return QStringLiteral("Material Icons");
}

void Theme::registerIconFonts()
{
    for (const char *file : {":/fonts/material-icons-outlined.woff2", ":/fonts/material-icons.woff2"})
        QFontDatabase::addApplicationFont(QString::fromLatin1(file));
}

void Theme::useApplicationFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Open Sans")});
    QGuiApplication::setFont(font);
}

void Theme::installFonts()
{
    registerIconFonts();
    useApplicationFont();
}

}  // namespace orbitra
