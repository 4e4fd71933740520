import QtQuick
import QtQuick.Templates as T
import Orvane

// One settings sidebar row: 8 of padding and, behind the selected row, the
// quaternary fill at 0.8 in the rounded outline. No press or disabled look; the
// label brings its own font and colour; the whole row takes clicks.
T.AbstractButton {
    id: control
    property real cornerRadius: 6
    property bool isActive: false

    padding: 8
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: ColorPalette.primary
    }
    background: RoundedShape {
        objectName: "selection"
        radius: control.cornerRadius
        visible: control.isActive
        fillColor: ColorPalette.quaternary
        opacity: 0.8
    }
}
