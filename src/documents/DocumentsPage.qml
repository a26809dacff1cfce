import QtQuick
import Orbitra

PageFrame {
    id: page

    required property OrbitraStore store

    title: "Documents"
    subtitle: "Your private Orbitra document vault"
}
