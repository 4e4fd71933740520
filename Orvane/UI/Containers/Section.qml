import QtQuick
import Orvane

// The grouped-row card of the settings panes: an optional header (the title in
// the secondary colour, inset 8, and an accessory at the trailing end, 8 above
// the card), then the rows in a divided stack on a card with its own top and
// bottom radii (each 4 larger on system 26 or later), a one-point border that
// lies on the edge in the light appearance and inside it in the dark one, and a
// soft shadow. A press on a section never drags its window.
//   Section { header: "Display"; showDividers: true; topCornerRadius: 9; bottomCornerRadius: 9
//             ToggleRow {} ToggleRow {} }
Item {
    id: root
    property string header
    property bool showDividers: true
    property real topCornerRadius: 9
    property real bottomCornerRadius: 9
    property Component headerAccessory
    property bool isDark: ColorPalette.dark
    readonly property real headerSpacing: 8
    default property alias content: stack.data

    readonly property real storedTopCornerRadius: StyleRules.adjustedRadius(StyleRules.Section, topCornerRadius)
    readonly property real storedBottomCornerRadius: StyleRules.adjustedRadius(StyleRules.Section, bottomCornerRadius)
    readonly property bool hasHeader: header.length > 0
    readonly property bool borderOnEdge: !isDark

    implicitWidth: Math.max(stack.implicitWidth, headerRow.implicitWidth)
    implicitHeight: (hasHeader ? headerRow.height + headerSpacing : 0) + stack.implicitHeight

    WindowBackgroundDragExclusion { anchors.fill: parent; z: -1 }

    Item {
        id: headerRow
        objectName: "headerRow"
        visible: root.hasHeader
        width: parent.width
        height: root.hasHeader ? Math.max(title.implicitHeight, accessory.implicitHeight) : 0
        implicitWidth: title.implicitWidth + 8 + accessory.implicitWidth + 2
        Text {
            id: title
            anchors.left: parent.left
            anchors.leftMargin: root.headerSpacing
            anchors.verticalCenter: parent.verticalCenter
            text: root.header
            textFormat: Text.PlainText
            font.weight: Font.Medium
            color: ColorPalette.secondary
        }
        Loader {
            id: accessory
            anchors.right: parent.right
            anchors.rightMargin: 2
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: root.headerAccessory
        }
    }

    ItemShadow {
        target: card
        radius: 1
        offsetY: 1
        shadowColor: ColorPalette.colors.ButtonShadow
    }
    Item {
        id: card
        objectName: "card"
        y: root.hasHeader ? headerRow.height + root.headerSpacing : 0
        width: parent.width
        height: stack.implicitHeight
        Item {
            anchors.fill: parent
            layer.enabled: true
            layer.effect: AlphaMaskEffect { maskSource: cardMask }
            Rectangle {
                anchors.fill: parent
                color: ColorPalette.colors.ButtonBackground
            }
            DividedVerticalStack {
                id: stack
                width: parent.width
                showDividers: root.showDividers
            }
        }
        RoundedShape {
            id: cardMask
            anchors.fill: parent
            visible: false
            topLeftRadius: root.storedTopCornerRadius; topRightRadius: root.storedTopCornerRadius
            bottomLeftRadius: root.storedBottomCornerRadius; bottomRightRadius: root.storedBottomCornerRadius
            fillColor: "black"
        }
        RoundedShape {
            objectName: "border"
            anchors.fill: parent
            anchors.margins: root.borderOnEdge ? -0.5 : 0
            inset: root.borderOnEdge ? 0.5 : 0
            topLeftRadius: root.storedTopCornerRadius; topRightRadius: root.storedTopCornerRadius
            bottomLeftRadius: root.storedBottomCornerRadius; bottomRightRadius: root.storedBottomCornerRadius
            strokeWidth: 1
            strokePlacement: root.borderOnEdge ? RoundedShape.Centred : RoundedShape.Inner
            strokeColor: ColorPalette.colors.ButtonBorder
        }
    }
}
