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

    // One row per tab, kept while the tabs change in place, so a change of a
    // row's badge can animate.
    Repeater {
        id: repeater
        model: root.tabs.length
        delegate: SidebarButtonStyle {
            id: row
            required property int index
            readonly property var modelData: root.tabs[index]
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
                    width: parent.width - x - (badgeSwap.active ? badgeSwap.width : 0)
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: ColorPalette.primary
                    opacity: row.modelData.enabled ? 1 : 0.5
                }
                // A new text of a shown badge cross-fades in 0.1 s; a badge
                // that comes or goes does so at once.
                KeyedTransition {
                    id: badgeSwap
                    objectName: "badge"
                    readonly property bool active: row.modelData.badge !== undefined
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: implicitWidth
                    height: implicitHeight
                    key: active ? row.modelData.badge.text : null
                    transition: Transitions.opacity()
                    animation: (from, to) => present(from) && present(to) ? Motion.easeOut(0.1) : Motion.none()
                    opacity: (row.modelData.enabled ? 1 : 0.5) * (active ? row.modelData.badge.opacity : 1)
                    // Each badge keeps its own text while it fades.
                    function withText(text) {
                        const shown = Object.assign({ style: "capsule", color: "secondary", usesInfoTint: false, cutoutText: false,
                                                      bordered: false, hidesWhenActive: false, opacity: 1 },
                                                    active ? row.modelData.badge : {})
                        shown.text = text
                        return shown
                    }
                    delegate: SettingsSectionBadge {
                        property var key
                        badge: badgeSwap.withText(key)
                        isActive: row.modelData.active
                        isWindowActive: root.windowIsKey
                    }
                }
            }
        }
    }
}
