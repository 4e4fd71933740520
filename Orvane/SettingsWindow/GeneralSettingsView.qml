import QtQuick
import Orvane

// The General pane: the system card (login, menu bar icon, when the notch
// hides, screen capture, the simulated notch, the display picker), the idle
// activity, behaviour and gestures cards, and the tuning card while the chosen
// display has a camera housing.
Column {
    id: root
    property bool windowIsKey: Window.active
    readonly property bool atLeast26: StyleRules.isAtLeast26()
    readonly property bool featuresOn: Settings.enableNowPlaying || Settings.enableCalendar
    // The display choices, rebuilt only when the screens change.
    property var displayOptionGroups: DisplayOptions.sections()
    readonly property var displayMenuItems: ControlRules.grouped(displayOptionGroups)
    readonly property var selectedDisplayOption: SettingsPaneServices.selectedDisplayOption(
        displayOptionGroups, [Settings.showOnDisplay, Settings.showOnDisplayUUID, Settings.showOnDisplayName,
                              Settings.showOnDisplaySymbol])
    readonly property bool isSelectedDisplayMissing: SettingsPaneServices.isSelectedDisplayMissing(
        displayOptionGroups, [Settings.showOnDisplay, Settings.showOnDisplayUUID])
    readonly property bool showsTuning: DisplayOptions.hasNotch(
        Settings.showOnDisplay, [Settings.showOnDisplayUUID, SettingsPaneServices.screensRevision])
    readonly property real tileRadiusMultiplier: atLeast26 ? 0.33375 : 0.315

    width: parent ? parent.width : 363
    spacing: 16

    function refreshDisplayOptions() { displayOptionGroups = DisplayOptions.sections() }
    Connections {
        target: SettingsPaneServices
        function onScreensChanged() { root.refreshDisplayOptions() }
    }

    // System.
    SettingsCard {
        width: root.width
        cardName: "system"
        SettingsToggleRow { key: "launchAtLogin"; title: qsTrId("settings.general.launchAtLogin") }
        SettingsToggleRow {
            key: "hideMenuBarIcon"
            title: qsTrId("settings.general.hideMenuBarIcon")
            visible: !root.atLeast26
        }
        SettingsToggleRow { key: "hideWhileInFullscreen"; title: qsTrId("settings.general.hideInFullscreen") }
        SettingsToggleRow { key: "hideWhileInMissionControl"; title: qsTrId("settings.general.hideInMissionControl") }
        SettingsToggleRow { key: "hideWhileGaming"; title: qsTrId("settings.general.hideWhileGaming") }
        SettingsToggleRow { key: "hideFromScreenCapture"; title: qsTrId("settings.general.hideFromScreenCapture") }
        SettingsToggleRow { key: "forceSimulatedNotch"; title: qsTrId("settings.general.forceSimulatedNotch") }
        Item {
            id: displayRow
            readonly property string settingsRowKind: "dropdown"
            readonly property string key: "showOnDisplay"
            readonly property string title: dropdown.title
            readonly property var value: root.selectedDisplayOption.title
            readonly property bool rowEnabled: true
            readonly property Item controlItem: dropdown.dropdownGroup
            width: parent ? parent.width : 0
            implicitHeight: Math.max(34, dropdown.implicitHeight) + 7
            ListDropdown {
                id: dropdown
                x: 3.5 + 8
                width: displayRow.width - 7 - 16
                anchors.verticalCenter: parent.verticalCenter
                title: qsTrId("settings.general.displayOn")
                alignment: ListDropdown.ViewAlignment.Leading
                size: StyleRules.Small
                menuItems: root.displayMenuItems
                selection: root.selectedDisplayOption
                label: v => v.title
                symbol: v => v.symbol
                selectedOpacity: v => root.isSelectedDisplayMissing ? 0.5 : 1
                selectedSymbolSpacing: 8
                selectedSymbolSize: 13
                selectedSymbolWeight: "semibold"
                selectedImageSize: 14
                menuImageSize: 14
                menuSymbolWeight: "semibold"
                onEdited: v => DisplayOptions.choose(v)
            }
        }
    }

    // Idle activity.
    SettingsCard {
        width: root.width
        header: qsTrId("settings.general.idleActivity.title")
        cardName: "idleActivity"
        SettingsFeatureRow {
            symbol: "clock.arrow.circlepath"
            key: "mostRecentActivity"
            title: qsTrId("settings.general.idleActivity.mostRecent")
            accessory: Settings.mostRecentActivity ? mostRecentDetail : null
        }
        SettingsPickerRow {
            id: activityPicker
            visible: !Settings.mostRecentActivity
            key: "idleActivity"
            frameHeight: 80
            elements: SettingsPickerData.pickerData("ExpandedActivity", [Settings.enableNowPlaying, Settings.enableCalendar])
            titled: true
            showsSelectionHighlight: false
            content: Component { IdleActivitySegment { pane: root } }
            background: Component { IdleActivitySegmentBackground {} }
        }
        SettingsToggleRow {
            visible: !Settings.mostRecentActivity && Settings.idleActivity === "duo"
            key: "forceEnableActivity"
            title: qsTrId("settings.general.idleActivity.forceEnableActivity")
        }
    }
    Component {
        id: mostRecentDetail
        Text {
            text: " \u2219 " + SettingsPickerData.pickerData("ExpandedActivity").filter(e => e.value === Settings.idleActivity)
                                                                             .map(e => e.title).join("")
            textFormat: Text.PlainText
            color: Qt.rgba(ColorPalette.secondary.r, ColorPalette.secondary.g, ColorPalette.secondary.b,
                           ColorPalette.secondary.a * 0.75)
        }
    }

    // Behaviour.
    SettingsCard {
        width: root.width
        header: qsTrId("settings.general.behaviour.title")
        cardName: "behaviour"
        SettingsToggleRow {
            visible: root.atLeast26
            key: "contrastOutline"
            title: qsTrId("settings.general.behaviour.contrastOutline")
        }
        SettingsToggleRow { key: "progressiveBlur"; title: qsTrId("settings.general.behaviour.progressiveBlur") }
        SettingsToggleRow { key: "enableHaptics"; title: qsTrId("settings.general.behaviour.haptics") }
        SettingsToggleRow {
            visible: root.featuresOn
            key: "expandNotchOnHover"
            title: qsTrId("settings.general.behaviour.expandOnHover")
            accessory: pointerInfo
            accessoryKind: "info"
        }
        SettingsValueRow {
            visible: root.featuresOn && Settings.expandNotchOnHover
            key: "hoverDuration"
            title: qsTrId("settings.general.behaviour.hoverDuration")
            lower: 0
            upper: 0.6
            step: 0.1
            suffix: "s"
            decimalPlaces: 1
        }
    }

    // Gestures.
    SettingsCard {
        width: root.width
        header: qsTrId("settings.general.gestures.title")
        cardName: "gestures"
        SettingsToggleRow { key: "naturalMovement"; title: qsTrId("settings.general.gestures.naturalMovement") }
        SettingsToggleRow {
            visible: root.featuresOn
            key: "swipeToToggle"
            title: qsTrId("settings.general.gestures.swipeToToggle")
        }
        SettingsToggleRow {
            visible: root.featuresOn
            key: "swipeToCycleActivity"
            title: qsTrId("settings.general.gestures.swipeToCycleActivity")
            accessory: swipeCycleInfo
            accessoryKind: "info"
        }
        SettingsToggleRow {
            key: "swipeToDismiss"
            title: qsTrId("settings.general.gestures.swipeToDismiss")
            accessory: swipeDismissInfo
            accessoryKind: "info"
        }
        SettingsToggleRow { key: "swipeToSkip"; title: qsTrId("settings.general.gestures.swipeToSkip") }
    }

    // Tuning.
    SettingsCard {
        visible: root.showsTuning
        width: root.width
        header: qsTrId("settings.general.tuning.title")
        cardName: "tuning"
        Repeater {
            model: [{ key: "notchAdjustedWidth", title: "settings.general.tuning.notchWidth", isWidth: true },
                    { key: "notchAdjustedHeight", title: "settings.general.tuning.notchHeight", isWidth: false }]
            delegate: SettingsValueRow {
                required property var modelData
                key: modelData.key
                title: qsTrId(modelData.title)
                lower: -2
                upper: 2
                step: 1
                suffix: "px"
                decimalPlaces: 0
                onEditingChanged: editing => SettingsPaneServices.updateAdjustmentPreview(editing, modelData.isWidth)
                // One tick per change of the value, whoever made it; none on show.
                property real shownValue: value
                onValueChanged: if (value !== shownValue) { shownValue = value; SettingsPaneServices.playAdjustmentSound() }
            }
        }
    }

    Component {
        id: pointerInfo
        GeneralInfoButton { textKey: "settings.general.behaviour.expandOnHover.info"; symbolName: "cursorarrow" }
    }
    Component {
        id: swipeCycleInfo
        GeneralInfoButton { textKey: "settings.general.gestures.swipeToCycleActivity.info"; imageName: "swipe.line" }
    }
    Component {
        id: swipeDismissInfo
        GeneralInfoButton { textKey: "settings.general.gestures.swipeToDismiss.info"; imageName: "swipe.line" }
    }
}
