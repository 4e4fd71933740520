import QtQuick
import QtQuick.Templates as T
import Orvane

// A media control: while pressed it shrinks to 0.85 and fades to 0.75, springing
// back on release (duration 0.35, bounce 0.3).
T.AbstractButton {
    id: control
    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight
    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: ColorPalette.primary
    }
    ModelAnimation on scale { to: control.pressed ? 0.85 : 1; animation: Motion.springDuration(0.35, 0.3) }
    ModelAnimation on opacity { to: control.pressed ? 0.75 : 1; animation: Motion.springDuration(0.35, 0.3) }
}
