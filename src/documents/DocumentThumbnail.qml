import QtQuick
import Orbitra

// The square preview of a document: the image itself when the file is an image that can be
// read, else a tile with the file kind's icon. `thumbnail` is {image, icon} from the models.
Item {
    id: thumb

    property var thumbnail: ({})
    property real size: 54
    property color backdrop: Style.card  // the colour around the tile

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    readonly property bool showsImage: (thumbnail.image || "").length > 0 && image.status !== Image.Error

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: Style.containerHighest
        visible: !thumb.showsImage || image.status !== Image.Ready

        Icon {
            anchors.centerIn: parent
            name: thumb.thumbnail.icon || "description"
            size: Math.round(0.44 * thumb.size)
        }
    }

    Image {
        id: image
        anchors.fill: parent
        visible: thumb.showsImage && status === Image.Ready
        source: thumb.thumbnail.image || ""
        // Decoded at the shown size, off the UI thread, so a long list of photos stays light.
        sourceSize.width: Math.ceil(thumb.size * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(thumb.size * Screen.devicePixelRatio)
        asynchronous: true
        fillMode: Image.PreserveAspectCrop
        smooth: true
        mipmap: true
        cache: false
    }

    // Qt Quick clips to rectangles only: the image's corners are rounded by a ring in the
    // colour of what lies behind, drawn just outside the rounded square.
    Rectangle {
        anchors.fill: parent
        anchors.margins: -8
        radius: 14 + 8
        color: "transparent"
        border.width: 8
        border.color: thumb.backdrop
        visible: image.visible
    }
}
