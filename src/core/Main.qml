import QtQuick

Window {
    title: "orbitra"
    x: 10
    y: 10
    width: 1280
    height: 720
    visible: true
    color: "#ffffff"
}
