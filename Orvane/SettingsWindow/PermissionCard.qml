import QtQuick
import Orvane

// The card in a permission note's popover: the raised hand with the
// permission's badge, the title with the application's name, and one button.
// The button asks the system while it has not decided and nobody asked yet;
// otherwise it opens the settings page, or, where the desktop has no page for
// it, stays disabled and says why.
//   PermissionCard { titleKey: "settings.permissions.calendarAccess"; prompted: Settings.hasPromptedCalendarPermission
//                    status: PaneServices.calendarStatus; badge: Component { SymbolRectangle { ... } }
//                    onAskRequested: PaneServices.requestCalendarAccess(); onOpenRequested: PaneServices.openCalendarSettings() }
Item {
    id: root
    property string titleKey
    property Component badge
    property bool prompted: false
    property int status: 0
    property bool canOpenSettings: true
    property string openUnavailableKey: "settings.permissions.noSettingsPage"
    readonly property bool atLeast26: StyleRules.isAtLeast26()
    readonly property bool asks: PaneRules.action(prompted, status) === 0
    readonly property bool isDark: ColorPalette.dark
    readonly property alias button: button
    // What the simulator reads of the open card.
    readonly property string settingsPopoverText: qsTrId(titleKey).arg(PaneServices.appName)

    signal askRequested()
    signal openRequested()

    function press() {
        if (asks) askRequested()
        else if (canOpenSettings) openRequested()
    }

    implicitWidth: 232
    implicitHeight: column.implicitHeight
    width: 232
    // The glow stays inside the popover.
    clip: true

    Rectangle {
        // The accent glow behind the header.
        id: glowSource
        width: 232
        height: 232
        radius: 116
        x: 0
        y: header.y + header.height / 2 - 116 - 128
        color: ColorPalette.accent
        opacity: 0.075
        layer.enabled: true
        layer.smooth: true
        // A reach of 56 points, about 3.3 deviations, spreading past the disc.
        layer.effect: BlurLayer { blur: 2 * (56 + 1) / 3.3 }
    }

    Column {
        id: column
        width: parent.width
        spacing: 0
        Item { width: 1; height: 18 }
        Column {
            id: header
            x: 18
            width: parent.width - 36
            spacing: 18
            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 42
                height: 42 + 8
                SymbolRectangle {
                    id: hand
                    y: 4
                    name: "hand.raised.fill"
                    color: ColorPalette.colors.OrvaneTealColor
                    highlightColor: "transparent"
                    symbolColor: "white"
                    size: 42
                    imageScale: SymbolRectangleMetrics.Medium
                    symbolWeight: "medium"
                    radiusMultiplier: root.atLeast26 ? 0.26875 : 0.25
                }
                Loader {
                    objectName: "badge"
                    sourceComponent: root.badge
                    x: hand.x + (hand.width - width) / 2 + 14.5
                    y: hand.y + (hand.height - height) / 2 + 14.5
                }
            }
            Text {
                objectName: "cardTitle"
                width: parent.width
                text: qsTrId(root.titleKey).arg(PaneServices.appName)
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.weight: Font.Medium
                color: ColorPalette.primary
            }
        }
        Item {
            visible: !root.atLeast26
            width: parent.width
            height: visible ? 14 + 1 : 0
            Rectangle {
                y: 14
                x: root.isDark ? 1 : 0
                width: parent.width - 2 * x
                height: 1
                opacity: 0.5
                color: root.isDark ? Qt.rgba(1, 1, 1, 0.25) : Qt.rgba(0, 0, 0, 0.25)
            }
        }
        Item {
            width: parent.width
            readonly property real topGap: root.atLeast26 ? 16 : 13
            readonly property real aroundGap: root.atLeast26 ? 18 : 13
            height: topGap + button.implicitHeight + (reason.visible ? reason.implicitHeight + 6 : 0) + aroundGap
            PopoverButtonStyle {
                id: button
                objectName: "cardButton"
                x: parent.aroundGap
                y: parent.topGap
                width: parent.width - 2 * parent.aroundGap
                topLeftCornerRadius: 4.5
                topRightCornerRadius: 4.5
                bottomLeftCornerRadius: 5.5
                bottomRightCornerRadius: 5.5
                enabled: root.asks || root.canOpenSettings
                text: root.asks ? qsTrId("settings.permissions.askPermission")
                                : qsTrId("settings.permissions.openSettings")
                onClicked: root.press()
            }
            Text {
                id: reason
                objectName: "cardReason"
                visible: !button.enabled
                x: button.x
                y: button.y + button.height + 6
                width: button.width
                text: visible ? qsTrId(root.openUnavailableKey) : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 11
                color: ColorPalette.secondary
            }
        }
    }
}
