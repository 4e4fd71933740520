import QtQuick
import Orvane

// The Bluetooth permission button of a Connectivity row and its card, which
// opens the desktop's Bluetooth settings (disabled, with the reason, when the
// desktop has no settings program for it). `shown` comes from the pane, which
// keeps the two cards exclusive; the button reports each change.
InfoView {
    id: root
    property bool shown: false
    property bool canOpenSettings: true
    signal shownEdited(bool value)
    readonly property bool atLeast26: StyleRules.isAtLeast26()

    symbol: "hand.raised.slash.fill"
    symbolWeight: "medium"
    size: 14.5
    padding: 0
    hasHover: false
    // The card stays inside the window, near its right edge too.
    Component.onCompleted: popover.margins = 8
    Binding { target: root; property: "isPresented"; value: root.shown }
    onIsPresentedChanged: if (isPresented !== undefined && isPresented !== root.shown) root.shownEdited(isPresented)

    view: Component {
        AccessCard {
            glowColor: ColorPalette.accent
            text: qsTrId("settings.permissions.bluetoothAccess").arg(SettingsPaneServices.appName())
            buttonTitle: qsTrId("settings.permissions.openSettings")
            buttonEnabled: root.canOpenSettings
            disabledReason: qsTrId("settings.permissions.noSettingsProgram")
            onPressed: SettingsPaneServices.openSystemSettings("bluetooth")
            picture: Component {
                Item {
                    width: 42
                    height: 50
                    SymbolRectangle {
                        y: 4
                        name: "hand.raised.fill"
                        color: ColorPalette.color("OrvaneTealColor")
                        highlightColor: "transparent"
                        symbolColor: "white"
                        size: 42
                        imageScale: SymbolRectangleMetrics.Medium
                        radiusMultiplier: root.atLeast26 ? 0.26875 : 0.25
                    }
                    SymbolRectangle {
                        anchors.centerIn: parent
                        anchors.horizontalCenterOffset: 14.5
                        anchors.verticalCenterOffset: 14.5
                        name: "bluetooth"
                        color: ColorPalette.color("OrvaneSkyDarkColor")
                        highlightColor: "transparent"
                        symbolColor: "white"
                        size: 18.5
                        imageScale: SymbolRectangleMetrics.Small
                        radiusMultiplier: root.atLeast26 ? 0.26875 : 0.25
                    }
                }
            }
        }
    }
}
