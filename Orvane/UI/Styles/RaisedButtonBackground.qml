import QtQuick
import Orvane

// The layers behind a raised row button (default, popover and nested styles):
// the rest or accent fill in the rounded outline, a white press fill, a centred
// outer stroke and an inner highlight stroke, composited into one layer with a
// soft shadow one point down. `family` names the colours: "Button",
// "PopoverButton" or "NestedButton" + Background, Border, Highlight, Shadow.
Item {
    id: root
    property string family: "Button"
    property bool lit: false
    property bool showsFill: true
    property real whiteFillOpacity: 0
    property real topLeftRadius: 0
    property real topRightRadius: 0
    property real bottomLeftRadius: 0
    property real bottomRightRadius: 0

    readonly property var colors: ColorPalette.colors

    ItemShadow {
        target: body
        radius: 1
        offsetY: 1
        shadowColor: root.colors[root.family + "Shadow"]
    }

    Item {
        id: body
        anchors.fill: parent

        AccentFill {
            objectName: "accentFill"
            anchors.fill: parent
            visible: root.showsFill && root.lit
            topLeftRadius: root.topLeftRadius; topRightRadius: root.topRightRadius
            bottomLeftRadius: root.bottomLeftRadius; bottomRightRadius: root.bottomRightRadius
        }
        RoundedShape {
            objectName: "restFill"
            anchors.fill: parent
            visible: root.showsFill && !root.lit
            topLeftRadius: root.topLeftRadius; topRightRadius: root.topRightRadius
            bottomLeftRadius: root.bottomLeftRadius; bottomRightRadius: root.bottomRightRadius
            fillColor: root.colors[root.family + "Background"]
        }
        RoundedShape {
            objectName: "pressFill"
            anchors.fill: parent
            topLeftRadius: root.topLeftRadius; topRightRadius: root.topRightRadius
            bottomLeftRadius: root.bottomLeftRadius; bottomRightRadius: root.bottomRightRadius
            fillColor: "white"
            opacity: root.whiteFillOpacity
        }
        RoundedShape {
            objectName: "border"
            anchors.fill: parent
            anchors.margins: -0.5
            inset: 0.5
            topLeftRadius: root.topLeftRadius; topRightRadius: root.topRightRadius
            bottomLeftRadius: root.bottomLeftRadius; bottomRightRadius: root.bottomRightRadius
            strokeWidth: 1
            strokePlacement: RoundedShape.Centred
            strokeColor: root.colors[root.family + "Border"]
        }
        RoundedShape {
            objectName: "highlight"
            anchors.fill: parent
            topLeftRadius: root.topLeftRadius; topRightRadius: root.topRightRadius
            bottomLeftRadius: root.bottomLeftRadius; bottomRightRadius: root.bottomRightRadius
            strokeWidth: 1
            strokeColor: root.colors[root.family + "Highlight"]
            opacity: root.lit ? 0.3 : 1
        }
    }
}
