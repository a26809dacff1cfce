pragma Singleton
import QtQuick
import Orbitra

// The theme as views use it: every colour follows Theme with the 200 ms theme animation,
// so a switch of dark mode changes cards, fields and the navigation bar together.
QtObject {
    readonly property bool dark: Theme.dark
    readonly property string fontFamily: Theme.fontFamily
    readonly property string iconFamily: Theme.iconFamily
    readonly property string filledIconFamily: Theme.filledIconFamily

    readonly property int animationMs: 200
    readonly property int cardRadius: 22
    readonly property int fieldRadius: 16
    readonly property int navBarHeight: 72
    readonly property int maxContentWidth: 900
    readonly property int pagePadding: 24
    readonly property int gap: 12

    property color primary: Theme.primary
    property color textPrimary: Theme.textPrimary
    property color background: Theme.background
    property color surface: Theme.surface
    property color card: Theme.card
    property color field: Theme.field
    property color navBar: Theme.navBar
    property color navIndicator: Theme.navIndicator
    property color text: Theme.text
    property color textMuted: Theme.textMuted
    property color secondaryContainer: Theme.secondaryContainer
    property color textSecondaryContainer: Theme.textSecondaryContainer
    property color errorContainer: Theme.errorContainer
    property color textErrorContainer: Theme.textErrorContainer
    property color error: Theme.error
    property color textError: Theme.textError
    property color outline: Theme.outline
    property color outlineVariant: Theme.outlineVariant
    property color danger: Theme.danger
    // Menus and sheets that float over the page: in the dark theme a lifted grey, since a
    // shadow does not show on near-black; in the light theme the card white.
    property color raised: Theme.dark ? "#262626" : "#FFFFFF"
    // The highest container tone (tiles, tag pills, icon tiles): a step away from a card in
    // both themes.
    readonly property color containerHighest: dark ? Qt.lighter(card, 1.6) : Qt.darker(card, 1.06)

    // Charts: one colour per category (in order, repeating past the last), and the colours of
    // income, spending and savings. Tuned to each theme's scheme so that bars read on its cards.
    readonly property var chartColours: dark
        ? ["#82D3E0", "#FFB1C8", "#E9C16C", "#A5D395", "#BAC6EA", "#F6B38E", "#D7BDE2", "#8FD8C0"]
        : ["#8C4A60", "#006874", "#8A6100", "#3F6B35", "#4F5B92", "#A4501F", "#7B4E88", "#00695A"]
    readonly property color chartIncome: dark ? "#A5D395" : "#3F6B35"
    readonly property color chartSpending: dark ? "#FFB1C8" : "#8C4A60"
    readonly property color chartSavings: dark ? "#82D3E0" : "#006874"

    Behavior on primary { ColorAnimation { duration: 200 } }
    Behavior on textPrimary { ColorAnimation { duration: 200 } }
    Behavior on background { ColorAnimation { duration: 200 } }
    Behavior on surface { ColorAnimation { duration: 200 } }
    Behavior on card { ColorAnimation { duration: 200 } }
    Behavior on field { ColorAnimation { duration: 200 } }
    Behavior on navBar { ColorAnimation { duration: 200 } }
    Behavior on navIndicator { ColorAnimation { duration: 200 } }
    Behavior on text { ColorAnimation { duration: 200 } }
    Behavior on textMuted { ColorAnimation { duration: 200 } }
    Behavior on secondaryContainer { ColorAnimation { duration: 200 } }
    Behavior on textSecondaryContainer { ColorAnimation { duration: 200 } }
    Behavior on errorContainer { ColorAnimation { duration: 200 } }
    Behavior on textErrorContainer { ColorAnimation { duration: 200 } }
    Behavior on error { ColorAnimation { duration: 200 } }
    Behavior on textError { ColorAnimation { duration: 200 } }
    Behavior on outline { ColorAnimation { duration: 200 } }
    Behavior on outlineVariant { ColorAnimation { duration: 200 } }
    Behavior on danger { ColorAnimation { duration: 200 } }
    Behavior on raised { ColorAnimation { duration: 200 } }
}
