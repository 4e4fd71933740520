import QtQuick
import Orvane

// The lit fill of the row buttons: the accent a little darker, under a gradient
// from the accent at the top edge to clear at the bottom, so the fill runs from
// the accent to a slightly darker accent. Both layers take the button's corners.
Item {
    id: root
    property real topLeftRadius: 0
    property real topRightRadius: 0
    property real bottomLeftRadius: 0
    property real bottomRightRadius: 0

    RoundedShape {
        anchors.fill: parent
        topLeftRadius: root.topLeftRadius; topRightRadius: root.topRightRadius
        bottomLeftRadius: root.bottomLeftRadius; bottomRightRadius: root.bottomRightRadius
        fillColor: ColorPalette.brightened(ColorPalette.accent, -0.1)
    }
    RoundedShape {
        anchors.fill: parent
        topLeftRadius: root.topLeftRadius; topRightRadius: root.topRightRadius
        bottomLeftRadius: root.bottomLeftRadius; bottomRightRadius: root.bottomRightRadius
        gradient: true
        topColor: ColorPalette.accent
        bottomColor: Qt.rgba(ColorPalette.accent.r, ColorPalette.accent.g, ColorPalette.accent.b, 0)
    }
}
