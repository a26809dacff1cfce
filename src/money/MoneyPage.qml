import QtQuick
import Orbitra

PageFrame {
    id: page

    required property OrbitraStore store

    title: "Money"
    subtitle: "Cash flow, bills, spending, income and savings"
}
