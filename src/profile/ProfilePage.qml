import QtQuick
import Orbitra

PageFrame {
    id: page

    required property OrbitraStore store

    title: "Profile"
    subtitle: "Orbitra preferences and local data"
}
