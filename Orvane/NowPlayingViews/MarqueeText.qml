import QtQuick
import Qt5Compat.GraphicalEffects
import Orvane

// One line of plain text with optional symbols before and after it: centred (or
// leading) when it fits, else scrolling round in a loop behind a fade at both
// ends whose stop locations are `gradientStops`.
//   MarqueeText { width: 200; height: 15; text: title; textSize: 13; gradientStops: [0, 0.03, 0.97, 1] }
Item {
    id: root

    property string text
    property real textSize: 13
    property int textWeight: Font.Normal
    property color textColor: "white"
    property real kerning: 0
    property bool isCentered: true
    property string leadingSymbol
    property real leadingSymbolSize: 0
    property color leadingSymbolColor: "white"
    property real leadingSymbolPadding: 0
    property string trailingSymbol
    property real trailingSymbolSize: 0
    property color trailingSymbolColor: "white"
    property real trailingSymbolPadding: 0
    property var gradientStops: []
    property real totalCycleTime: 0

    readonly property bool overflows: line.implicitWidth > width + 0.5
    // Points between the end of the text and its next round.
    readonly property real gap: 32
    readonly property real cycleLength: line.implicitWidth + gap

    clip: true
    implicitWidth: line.implicitWidth
    implicitHeight: Math.max(textSize, leadingSymbolSize, trailingSymbolSize) * 1.25

    component Line: Row {
        spacing: 0
        SymbolImage {
            visible: root.leadingSymbol.length > 0
            name: root.leadingSymbol
            pointSize: Math.max(1, root.leadingSymbolSize)
            color: root.leadingSymbolColor
            anchors.verticalCenter: parent.verticalCenter
        }
        Item { width: root.leadingSymbol.length > 0 ? root.leadingSymbolPadding : 0; height: 1 }
        Text {
            text: root.text
            textFormat: Text.PlainText
            color: root.textColor
            font.pixelSize: root.textSize
            font.weight: root.textWeight
            font.letterSpacing: root.kerning
            anchors.verticalCenter: parent.verticalCenter
        }
        Item { width: root.trailingSymbol.length > 0 ? root.trailingSymbolPadding : 0; height: 1 }
        SymbolImage {
            visible: root.trailingSymbol.length > 0
            name: root.trailingSymbol
            pointSize: Math.max(1, root.trailingSymbolSize)
            color: root.trailingSymbolColor
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    property real scroll: 0
    NumberAnimation on scroll {
        running: root.overflows && root.visible
        from: 0
        to: root.cycleLength
        // About 30 points a second unless a cycle time is given.
        duration: 1000 * (root.totalCycleTime > 0 ? root.totalCycleTime : root.cycleLength / 30)
        loops: Animation.Infinite
    }

    Item {
        id: strip
        anchors.fill: parent
        // Drawn through the fade when there is one (the mask reads it hidden).
        visible: !(root.overflows && fade.stops.length > 0)
        Line {
            id: line
            objectName: "marqueeLine"
            x: root.overflows ? -root.scroll : (root.isCentered ? (root.width - implicitWidth) / 2 : 0)
            anchors.verticalCenter: parent.verticalCenter
        }
        Line {
            visible: root.overflows
            x: line.x + root.cycleLength
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    // The fade: the strip seen through a horizontal gradient of the given stops
    // (transparent at the first and last, opaque between).
    Rectangle {
        id: fade
        readonly property var stops: Array.isArray(root.gradientStops) ? root.gradientStops : []
        anchors.fill: parent
        visible: false
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: fade.stops.length > 0 ? fade.stops[0] : 0; color: "transparent" }
            GradientStop { position: fade.stops.length > 1 ? fade.stops[1] : 0; color: "white" }
            GradientStop { position: fade.stops.length > 2 ? fade.stops[2] : 1; color: "white" }
            GradientStop { position: fade.stops.length > 3 ? fade.stops[3] : 1; color: "transparent" }
        }
    }
    OpacityMask {
        anchors.fill: parent
        visible: root.overflows && fade.stops.length > 0
        source: strip
        maskSource: fade
    }
}
