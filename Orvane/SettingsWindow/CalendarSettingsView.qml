import QtQuick
import Orvane

// The Calendar tab: the calendar feature's switch (gated by calendar access) and
// options, the time-to-leave notification (gated by location), the calendars
// shown and how, and the quick peek. Rows under a switch are left out while it
// is off; at most one of the two location cards is open.
Item {
    id: pane
    objectName: "calendarPane"
    property bool windowIsKey: Window.active
    property bool isShowingCalendarPermission: false
    property bool isShowingEmptyDayWeatherPermission: false
    property bool isShowingTimeToLeaveWeatherPermission: false

    readonly property bool calendarGranted: PaneRules.granted(1, PaneServices.calendarStatus)
    readonly property bool locationGranted: PaneRules.granted(2, PaneServices.locationStatus)
    readonly property bool calendarOn: calendarGranted && Settings.enableCalendar === true
    readonly property bool hasTimeToLeaveAccess: calendarGranted && locationGranted
    readonly property bool showsExtension: calendarOn
        && (Settings.forceSimulatedNotch === true || DisplayOptions.hasNotch(Settings.showOnDisplay, [Settings.showOnDisplayUUID]))

    implicitWidth: 480
    implicitHeight: cards.implicitHeight

    function adjusterOf(key) { return PaneRules.adjusterOf(key) }
    // Opening one location card closes the other.
    function setLocationFlag(timeToLeave, value) {
        if (value) {
            if (timeToLeave) isShowingEmptyDayWeatherPermission = false
            else isShowingTimeToLeaveWeatherPermission = false
        }
        if (timeToLeave) isShowingTimeToLeaveWeatherPermission = value
        else isShowingEmptyDayWeatherPermission = value
    }
    // What stands beside a location-gated switch, for the simulator.
    function locationAccessory(key) {
        return !locationGranted ? "permissionMissing" : Settings[key] === true ? "permissionGranted" : "none"
    }
    function locationFlag(timeToLeave) {
        return timeToLeave ? isShowingTimeToLeaveWeatherPermission : isShowingEmptyDayWeatherPermission
    }

    component LocationBadge: SymbolRectangle {
        name: "location.fill"
        color: ColorPalette.colors.OrvaneSkyDarkColor
        highlightColor: "transparent"
        symbolColor: "white"
        size: 18.5
        imageScale: SymbolRectangleMetrics.Small
        symbolWeight: "medium"
        radiusMultiplier: StyleRules.isAtLeast26() ? 0.35375 : 0.335
    }

    // A switch that needs location: off and disabled without it, a tap opening its card.
    component LocationGatedRow: ListToggle {
        id: gated
        property string key
        property bool timeToLeave: false
        value: pane.locationGranted && Settings[key] === true
        disabled: !pane.locationGranted
        alignment: pane.locationGranted ? ListToggle.ViewAlignment.Leading : ListToggle.ViewAlignment.Trailing
        onEdited: v => { if (pane.locationGranted) Settings[key] = v }
        onDisabledTapped: pane.setLocationFlag(timeToLeave, !pane.locationFlag(timeToLeave))
        accessory: Component {
            PermissionNote {
                granted: pane.locationGranted
                hasGrantedForm: true
                grantedFormSetting: Settings[gated.key] === true
                grantedSymbol: "location.fill"
                grantedDescription: "settings.permissions.usesLocation"
                presented: pane.locationFlag(gated.timeToLeave)
                onPresentedEdited: v => pane.setLocationFlag(gated.timeToLeave, v)
                card: Component {
                    PermissionCard {
                        objectName: "locationCard"
                        readonly property string target: PaneRules.locationTarget(pane.isShowingTimeToLeaveWeatherPermission)
                        titleKey: "settings.permissions.locationAccess"
                        prompted: Settings.hasPromptedLocationPermission === true
                        status: PaneServices.locationStatus
                        badge: Component { LocationBadge {} }
                        onAskRequested: PaneServices.requestLocation(target)
                        onOpenRequested: PaneServices.openLocationSettings(target)
                    }
                }
            }
        }
    }

    Column {
        id: cards
        width: parent.width
        spacing: 16

        Section {
            objectName: "generalSection"
            property string cardName: "general"
            width: parent.width
            topCornerRadius: 9
            bottomCornerRadius: 9

            PaneRow {
                objectName: "row.enableCalendar"
                accessoryKind: pane.calendarGranted ? "none" : "permissionMissing"
                PaneHeaderRow {
                    symbol: "calendar.badge.clock"
                    title: qsTrId("common.calendar")
                    value: pane.calendarOn
                    lit: pane.calendarOn
                    windowIsKey: pane.windowIsKey
                    disabled: !pane.calendarGranted
                    alignment: pane.calendarGranted ? ListToggle.ViewAlignment.Leading : ListToggle.ViewAlignment.Trailing
                    onEdited: v => { if (pane.calendarGranted) Settings.enableCalendar = v }
                    onDisabledTapped: pane.isShowingCalendarPermission = !pane.isShowingCalendarPermission
                    accessory: pane.calendarGranted ? null : calendarNote
                }
            }
            PaneRow {
                objectName: "row.timeBeforeEvent"
                shown: pane.calendarOn
                ValueAdjuster {
                    readonly property var range: pane.adjusterOf("timeBeforeEvent")
                    title: qsTrId("settings.calendar.timeBeforeEvent")
                    value: Settings.timeBeforeEvent
                    lower: range.lower; upper: range.upper; step: range.step
                    suffix: range.suffix; decimalPlaces: range.decimalPlaces
                    lowerClamp: true; upperClamp: true
                    onEdited: v => Settings.timeBeforeEvent = v
                }
            }
            Repeater {
                model: [
                    { key: "playSoundOnCalendarEvent", title: "settings.calendar.playSoundOnEvent", sound: "event" },
                    { key: "playHourlyChime", title: "settings.calendar.playHourlyChime", sound: "chime" },
                    { key: "useCalendarColor", title: "settings.calendar.useCalendarColor", sound: "" },
                    { key: "disableActivityDuringEvents", title: "settings.calendar.disableActivityDuringEvents", sound: "" }
                ]
                delegate: PaneRow {
                    id: generalRow
                    required property var modelData
                    objectName: "row." + modelData.key
                    shown: pane.calendarOn
                    accessoryKind: modelData.sound ? "soundPreview" : "none"
                    ListToggle {
                        title: qsTrId(generalRow.modelData.title)
                        value: Settings[generalRow.modelData.key] === true
                        alignment: ListToggle.ViewAlignment.Leading
                        accessory: generalRow.modelData.sound ? soundPreview : null
                        onEdited: v => Settings[generalRow.modelData.key] = v
                        Component {
                            id: soundPreview
                            SoundPreview {
                                objectName: generalRow.modelData.sound + "Preview"
                                resources: generalRow.modelData.sound
                                type: "caf"
                                symbol: "play.circle.fill"
                                padding: 10
                            }
                        }
                    }
                }
            }
            PaneRow {
                objectName: "row.showWeatherOnEmptyDay"
                shown: pane.calendarOn
                accessoryKind: pane.locationAccessory("showWeatherOnEmptyDay")
                LocationGatedRow {
                    key: "showWeatherOnEmptyDay"
                    title: qsTrId("settings.calendar.showWeatherOnEmptyDay")
                }
            }
            Repeater {
                model: [
                    { key: "useEventIndicators", title: "settings.calendar.useEventIndicators" },
                    { key: "alwaysShowMonthView", title: "settings.calendar.alwaysShowMonthView" }
                ]
                delegate: PaneRow {
                    required property var modelData
                    objectName: "row." + modelData.key
                    shown: pane.calendarOn
                    ListToggle {
                        title: qsTrId(modelData.title)
                        value: Settings[modelData.key] === true
                        alignment: ListToggle.ViewAlignment.Leading
                        onEdited: v => Settings[modelData.key] = v
                    }
                }
            }
        }

        Section {
            objectName: "timeToLeaveSection"
            property string cardName: "timeToLeave"
            visible: pane.calendarOn
            width: parent.width
            topCornerRadius: 9
            bottomCornerRadius: 9

            PaneRow {
                objectName: "row.notifyWhenTimeToLeave"
                accessoryKind: pane.locationAccessory("notifyWhenTimeToLeave")
                LocationGatedRow {
                    key: "notifyWhenTimeToLeave"
                    timeToLeave: true
                    title: qsTrId("settings.calendar.notifyWhenTimeToLeave")
                }
            }
            PaneRow {
                objectName: "row.timeToLeaveBuffer"
                shown: Settings.notifyWhenTimeToLeave === true && pane.hasTimeToLeaveAccess
                ValueAdjuster {
                    readonly property var range: pane.adjusterOf("timeToLeaveBuffer")
                    title: qsTrId("settings.calendar.timeToLeaveBuffer")
                    value: Settings.timeToLeaveBuffer
                    lower: range.lower; upper: range.upper; step: range.step
                    suffix: range.suffix; decimalPlaces: range.decimalPlaces
                    lowerClamp: true; upperClamp: true
                    onEdited: v => Settings.timeToLeaveBuffer = v
                }
            }
            PaneRow {
                objectName: "row.timeToLeaveDuration"
                shown: Settings.notifyWhenTimeToLeave === true && pane.hasTimeToLeaveAccess
                ValueAdjuster {
                    readonly property var range: pane.adjusterOf("timeToLeaveDuration")
                    title: qsTrId("settings.calendar.timeToLeaveDuration")
                    value: Settings.timeToLeaveDuration
                    lower: range.lower; upper: range.upper; step: range.step
                    suffix: range.suffix; decimalPlaces: range.decimalPlaces
                    lowerClamp: true; upperClamp: true
                    onEdited: v => Settings.timeToLeaveDuration = v
                }
            }
            PaneRow {
                objectName: "row.playSoundOnTimeToLeave"
                shown: Settings.notifyWhenTimeToLeave === true && pane.hasTimeToLeaveAccess
                accessoryKind: "soundPreview"
                ListToggle {
                    title: qsTrId("settings.calendar.playSoundOnNotification")
                    value: Settings.playSoundOnTimeToLeave === true
                    alignment: ListToggle.ViewAlignment.Leading
                    accessory: Component {
                        SoundPreview { objectName: "directionsPreview"; resources: "directions"; type: "caf"; symbol: "play.circle.fill"; padding: 10 }
                    }
                    onEdited: v => Settings.playSoundOnTimeToLeave = v
                }
            }
            PaneRow {
                objectName: "row.defaultTransportType"
                shown: Settings.notifyWhenTimeToLeave === true && pane.hasTimeToLeaveAccess
                padding: 0
                Item {
                    readonly property alias picker: transportPicker
                    implicitHeight: 68 + 8 + 7.5
                    SegmentedPicker {
                        id: transportPicker
                        x: 8; y: 8
                        width: parent.width - 16
                        height: 68
                        elements: SettingsPickerData.pickerData("TransportType")
                        selectedItem: Settings.defaultTransportType
                        titled: true
                        windowIsKey: pane.windowIsKey
                        onEdited: v => Settings.defaultTransportType = v
                        content: Component {
                            SymbolImage {
                                property var element
                                readonly property string value: element ? element.value : ""
                                name: value === "walk" ? "figure.walk" : value === "transit" ? "tram.fill" : "car.fill"
                                pointSize: 18
                                weight: "medium"
                                color: value === Settings.defaultTransportType && pane.windowIsKey
                                       ? ColorPalette.accent : ColorPalette.secondary
                            }
                        }
                    }
                }
            }
        }

        Section {
            objectName: "calendarsSection"
            property string cardName: "calendars"
            visible: pane.calendarOn
            width: parent.width
            header: qsTrId("settings.calendar.calendars.title")
            topCornerRadius: 9
            bottomCornerRadius: 9

            Repeater {
                model: pane.calendarOn ? PaneServices.calendars : []
                delegate: PaneRow {
                    id: calendarRow
                    required property var modelData
                    readonly property bool included: (Settings.excludedCalendars || []).indexOf(modelData.id) < 0
                    // The width of the kind badge after the name, 0 without one.
                    property real badgeWidth: 0
                    objectName: "calendar:" + modelData.id
                    // The checkbox and the drop-down are rows of their own.
                    kind: ""
                    Item {
                        implicitHeight: Math.max(34, checkbox.implicitHeight)
                        ListCheckbox {
                            id: checkbox
                            objectName: "calendarCheckbox"
                            readonly property string settingsRowKind: "checkbox"
                            readonly property string key: "calendar:" + calendarRow.modelData.id
                            readonly property bool rowEnabled: !disabled
                            readonly property Item controlItem: checkbox.checkbox
                            readonly property string accessoryKind: accessory ? "info" : "none"
                            x: 8
                            width: parent.width - 16 - modeDropdown.width - 32
                            anchors.verticalCenter: parent.verticalCenter
                            // A long name elides before the drop-down: the box with its name and
                            // the badge keep to this row's share.
                            checkbox.width: Math.min(checkbox.checkbox.implicitWidth,
                                                     Math.max(0, width - horizontalPadding - calendarRow.badgeWidth))
                            title: calendarRow.modelData.title
                            tint: calendarRow.modelData.color
                            usesGradientFill: true
                            labelFont.pixelSize: 13
                            labelFont.weight: Font.Normal
                            size: StyleRules.Large
                            value: calendarRow.included
                            alignment: ListCheckbox.ViewAlignment.Leading
                            accessory: calendarRow.modelData.isBirthday || calendarRow.modelData.isSubscription ? kindBadge : null
                            onEdited: v => Settings.excludedCalendars = PaneRules.settingIncluded(
                                          Settings.excludedCalendars, calendarRow.modelData.id, v)
                            Component {
                                id: kindBadge
                                InfoView {
                                    objectName: "kindBadge"
                                    description: "settings.calendar.subscribed"
                                    symbol: calendarRow.modelData.isBirthday ? "gift.fill" : "radiowaves.right"
                                    symbolWeight: calendarRow.modelData.isBirthday ? "medium" : "semibold"
                                    size: calendarRow.modelData.isBirthday ? 12.5 : 13
                                    padding: 10
                                    hasHover: true
                                    Binding {
                                        target: calendarRow
                                        property: "badgeWidth"
                                        value: width
                                    }
                                }
                            }
                        }
                        ListDropdown {
                            id: modeDropdown
                            objectName: "modeDropdown"
                            readonly property string settingsRowKind: "dropdown"
                            readonly property string key: "calendarDisplayMode:" + calendarRow.modelData.id
                            readonly property string value: PaneRules.displayModeTitle(selection)
                            readonly property bool rowEnabled: !disabled
                            readonly property Item controlItem: modeDropdown.dropdownGroup
                            anchors.right: parent.right
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            width: 150
                            title: ""
                            showTitle: false
                            alignment: ListDropdown.ViewAlignment.Leading
                            size: StyleRules.Small
                            disabled: !calendarRow.included
                            menuItems: PaneRules.displayModeMenu()
                            selection: PaneRules.displayModeOf(Settings.calendarDisplayModes, calendarRow.modelData.id)
                            label: v => PaneRules.displayModeTitle(v)
                            onEdited: v => Settings.calendarDisplayModes = PaneRules.settingDisplayMode(
                                          Settings.calendarDisplayModes, calendarRow.modelData.id, v)
                        }
                    }
                }
            }
        }

        Section {
            objectName: "extensionSection"
            property string cardName: "extension"
            visible: pane.showsExtension
            width: parent.width
            header: qsTrId("common.extension")
            topCornerRadius: 9
            bottomCornerRadius: 9

            PaneRow {
                objectName: "row.enableCalendarQuickPeek"
                PaneHeaderRow {
                    symbol: "eyeglasses"
                    symbolSize: 12.5
                    symbolWidth: 18
                    symbolLeading: 10
                    title: qsTrId("common.quickPeek")
                    value: Settings.enableCalendarQuickPeek === true
                    windowIsKey: pane.windowIsKey
                    onEdited: v => Settings.enableCalendarQuickPeek = v
                }
            }
            PaneRow {
                objectName: "row.beforeEventStarts"
                shown: Settings.enableCalendarQuickPeek === true
                ListToggle {
                    title: qsTrId("settings.calendar.beforeEventStarts")
                    value: Settings.beforeEventStarts === true
                    alignment: ListToggle.ViewAlignment.Leading
                    onEdited: v => Settings.beforeEventStarts = v
                }
            }
            PaneRow {
                objectName: "row.whenEventIsStarting"
                shown: Settings.enableCalendarQuickPeek === true && Settings.disableActivityDuringEvents !== true
                ListToggle {
                    title: qsTrId("settings.calendar.whenEventIsStarting")
                    value: Settings.whenEventIsStarting === true
                    alignment: ListToggle.ViewAlignment.Leading
                    onEdited: v => Settings.whenEventIsStarting = v
                }
            }
            PaneRow {
                objectName: "row.calendarPeekDuration"
                shown: Settings.enableCalendarQuickPeek === true && Settings.whenEventIsStarting === true
                ValueAdjuster {
                    readonly property var range: pane.adjusterOf("calendarPeekDuration")
                    title: qsTrId("common.peekDuration")
                    value: Settings.calendarPeekDuration
                    lower: range.lower; upper: range.upper; step: range.step
                    suffix: range.suffix; decimalPlaces: range.decimalPlaces
                    lowerClamp: true; upperClamp: true
                    onEdited: v => Settings.calendarPeekDuration = v
                }
            }
            PaneRow {
                objectName: "row.useColoredCalendarIndicator"
                shown: Settings.enableCalendarQuickPeek === true
                ListToggle {
                    title: qsTrId("settings.calendar.useColoredCalendarIndicator")
                    value: Settings.useColoredCalendarIndicator === true
                    alignment: ListToggle.ViewAlignment.Leading
                    onEdited: v => Settings.useColoredCalendarIndicator = v
                }
            }
        }
    }

    Component {
        id: calendarNote
        PermissionNote {
            granted: pane.calendarGranted
            presented: pane.isShowingCalendarPermission
            onPresentedEdited: v => pane.isShowingCalendarPermission = v
            card: Component {
                PermissionCard {
                    objectName: "calendarCard"
                    titleKey: "settings.permissions.calendarAccess"
                    prompted: Settings.hasPromptedCalendarPermission === true
                    status: PaneServices.calendarStatus
                    canOpenSettings: PaneServices.canOpenCalendarSettings
                    badge: Component {
                        SymbolRectangle {
                            text: String(PaneServices.dayNumber)
                            color: ColorPalette.colors.OrvaneStoneWhiteColor
                            highlightColor: "transparent"
                            symbolColor: ColorPalette.colors.OrvaneStoneDarkerColor
                            foreheadColor: ColorPalette.colors.OrvaneRoseColor
                            size: 18.5
                            imageScale: SymbolRectangleMetrics.Small
                            symbolWeight: "medium"
                            radiusMultiplier: StyleRules.isAtLeast26() ? 0.35375 : 0.335
                        }
                    }
                    onAskRequested: PaneServices.requestCalendarAccess()
                    onOpenRequested: PaneServices.openCalendarSettings()
                }
            }
        }
    }
}
