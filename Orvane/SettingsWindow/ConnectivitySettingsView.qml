import QtQuick
import Orvane

// The Connectivity pane: notifications of connected audio devices, their
// duration, the low-battery warning with its threshold and sound, and how the
// device is pictured. The warning rows need Bluetooth access, followed live:
// without it they read off, are disabled and each offers a card (one open at a
// time) that opens the desktop's Bluetooth settings.
Column {
    id: root
    readonly property bool authorized: SettingsPaneServices.bluetoothAuthorized
    readonly property bool atLeast26: StyleRules.isAtLeast26()
    readonly property bool canOpenBluetoothSettings: SettingsPaneServices.canOpenSystemSettings("bluetooth")
    property bool isShowingWarnBluetoothPermission: false
    property bool isShowingSoundBluetoothPermission: false

    function setWarnShown(v) {
        if (v) isShowingSoundBluetoothPermission = false
        isShowingWarnBluetoothPermission = v
    }
    function setSoundShown(v) {
        if (v) isShowingWarnBluetoothPermission = false
        isShowingSoundBluetoothPermission = v
    }

    width: parent ? parent.width : 363
    spacing: 16

    SettingsCard {
        width: root.width
        cardName: "connectivity"
        SettingsFeatureRow { symbol: "headphones"; key: "enableConnectivity"; title: qsTrId("common.connectivity") }
        SettingsValueRow {
            visible: Settings.enableConnectivity
            key: "connectivityDuration"
            title: qsTrId("common.duration")
            lower: 2.5
            upper: 6.0
            step: 0.5
            suffix: "s"
            decimalPlaces: 1
        }
        SettingsToggleRow {
            visible: Settings.enableConnectivity
            key: "warnOnLowConnectBattery"
            title: qsTrId("common.warnOnLowBattery")
            gated: true
            allowed: root.authorized
            accessory: root.authorized ? null : warnButton
            alignment: root.authorized ? ListToggle.ViewAlignment.Leading : ListToggle.ViewAlignment.Trailing
            accessoryKind: root.authorized ? "permissionGranted" : "permissionMissing"
            onDisabledTapped: root.setWarnShown(!root.isShowingWarnBluetoothPermission)
        }
        SettingsValueRow {
            visible: Settings.enableConnectivity && Settings.warnOnLowConnectBattery && root.authorized
            key: "lowConnectBatteryThreshold"
            title: qsTrId("common.lowBatteryThreshold")
            lower: 10
            upper: 30
            step: 10
            suffix: "%"
            decimalPlaces: 0
        }
        SettingsToggleRow {
            visible: Settings.enableConnectivity
            key: "playSoundOnLowConnectBattery"
            title: qsTrId("common.playSoundOnLowBattery")
            gated: true
            allowed: root.authorized
            accessory: root.authorized ? soundPreview : soundButton
            alignment: root.authorized ? ListToggle.ViewAlignment.Leading : ListToggle.ViewAlignment.Trailing
            accessoryKind: root.authorized ? "soundPreview" : "permissionMissing"
            onDisabledTapped: root.setSoundShown(!root.isShowingSoundBluetoothPermission)
        }
        SettingsPickerRow {
            visible: Settings.enableConnectivity
            key: "connectivityModel"
            frameHeight: 76
            elements: SettingsPickerData.pickerData("ConnectivityModel")
            titled: true
            showsSelectionHighlight: false
            background: Component { StandardSegmentBackground {} }
            content: Component {
                Item {
                    property var element
                    readonly property string model: element ? element.value : ""
                    implicitWidth: 32
                    implicitHeight: 32
                    LoopingVideo {
                        visible: parent.model === "threeDimensional"
                        name: visible ? "airpods-pro-2" : ""
                        y: -0.5
                        width: 32
                        height: 32
                        layer.enabled: true
                        layer.effect: AlphaMaskEffect { maskSource: Rectangle { width: 32; height: 32; radius: 12 } }
                    }
                    SymbolImage {
                        visible: parent.model === "symbol"
                        anchors.centerIn: parent
                        name: "airpodspro"
                        weight: "medium"
                        pointSize: 15
                        color: "white"
                    }
                }
            }
        }
    }

    Component {
        id: soundPreview
        SoundPreview { resources: "low-battery"; type: "caf"; symbol: "play.circle.fill"; padding: 10 }
    }
    Component {
        id: warnButton
        BluetoothPermissionButton {
            shown: root.isShowingWarnBluetoothPermission
            onShownEdited: v => root.setWarnShown(v)
            canOpenSettings: root.canOpenBluetoothSettings
        }
    }
    Component {
        id: soundButton
        BluetoothPermissionButton {
            shown: root.isShowingSoundBluetoothPermission
            onShownEdited: v => root.setSoundShown(v)
            canOpenSettings: root.canOpenBluetoothSettings
        }
    }
}
