import QtQuick
import QtQuick.Templates as T
import Orvane

// A thin scroll bar over the edge of a Flickable: its handle shows while the
// content moves or the pointer is on it, and fades out a little after (only
// when there is more content than room, unless `policy` says always). Qt's
// scroll bar template keeps the dragging, paging and wheel handling.
//   Flickable { T.ScrollBar.vertical: OverlayScrollBar { policy: T.ScrollBar.AsNeeded } }
T.ScrollBar {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 2
    visible: policy !== T.ScrollBar.AlwaysOff
    minimumSize: orientation === Qt.Horizontal ? height / width : width / height

    contentItem: Rectangle {
        id: handle
        readonly property bool shown: control.policy === T.ScrollBar.AlwaysOn || (control.active && control.size < 1.0)
        implicitWidth: control.interactive ? 6 : 2
        implicitHeight: control.interactive ? 6 : 2
        radius: width / 2
        color: control.pressed ? control.palette.dark : control.palette.mid
        Component.onCompleted: opacity = shown ? 0.75 : 0
        // Shows at once; goes after a pause, fading.
        onShownChanged: {
            fade.stop()
            if (shown) opacity = 0.75
            else fade.start()
        }
        SequentialAnimation {
            id: fade
            PauseAnimation { duration: 450 }
            NumberAnimation { target: handle; property: "opacity"; to: 0; duration: 200 }
        }
    }
}
