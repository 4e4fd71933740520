import QtQuick
import Orvane

// One group of the settings sidebar: an optional heading, then a row per tab
// with its tile, title and badge. A press goes to the settings window's model,
// which lights the row at once and commits the tab on the next turn; the
// file tray row, and the battery row on a machine without a battery, are
// disabled. `tabs` are the model's tab maps ({tab, title, symbol, color,
// isCalendar, text, mediumScale, enabled, active, badge}).
Column {
    id: root
    property string title
    property var tabs: []
    property real titlePadding: 6
    property bool windowIsKey: Window.active
    readonly property real tileRadiusMultiplier: StyleRules.isAtLeast26() ? 0.33375 : 0.315
    readonly property alias rows: repeater

    spacing: 0
    bottomPadding: 15

    Item {
        objectName: "sectionTitle"
        visible: root.title.length > 0
        width: root.width
        height: visible ? heading.implicitHeight + root.titlePadding : 0
        Text {
            id: heading
            x: root.titlePadding + 2
            text: root.title
            textFormat: Text.PlainText
            font.weight: Font.Medium
            color: ColorPalette.secondary
        }
    }

    Repeater {
        id: repeater
        model: root.tabs
        delegate: SidebarButtonStyle {
            id: row
            required property var modelData
            readonly property string sidebarTab: modelData.tab
            readonly property bool rowEnabled: modelData.enabled
            width: root.width
            cornerRadius: StyleRules.isAtLeast26() ? 13.5 : 12
            isActive: modelData.active
            enabled: modelData.enabled
            onClicked: SettingsWindowModel.press(modelData.tab)
            contentItem: Item {
                implicitHeight: 22
                implicitWidth: tile.width + 7 + label.implicitWidth
                SymbolRectangle {
                    id: tile
                    anchors.verticalCenter: parent.verticalCenter
                    name: row.modelData.symbol
                    text: row.modelData.isCalendar ? row.modelData.text : undefined
                    color: ColorPalette.color(row.modelData.color)
                    highlightColor: "transparent"
                    symbolColor: row.modelData.isCalendar ? ColorPalette.color("OrvaneStoneDarkColor") : "white"
                    foreheadColor: row.modelData.isCalendar ? ColorPalette.color("OrvaneRoseColor") : undefined
                    size: 22
                    imageScale: row.modelData.mediumScale ? SymbolRectangleMetrics.Medium : SymbolRectangleMetrics.Small
                    radiusMultiplier: root.tileRadiusMultiplier
                }
                Text {
                    id: label
                    x: tile.width + 7
                    width: parent.width - x - (badge.active ? badge.width : 0)
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: ColorPalette.primary
                    opacity: row.modelData.enabled ? 1 : 0.5
                }
                Loader {
                    id: badge
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    active: row.modelData.badge !== undefined
                    opacity: (row.modelData.enabled ? 1 : 0.5) * (active ? row.modelData.badge.opacity : 1)
                    sourceComponent: SettingsSectionBadge {
                        badge: row.modelData.badge
                        isActive: row.modelData.active
                        isWindowActive: root.windowIsKey
                    }
                }
            }
        }
    }
}
