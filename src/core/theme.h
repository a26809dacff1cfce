#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orbitra {

// The colours of one brightness. Scheme colours come from the generated tonal scheme
// (themecolours.h) with the overrides the look asks for; the rest are fixed.
struct ThemeColours {
    QColor primary, textPrimary;
    QColor background, surface, card, field, navBar, navIndicator;
    QColor text, textMuted;
    QColor secondaryContainer, textSecondaryContainer;
    QColor errorContainer, textErrorContainer, error, textError;
    QColor outline, outlineVariant, danger;
};

ThemeColours themeColours(bool dark);

// The theme in force, for QML. Follows `dark`, which the root binds to the store's
// darkMode; QML animates the change over 200 ms.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QString iconFamily READ iconFamily CONSTANT)
    Q_PROPERTY(QString filledIconFamily READ filledIconFamily CONSTANT)
#define ORBITRA_THEME_COLOUR(name) \
    Q_PROPERTY(QColor name READ name NOTIFY changed) \
public: \
    QColor name() const { return m_colours.name; } \
private:
    ORBITRA_THEME_COLOUR(primary)
    ORBITRA_THEME_COLOUR(textPrimary)
    ORBITRA_THEME_COLOUR(background)
    ORBITRA_THEME_COLOUR(surface)
    ORBITRA_THEME_COLOUR(card)
    ORBITRA_THEME_COLOUR(field)
    ORBITRA_THEME_COLOUR(navBar)
    ORBITRA_THEME_COLOUR(navIndicator)
    ORBITRA_THEME_COLOUR(text)
    ORBITRA_THEME_COLOUR(textMuted)
    ORBITRA_THEME_COLOUR(secondaryContainer)
    ORBITRA_THEME_COLOUR(textSecondaryContainer)
    ORBITRA_THEME_COLOUR(errorContainer)
    ORBITRA_THEME_COLOUR(textErrorContainer)
    ORBITRA_THEME_COLOUR(error)
    ORBITRA_THEME_COLOUR(textError)
    ORBITRA_THEME_COLOUR(outline)
    ORBITRA_THEME_COLOUR(outlineVariant)
    ORBITRA_THEME_COLOUR(danger)
#undef ORBITRA_THEME_COLOUR

public:
    explicit Theme(QObject *parent = nullptr);

    bool dark() const { return m_dark; }
    void setDark(bool dark);
    QString fontFamily() const;
    QString iconFamily() const;        // outlined icons
    QString filledIconFamily() const;  // the same icons, filled

    // Registers the bundled icon fonts and makes "Segoe UI" (Open Sans where it is
    // missing) the application font. Needs a QGuiApplication.
    static void installFonts();
    // Its two halves: the registration may run on any thread (the font database is
    // thread-safe) and takes a while, since the fonts are compressed.
    static void registerIconFonts();
    static void useApplicationFont();

signals:
    void changed();

private:
    bool m_dark = false;
    ThemeColours m_colours;
};

}  // namespace orbitra
