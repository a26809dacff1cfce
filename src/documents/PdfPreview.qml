import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Pdf
import Orbitra

// A PDF shown in place: every page one under the other, scrolled with the wheel or the
// keyboard, zoomed with the buttons (or Ctrl and the wheel). A file the viewer cannot read
// shows a short explanation instead of an empty box.
Rectangle {
    id: preview

    property url source

    // Read again on each of the document's signals: in this Qt version a binding on its
    // status can keep the Error of the empty source it started with. (This file is not
    // compiled ahead of time: Qt 6.4's compiler gets the status comparisons below wrong.)
    property bool failed: false
    property bool ready: false

    function refresh() {
        const status = pdf.status
        failed = status === PdfDocument.Error
        ready = status === PdfDocument.Ready
        if (ready)
            fitWidth.restart()
    }
    readonly property alias pageCount: pdf.pageCount

    radius: 18
    color: Style.dark ? Style.card : "#FFFFFF"
    border.width: 1
    border.color: Style.outlineVariant
    clip: true

    // Given its file only once the file is known: an empty source would load as an error
    // first, and the error view would flash before the document shows.
    PdfDocument {
        id: pdf
    }

    onSourceChanged: load()
    function load() {
        if (preview.source.toString().length > 0 && pdf.source !== preview.source)
            pdf.source = preview.source
    }

    PdfMultiPageView {
        id: view
        objectName: "pdfView"
        anchors.fill: parent
        anchors.margins: 1
        visible: !preview.failed
        document: pdf
        Accessible.role: Accessible.Document
        Accessible.name: "PDF preview, page " + (view.currentPage + 1) + " of " + pdf.pageCount
    }

    // The first page fills the width once the document knows its page sizes.
    Timer {
        id: fitWidth
        interval: 0
        onTriggered: if (preview.ready && preview.width > 0)
                         view.scaleToWidth(preview.width - 24, preview.height)
    }

    Connections {
        target: pdf
        function onStatusChanged() { preview.refresh() }
        function onPageCountChanged() { preview.refresh() }
        function onErrorChanged() { preview.refresh() }
        function onSourceChanged() { preview.refresh() }
    }

    Component.onCompleted: {
        load()
        refresh()
    }

    // Corners: a ring in the dialog's colour over the view's square edges.
    Rectangle {
        anchors.fill: parent
        anchors.margins: -8
        radius: preview.radius + 8
        color: "transparent"
        border.width: 8
        border.color: Style.surface
    }

    Rectangle {
        anchors.fill: parent
        radius: preview.radius
        color: "transparent"
        border.width: 1
        border.color: Style.outlineVariant
    }

    Row {
        objectName: "pdfZoom"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10
        spacing: 6
        visible: preview.ready

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: pageText.implicitWidth + 16
            height: 28
            radius: 14
            color: Style.raised
            border.width: 1
            border.color: Style.outlineVariant

            Text {
                id: pageText
                anchors.centerIn: parent
                text: (view.currentPage + 1) + " / " + pdf.pageCount
                color: Style.text
                font.pixelSize: 12
            }
        }

        IconButton {
            objectName: "zoomOutButton"
            implicitWidth: 36
            implicitHeight: 36
            iconSize: 20
            iconName: "zoom_out"
            label: "Zoom out"
            onClicked: view.renderScale = Math.max(0.25, view.renderScale / 1.25)
        }

        IconButton {
            objectName: "zoomInButton"
            implicitWidth: 36
            implicitHeight: 36
            iconSize: 20
            iconName: "zoom_in"
            label: "Zoom in"
            onClicked: view.renderScale = Math.min(8, view.renderScale * 1.25)
        }
    }

    ColumnLayout {
        objectName: "pdfError"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: preview.failed
        spacing: 8
        Accessible.role: Accessible.StaticText
        Accessible.name: errorTitle.text + " " + errorText.text

        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "picture_as_pdf"
            size: 42
        }

        Text {
            id: errorTitle
            Layout.fillWidth: true
            text: "Orbitra could not preview this PDF."
            color: Style.text
            font.pixelSize: 16
            font.weight: Font.Bold
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        Text {
            id: errorText
            Layout.fillWidth: true
            text: "The file may be damaged, incomplete or use a PDF feature the embedded viewer cannot read. You can still try Open PDF below."
            color: Style.textMuted
            font.pixelSize: 13
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
}
