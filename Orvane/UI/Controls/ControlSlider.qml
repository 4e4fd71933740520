import QtQuick
import QtQuick.Templates as T
import Orvane

// The slider of the value rows: a thin track filled in the accent colour up to
// a round white knob, in the palette's light or dark look.
T.Slider {
    id: control

    implicitWidth: 200
    implicitHeight: 22
    leftPadding: 10
    rightPadding: 10

    background: Item {
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        width: control.availableWidth
        height: 4
        Rectangle {
            anchors.fill: parent
            radius: 2
            color: ColorPalette.quaternary
        }
        Rectangle {
            width: control.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: control.enabled ? ColorPalette.accent : ColorPalette.tertiary
        }
    }
    handle: Rectangle {
        x: control.leftPadding + control.visualPosition * control.availableWidth - width / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 18
        implicitHeight: 18
        radius: 9
        color: control.pressed ? "#f0f0f0" : "white"
        border.width: 0.5
        border.color: Qt.rgba(0, 0, 0, 0.25)
    }
}
