import QtQuick
import Orvane

// The Focus tab: the Focus notification's switch and options, and which other
// notifications may still show during a Focus. The second card keeps its place
// while Focus is off, invisible and deaf to clicks.
Item {
    id: pane
    objectName: "focusPane"
    property bool windowIsKey: Window.active
    readonly property bool enabledFocus: Settings.enableFocus === true
    readonly property var modes: FocusManager.focusModes
    readonly property string waveformSelection: PaneRules.waveformSelection(
        Settings.replaceWaveformDuringFocusModeIdentifier, modes)

    implicitWidth: 480
    implicitHeight: cards.implicitHeight

    Column {
        id: cards
        width: parent.width
        spacing: 16

        Section {
            objectName: "focusSection"
            property string cardName: "focus"
            width: parent.width
            topCornerRadius: 9
            bottomCornerRadius: 9

            PaneRow {
                objectName: "row.enableFocus"
                PaneHeaderRow {
                    symbol: "moon.fill"
                    title: qsTrId("common.focus")
                    value: pane.enabledFocus
                    windowIsKey: pane.windowIsKey
                    onEdited: v => Settings.enableFocus = v
                }
            }
            PaneRow {
                objectName: "row.focusDuration"
                shown: pane.enabledFocus
                ValueAdjuster {
                    readonly property var range: PaneRules.adjusterOf("focusDuration")
                    title: qsTrId("common.duration")
                    value: Settings.focusDuration
                    lower: range.lower; upper: range.upper; step: range.step
                    suffix: range.suffix; decimalPlaces: range.decimalPlaces
                    lowerClamp: true; upperClamp: true
                    onEdited: v => Settings.focusDuration = v
                }
            }
            PaneRow {
                objectName: "row.playSoundOnSleepFocus"
                shown: pane.enabledFocus
                accessoryKind: "soundPreview"
                ListToggle {
                    title: qsTrId("settings.focus.playSoundOnSleepFocus")
                    value: Settings.playSoundOnSleepFocus === true
                    alignment: ListToggle.ViewAlignment.Leading
                    // The same sound the Focus monitor plays, whether or not the switch is on.
                    accessory: Component {
                        SoundPreview { objectName: "sleepPreview"; resources: "sleep"; type: "caf"; symbol: "play.circle.fill"; padding: 10 }
                    }
                    onEdited: v => Settings.playSoundOnSleepFocus = v
                }
            }
            PaneRow {
                objectName: "row.replaceWaveformDuringFocus"
                shown: pane.enabledFocus
                ListToggle {
                    title: qsTrId("settings.focus.replaceWaveformDuringFocus")
                    value: Settings.replaceWaveformDuringFocus === true
                    alignment: ListToggle.ViewAlignment.Leading
                    onEdited: v => Settings.replaceWaveformDuringFocus = v
                }
            }
            PaneRow {
                objectName: "row.replaceWaveformDuringFocusModeIdentifier"
                shown: pane.enabledFocus && Settings.replaceWaveformDuringFocus === true
                Item {
                    readonly property alias dropdown: dropdown
                    readonly property string title: dropdown.title
                    readonly property string value: PaneRules.waveformTitle(pane.waveformSelection, pane.modes)
                    readonly property Item controlItem: dropdown.dropdownGroup
                    implicitHeight: Math.max(34, dropdown.implicitHeight)
                    ListDropdown {
                        id: dropdown
                        objectName: "modeDropdown"
                        x: 8
                        width: parent.width - 16
                        anchors.verticalCenter: parent.verticalCenter
                        title: qsTrId("settings.focus.replaceWaveformDuringFocusMode")
                        alignment: ListDropdown.ViewAlignment.Leading
                        size: StyleRules.Small
                        menuItems: PaneRules.waveformMenu(pane.modes)
                        selection: pane.waveformSelection
                        label: v => PaneRules.waveformTitle(v, pane.modes)
                        selectedLabel: v => PaneRules.waveformTitle(v, pane.modes)
                        selectedOpacity: v => 1.0
                        symbol: v => PaneRules.waveformSymbol(v, pane.modes)
                        selectedSymbolSpacing: 8
                        selectedSymbolSize: 12
                        selectedSymbolWeight: "medium"
                        selectedImageSize: 14
                        menuImageSize: 14
                        menuSymbolWeight: "medium"
                        onEdited: v => Settings.replaceWaveformDuringFocusModeIdentifier = PaneRules.waveformStored(v)
                    }
                }
            }
            PaneRow {
                objectName: "row.hideLabel"
                shown: pane.enabledFocus
                ListToggle {
                    title: qsTrId("common.hideLabel")
                    value: Settings.hideLabel === true
                    alignment: ListToggle.ViewAlignment.Leading
                    onEdited: v => Settings.hideLabel = v
                }
            }
        }

        Section {
            id: allowedSection
            objectName: "allowedSection"
            property string cardName: "allowedNotifications"
            width: parent.width
            header: qsTrId("common.allowedNotifications")
            topCornerRadius: 9
            bottomCornerRadius: 9
            // Kept in the layout while Focus is off, but not seen and not clicked.
            opacity: pane.enabledFocus ? 1 : 0
            enabled: pane.enabledFocus

            Repeater {
                model: [
                    { key: "allowBatteryWhenFocused", symbol: "bolt.fill", color: "OrvaneCoralColor", title: "common.battery" },
                    { key: "allowConnectivityWhenFocused", symbol: "headphones", color: "OrvaneEmeraldColor", title: "common.connectivity" },
                    { key: "allowBrightnessWhenFocused", symbol: "sun.max.fill", color: "OrvanePurpleColor", title: "common.display" },
                    { key: "allowVolumeWhenFocused", symbol: "speaker.wave.2.fill", color: "OrvaneFuchsiaColor", title: "common.sound" }
                ]
                delegate: PaneRow {
                    required property var modelData
                    objectName: "row." + modelData.key
                    PaneTileToggleRow {
                        symbol: modelData.symbol
                        tileColor: ColorPalette.colors[modelData.color]
                        title: qsTrId(modelData.title)
                        value: Settings[modelData.key] === true
                        onEdited: v => Settings[modelData.key] = v
                    }
                }
            }
        }
    }
}
