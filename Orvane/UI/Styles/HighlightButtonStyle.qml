import QtQuick
import QtQuick.Templates as T
import Orvane

// A calendar row whose label dims (`mode` "opacity") or darkens under a black
// veil (`mode` "darken") by `value` while pressed. The press shows at once; with
// a `pressAnimation` (a Motion) only the release animates, without one both
// directions change at once.
//   HighlightButtonStyle { mode: "opacity"; value: 0.2; pressAnimation: Motion.spring(0.25, 1.0) }
T.AbstractButton {
    id: control
    property string mode: "opacity"
    property real value: 0.2
    property var pressAnimation

    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight
    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: ColorPalette.primary
    }

    // The label's opacity, or the veil's, as the press mark stands now.
    property real labelOpacity: 1
    property real veilOpacity: 0
    ModelAnimation on labelOpacity { id: labelMotion; to: 1 }
    ModelAnimation on veilOpacity { id: veilMotion; to: 0 }
    onPressedChanged: {
        const target = control.pressed ? control.value : (control.mode === "opacity" ? 1 : 0)
        const motion = control.mode === "opacity" ? labelMotion : veilMotion
        if (control.pressed || !control.pressAnimation) motion.snapTo(target)
        else motion.animateTo(target, control.pressAnimation)
    }
    Binding { target: control.contentItem; property: "opacity"; value: control.labelOpacity; when: control.mode === "opacity" }

    background: null
    Rectangle {
        objectName: "veil"
        parent: control
        anchors.fill: parent
        z: 1
        color: "black"
        visible: control.mode === "darken"
        opacity: control.veilOpacity
    }
}
