import QtQuick
import Orvane

// The picture of one idle activity segment: "nosign" for none, the now-playing
// and calendar tiles, and the two overlapping for the duo. An unavailable
// activity's tiles are grey, darker and faded.
Item {
    id: root
    property var element
    property Item pane
    readonly property string activity: element ? element.value : ""
    readonly property bool available: element ? element.isEnabled !== false : true
    readonly property real radiusMultiplier: StyleRules.isAtLeast26() ? 0.33375 : 0.315
    readonly property bool windowIsKey: Window.active

    implicitWidth: activity === "duo" ? 22.5 + 22 - 6 : (activity === "none" ? 18 : 22)
    implicitHeight: activity === "duo" ? 22.5 : (activity === "none" ? 18 : 22)

    SymbolImage {
        visible: root.activity === "none"
        anchors.centerIn: parent
        name: "nosign"
        weight: "medium"
        pointSize: 18
        color: Settings.idleActivity === "none" && root.windowIsKey ? ColorPalette.accent : ColorPalette.secondary
    }

    // Grey first, then darker, then faded.
    Item {
        visible: root.activity !== "none"
        anchors.fill: parent
        layer.enabled: !root.available
        layer.effect: ColorAdjustEffect { brightness: -0.2 }
        opacity: root.available ? 1 : 0.75
    Item {
        id: tiles
        objectName: "activityTiles"
        anchors.fill: parent
        layer.enabled: !root.available
        layer.effect: ColorAdjustEffect { desaturation: 1 }

        SymbolRectangle {
            id: calendarTile
            visible: root.activity === "calendar" || root.activity === "duo"
            x: root.activity === "duo" ? 22.5 - 6 : 0
            anchors.verticalCenter: parent.verticalCenter
            text: SettingsWindowModel.dayNumber
            color: ColorPalette.color("OrvaneStoneWhiteColor")
            highlightColor: "transparent"
            symbolColor: ColorPalette.color("OrvaneStoneDarkerColor")
            foreheadColor: ColorPalette.color("OrvaneRoseColor")
            size: 22
            imageScale: SymbolRectangleMetrics.Small
            radiusMultiplier: root.radiusMultiplier
        }
        ItemShadow {
            visible: root.activity === "duo"
            z: 1
            target: playTile
            radius: 3.5
            offsetX: 0.5
            offsetY: 0
            shadowColor: Qt.rgba(0, 0, 0, 0.2)
        }
        SymbolRectangle {
            id: playTile
            visible: root.activity === "nowPlaying" || root.activity === "duo"
            z: 1
            anchors.verticalCenter: parent.verticalCenter
            name: "play.fill"
            color: ColorPalette.color("OrvaneRoseColor")
            highlightColor: "transparent"
            symbolColor: "white"
            size: root.activity === "duo" ? 22.5 : 22
            imageScale: SymbolRectangleMetrics.Small
            radiusMultiplier: root.radiusMultiplier
        }
    }
    }
}
