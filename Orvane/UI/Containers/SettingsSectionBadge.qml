import QtQuick
import Orvane

// The mark on a settings sidebar row: a numbered circle or a capsule of text,
// in the badge's colour while the window is key (the secondary colour
// otherwise), clear on the highlighted row when the badge hides there.
Item {
    id: root
    property var badge
    property bool isActive: false
    property bool isWindowActive: true

    function secondaryAt(a) {
        return Qt.rgba(ColorPalette.secondary.r, ColorPalette.secondary.g, ColorPalette.secondary.b, a)
    }
    readonly property color ownColor: badge.color === "secondary" ? ColorPalette.secondary : ColorPalette.color(badge.color)
    readonly property color tint: isActive && badge.hidesWhenActive ? "transparent"
                                  : !badge.usesInfoTint ? (isWindowActive ? ownColor : secondaryAt(0.6))
                                  : secondaryAt(isWindowActive ? 0.85 : 0.7)
    readonly property color borderColor: Qt.rgba(tint.r, tint.g, tint.b, tint.a * 0.85)
    readonly property bool isCircle: badge.style === "circle"

    implicitWidth: (isCircle ? circle.width : capsule.width) + 4
    implicitHeight: isCircle ? circle.height : capsule.height

    // The numbered circle: a white numeral on the tint, the whole mark vanishing
    // when clear. The white shows only through the numeral cut out of the disc,
    // so it stays inside the disc's edge and goes with the tint.
    Item {
        id: circle
        visible: root.isCircle
        width: 16
        height: 16
        Rectangle {
            anchors.fill: parent
            anchors.margins: 3.5
            radius: width / 2
            visible: root.tint.a > 0
            color: "white"
        }
        SymbolImage {
            anchors.fill: parent
            name: root.isCircle ? root.badge.text + ".circle.fill" : ""
            pointSize: 16
            weight: "semibold"
            color: root.tint
        }
    }

    Item {
        id: capsule
        visible: !root.isCircle
        width: capsuleText.implicitWidth + 14
        height: capsuleText.implicitHeight + 6
        readonly property bool cutOut: root.badge.cutoutText && !root.badge.bordered
        Rectangle {
            id: fill
            anchors.fill: parent
            radius: height / 2
            visible: !root.badge.bordered && !capsule.cutOut
            color: root.tint
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            visible: root.badge.bordered
            color: "transparent"
            border.width: 1.5
            border.color: root.borderColor
        }
        Text {
            id: capsuleText
            anchors.centerIn: parent
            visible: !capsule.cutOut
            text: root.badge.text
            textFormat: Text.PlainText
            font.pixelSize: 10
            font.weight: Font.DemiBold
            color: root.badge.cutoutText || root.badge.bordered ? root.tint : "white"
        }
        // The cut-out look: the letters taken out of a filled capsule.
        Item {
            id: cutShape
            anchors.fill: parent
            visible: capsule.cutOut
            layer.enabled: visible
            layer.effect: AlphaMaskEffect { maskSource: cutLetters; invert: 1 }
            Rectangle { anchors.fill: parent; radius: height / 2; color: root.tint }
        }
        Item {
            id: cutLetters
            anchors.fill: parent
            visible: false
            Text {
                anchors.centerIn: parent
                text: root.badge.text
                textFormat: Text.PlainText
                font.pixelSize: 10
                font.weight: Font.DemiBold
            }
        }
    }
}
