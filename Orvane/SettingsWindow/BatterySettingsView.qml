import QtQuick
import Orvane

// The Battery pane: the battery notifications, their duration, the Low Power
// Mode notice, the low-battery warning with its threshold and sound, and the
// notification's label and percentage.
Column {
    id: root
    width: parent ? parent.width : 363
    spacing: 16

    SettingsCard {
        width: root.width
        cardName: "battery"
        SettingsFeatureRow { symbol: "bolt.fill"; key: "enableBattery"; title: qsTrId("common.battery") }
        SettingsValueRow {
            visible: Settings.enableBattery
            key: "batteryDuration"
            title: qsTrId("common.duration")
            lower: 2.5
            upper: 6.0
            step: 0.5
            suffix: "s"
            decimalPlaces: 1
        }
        SettingsToggleRow {
            visible: Settings.enableBattery
            key: "notifyOnLowPowerMode"
            title: qsTrId("settings.battery.notifyOnLowPowerMode")
        }
        SettingsToggleRow {
            visible: Settings.enableBattery
            key: "warnOnLowBattery"
            title: qsTrId("common.warnOnLowBattery")
        }
        SettingsValueRow {
            visible: Settings.enableBattery && Settings.warnOnLowBattery
            key: "lowBatteryThreshold"
            title: qsTrId("common.lowBatteryThreshold")
            lower: 10
            upper: 30
            step: 10
            suffix: "%"
            decimalPlaces: 0
        }
        SettingsToggleRow {
            visible: Settings.enableBattery
            key: "playSoundOnLowBattery"
            title: qsTrId("common.playSoundOnLowBattery")
            accessory: Component { SoundPreview { resources: "low-power"; type: "caf"; symbol: "play.circle.fill"; padding: 10 } }
            accessoryKind: "soundPreview"
        }
        SettingsToggleRow {
            visible: Settings.enableBattery
            key: "hideBatteryLabel"
            title: qsTrId("common.hideLabel")
        }
        SettingsToggleRow {
            visible: Settings.enableBattery
            key: "hideBatteryPercentage"
            title: qsTrId("settings.battery.hidePercentage")
        }
    }
}
