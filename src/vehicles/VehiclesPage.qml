import QtQuick
import Orbitra

PageFrame {
    id: page

    required property OrbitraStore store

    title: "Vehicles"
    subtitle: "MOT, tax, insurance, servicing, mileage and running history"
}
