import QtQuick
import Orbitra

PageFrame {
    id: page

    required property OrbitraStore store

    title: "Calendar"
    subtitle: "Your appointments, bills, paydays, renewals and deadlines in one place"
}
