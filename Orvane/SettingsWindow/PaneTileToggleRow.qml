import QtQuick
import Orvane

// A switch row with a symbol tile in front of it: the tile 20 wide after 9 of
// leading padding, its corner radius following the system version.
//   PaneTileToggleRow { symbol: "bolt.fill"; tileColor: ColorPalette.colors.OrvaneCoralColor
//                       title: qsTrId("common.battery"); value: Settings.allowBatteryWhenFocused
//                       onEdited: v => Settings.allowBatteryWhenFocused = v }
Item {
    id: root
    property string symbol
    property var text
    property color tileColor: "gray"
    property color highlightColor: "transparent"
    property color symbolColor: "white"
    property var foreheadColor
    property int imageScale: SymbolRectangleMetrics.Small
    property string title
    property bool value: false
    property bool disabled: false
    property Component accessory
    property int alignment: ListToggle.ViewAlignment.Leading
    readonly property alias tile: tile
    readonly property alias toggle: toggle
    // The switch, where a click acts.
    readonly property Item controlItem: toggle.toggle

    signal edited(bool value)
    signal disabledTapped()

    implicitHeight: toggle.implicitHeight
    implicitWidth: 9 + tile.width + toggle.implicitWidth

    SymbolRectangle {
        id: tile
        x: 9
        anchors.verticalCenter: parent.verticalCenter
        name: root.symbol
        text: root.text
        color: root.tileColor
        highlightColor: root.highlightColor
        symbolColor: root.symbolColor
        foreheadColor: root.foreheadColor
        size: 20
        imageScale: root.imageScale
        symbolWeight: "medium"
        internalSymbolWeight: "medium"
        radiusMultiplier: StyleRules.isAtLeast26() ? 0.35375 : 0.335
    }
    ListToggle {
        id: toggle
        x: tile.x + tile.width
        width: root.width - x
        anchors.verticalCenter: parent.verticalCenter
        title: root.title
        value: root.value
        disabled: root.disabled
        accessory: root.accessory
        alignment: root.alignment
        onEdited: v => root.edited(v)
        onDisabledTapped: root.disabledTapped()
    }
}
