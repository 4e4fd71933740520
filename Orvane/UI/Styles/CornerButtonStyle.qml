import QtQuick
import QtQuick.Templates as T
import Orvane

// The common body of the popover and nested row styles: four corner radii given
// top-left, top-right, bottom-left, bottom-right, grown on system 26 or later by
// the style's own amounts unless `adjustsForSystem` is false.
T.AbstractButton {
    id: control
    property int element: StyleRules.PopoverButton
    property string family: "PopoverButton"
    property real topLeftCornerRadius: 0
    property real topRightCornerRadius: 0
    property real bottomLeftCornerRadius: 0
    property real bottomRightCornerRadius: 0
    property bool adjustsForSystem: true
    property real elementMinHeight: 34
    // Nested buttons lose their fill when disabled; popover buttons keep it.
    property bool hidesFillWhenDisabled: false
    property bool whiteFillWhenPressed: false

    readonly property var storedCorners: adjustsForSystem
        ? StyleRules.adjustedCorners(element, [topLeftCornerRadius, topRightCornerRadius, bottomLeftCornerRadius, bottomRightCornerRadius])
        : [topLeftCornerRadius, topRightCornerRadius, bottomLeftCornerRadius, bottomRightCornerRadius]
    readonly property bool lit: pressed
    readonly property color labelColor: lit ? "white" : ColorPalette.primary

    leftPadding: 12
    rightPadding: 12
    topPadding: 0
    bottomPadding: 2
    font.weight: Font.Medium
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(elementMinHeight, implicitContentHeight + topPadding + bottomPadding)
    opacity: enabled ? 1 : 0.5

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.labelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: RaisedButtonBackground {
        family: control.family
        lit: control.lit
        showsFill: !control.hidesFillWhenDisabled || control.enabled
        whiteFillOpacity: control.whiteFillWhenPressed && control.pressed ? 0.2 : 0
        topLeftRadius: control.storedCorners[0]; topRightRadius: control.storedCorners[1]
        bottomLeftRadius: control.storedCorners[2]; bottomRightRadius: control.storedCorners[3]
    }
}
