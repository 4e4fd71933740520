import QtQuick
import QtQuick.Templates as T
import Orvane

// A compact outlined button that hugs its label: a flat fill (darker while
// pressed, none when disabled) under an inner border; no shadow, no label
// colour of its own. The radius grows by 4 on system 26 or later unless
// `adjustsForSystem` is false.
T.AbstractButton {
    id: control
    property real cornerRadius: 8
    property real elementMinHeight: 23
    property real innerPadding: 3.5
    property bool adjustsForSystem: true

    readonly property real storedCornerRadius: adjustsForSystem
        ? StyleRules.adjustedRadius(StyleRules.BorderedButton, cornerRadius) : cornerRadius

    leftPadding: innerPadding
    rightPadding: innerPadding
    topPadding: 0
    bottomPadding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(elementMinHeight, implicitContentHeight)
    opacity: enabled ? 1 : 0.5

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: ColorPalette.primary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Item {
        RoundedShape {
            objectName: "fill"
            anchors.fill: parent
            visible: control.enabled
            radius: control.storedCornerRadius
            fillColor: control.pressed ? ColorPalette.colors.BorderedButtonFocusBackground
                                       : ColorPalette.colors.BorderedButtonBackground
        }
        RoundedShape {
            objectName: "innerBorder"
            anchors.fill: parent
            radius: control.storedCornerRadius
            strokeWidth: 1
            strokeColor: ColorPalette.colors.BorderedButtonInnerBorder
        }
    }
}
