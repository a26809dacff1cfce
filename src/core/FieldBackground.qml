import QtQuick
import Orbitra

// The one look of every form field: filled (white in light mode, near-black in dark), radius
// 16, no border line. A 2 px ring shows only while the field has the keyboard focus, or, in
// the error colour, while it holds a value that was refused.
Rectangle {
    property bool focused: false
    property bool faulty: false

    implicitHeight: 52
    radius: Style.fieldRadius
    color: Style.field
    border.width: focused || faulty ? 2 : 0
    border.color: faulty ? Style.error : Style.primary
}
