import QtQuick
import QtQuick.Templates as T
import Orvane

// A tinted calendar button: a pale fill of `color` that turns solid while
// pressed, with the label in `color` at rest and, while pressed, black over a
// light colour (luminance above the threshold) or white otherwise. A change of
// `color` springs (response 0.4); the press does not animate. Labels read
// `coloredButtonIsPressed` to restyle themselves while pressed.
T.AbstractButton {
    id: control
    property color color: ColorPalette.accent
    property real cornerRadius: 6
    property real bottomLeadingCornerBoost: 0
    property real bottomTrailingCornerBoost: 0
    property bool isCapsule: false
    property real luminanceThreshold: 0.7

    readonly property bool coloredButtonIsPressed: pressed
    readonly property color labelColor: !pressed ? shownColor
        : (StyleRules.coloredLabelIsBlack(color, luminanceThreshold) ? "black" : "white")
    // The colour as drawn, springing to a new `color`.
    property color shownColor
    ModelAnimation on shownColor { to: control.color; animation: Motion.spring(0.4, 1.0) }

    // The control's own paddings: `horizontalPadding` on the leading and trailing
    // edges, `verticalPadding` on the top and bottom ones.
    horizontalPadding: 8
    verticalPadding: 4
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.labelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: RoundedShape {
        objectName: "fill"
        readonly property real capsule: Math.min(width, height) / 2
        topLeftRadius: control.isCapsule ? capsule : control.cornerRadius
        topRightRadius: control.isCapsule ? capsule : control.cornerRadius
        bottomLeftRadius: control.isCapsule ? capsule : control.cornerRadius + control.bottomLeadingCornerBoost
        bottomRightRadius: control.isCapsule ? capsule : control.cornerRadius + control.bottomTrailingCornerBoost
        fillColor: control.shownColor
        opacity: control.pressed ? 1 : 0.125
    }
}
