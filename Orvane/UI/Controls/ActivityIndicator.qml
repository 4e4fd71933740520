import QtQuick
import QtQuick.Templates as T
import Orvane

// A small spinning ring while something is under way: a faint track with a
// quarter of it drawn strong, turning once a second while `running` and shown.
// The ring fills the indicator's box (16 by 16 unless sized).
//   ActivityIndicator { width: 16; height: 16; running: check.isLoading }
T.BusyIndicator {
    id: control

    implicitWidth: 16
    implicitHeight: 16

    contentItem: Item {
        id: ring
        readonly property real lineWidth: Math.max(1.5, Math.min(width, height) / 10)
        opacity: control.running ? 1 : 0
        Behavior on opacity { OpacityAnimator { duration: 250 } }

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: ring.lineWidth
            border.color: ColorPalette.quaternary
        }
        // The strong quarter: the same ring seen through its top right quadrant.
        Item {
            x: parent.width / 2
            width: parent.width / 2
            height: parent.height / 2
            clip: true
            Rectangle {
                x: -parent.width
                width: ring.width
                height: ring.height
                radius: width / 2
                color: "transparent"
                border.width: ring.lineWidth
                border.color: ColorPalette.secondary
            }
        }
        RotationAnimator on rotation {
            running: control.running && control.visible
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
        }
    }
}
