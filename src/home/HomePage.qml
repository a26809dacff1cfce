import QtQuick
import Orbitra

PageFrame {
    id: page

    required property OrbitraStore store

    HomePageModel {
        id: model
        store: page.store
    }

    title: "Orbitra"
    subtitle: model.subtitle
}
