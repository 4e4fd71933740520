import QtQuick
import Orvane

// The Lock Screen tab: the widget layer's switch and general options, the
// widgets, the now-playing widget, the weather widget and the notifications
// allowed while locked. The style pickers draw their samples over the user's
// own wallpaper, taken when the pane is built and at each wallpaper change.
Item {
    id: pane
    objectName: "lockScreenPane"
    property bool windowIsKey: Window.active
    property bool isShowingCalendarPermission: false
    property bool isShowingWeatherPermission: false
    readonly property bool enabledLockScreen: Settings.enableLockScreen === true
    readonly property bool calendarGranted: PaneRules.granted(1, PaneServices.calendarStatus)
    readonly property bool locationGranted: PaneRules.granted(2, PaneServices.locationStatus)
    readonly property bool dark: ColorPalette.dark
    readonly property alias wallpaper: wallpaper

    implicitWidth: 480
    implicitHeight: cards.implicitHeight

    PaneWallpaper { id: wallpaper }

    function adjusterOf(key) { return PaneRules.adjusterOf(key) }

    // An imitation of the lock screen's clear glass: the HUD material, dimmed,
    // brightened and saturated, under the clear-glass border.
    component FakeClearGlassPreview: Item {
        id: glass
        property real cornerRadius: 12.5
        property bool dark: false
        property var glassOpacity            // undefined: 0.075 dark, 0.125 light
        property real brightness: 0
        property bool showsOuterBorder: true
        readonly property real shownOpacity: glassOpacity !== undefined ? glassOpacity : (dark ? 0.075 : 0.125)

        Item {
            objectName: "glassMaterial"
            anchors.fill: parent
            opacity: glass.shownOpacity
            layer.enabled: true
            layer.effect: ColorAdjustEffect { brightness: glass.brightness; saturation: 0.2 }
            GlassEffectView {
                anchors.fill: parent
                material: 13
                blendingMode: 1
                frosted: true
                cornerRadius: glass.cornerRadius
            }
        }
        ClearGlassBorderEffectView {
            anchors.fill: parent
            cornerRadius: glass.cornerRadius
            showsOuterBorder: glass.showsOuterBorder
        }
    }

    // The frosted tile used below system 27: the material with an inner and an outer border.
    component FrostedTile: Item {
        id: tile
        property bool dark: false
        Item {
            id: frostedMaterial
            anchors.fill: parent
            anchors.margins: 0.5
            opacity: 0.9
            layer.enabled: true
            layer.effect: ColorAdjustEffect { brightness: 0.05; saturation: 0.05 }
            GlassEffectView { anchors.fill: parent; material: 13; blendingMode: 1; frosted: true; cornerRadius: 12.5 }
        }
        Rectangle {
            anchors.fill: frostedMaterial
            radius: 12.5
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(ColorPalette.colors.ContainerInnerBorder.r, ColorPalette.colors.ContainerInnerBorder.g,
                                  ColorPalette.colors.ContainerInnerBorder.b, 0.9)
        }
        Rectangle {
            objectName: "outerBorder"
            anchors.fill: parent
            radius: 12.75
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(ColorPalette.colors.ContainerOuterBorder.r, ColorPalette.colors.ContainerOuterBorder.g,
                                  ColorPalette.colors.ContainerOuterBorder.b, tile.dark ? 0.75 : 0.5)
        }
    }

    // One now-playing style: padded 10 above and below, 13 at the sides.
    component NowPlayingStyleSample: Item {
        id: sample
        property var element
        property bool dark: ColorPalette.dark
        readonly property string style: element ? element.value : ""
        readonly property bool atLeast27: PaneRules.isAtLeast(27)
        width: 96
        height: 52
        FakeClearGlassPreview {
            objectName: "glassSample"
            visible: sample.style === "glass" || (sample.style === "frosted" && sample.atLeast27)
            anchors.fill: parent
            anchors.topMargin: 10; anchors.bottomMargin: 10; anchors.leftMargin: 13; anchors.rightMargin: 13
            dark: sample.dark
            glassOpacity: sample.dark ? 0.35 : 0.45
            brightness: sample.dark ? 0.05 : 0.075
            showsOuterBorder: false
        }
        FakeClearGlassPreview {
            objectName: "clearSample"
            visible: sample.style === "clear"
            anchors.fill: parent
            anchors.topMargin: 10; anchors.bottomMargin: 10; anchors.leftMargin: 13; anchors.rightMargin: 13
            dark: sample.dark
            brightness: 0
            showsOuterBorder: true
        }
        FrostedTile {
            objectName: "frostedSample"
            visible: sample.style === "frosted" && !sample.atLeast27
            anchors.fill: parent
            anchors.topMargin: 10; anchors.bottomMargin: 10; anchors.leftMargin: 13; anchors.rightMargin: 13
            dark: sample.dark
        }
    }

    // One weather style: a symbol and a sample value, in white.
    component WeatherStyleSample: VibrancyEffectView {
        id: weather
        property var element
        readonly property string style: element ? element.value : ""
        Row {
            spacing: 4
            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                name: weather.style === "sun" ? "sunrise.fill" : weather.style === "precipitation" ? "umbrella.fill" : "sun.max.fill"
                pointSize: 14
                weight: "semibold"
                color: "white"
            }
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: weather.style === "precipitation" ? 1.5 : 0.5
                Text {
                    objectName: "sampleValue"
                    text: weather.style === "sun" ? PaneRules.sunriseText() : weather.style === "precipitation" ? "12" : "24"
                    textFormat: Text.PlainText
                    font.pointSize: 11
                    font.weight: Font.DemiBold
                    color: "white"
                }
                Text {
                    visible: weather.style !== "sun"
                    text: weather.style === "precipitation" ? "%" : "\u00b0"
                    textFormat: Text.PlainText
                    font.pointSize: 11
                    font.weight: Font.DemiBold
                    color: "white"
                }
            }
        }
    }

    // The wallpaper behind a segment, clipped to its corners.
    component StyleSegmentBackground: Item {
        id: background
        property var context
        property url wallpaper
        SegmentedPickerWallpaperBackground {
            anchors.fill: parent
            source: background.wallpaper
            blurRadius: 6
            pictureScale: 1.06
            opacity: 0.9
            saturation: 0.95
            layer.enabled: true
            layer.effect: AlphaMaskEffect {
                maskSource: Rectangle {
                    width: background.width
                    height: background.height
                    radius: background.context ? background.context.cornerRadius : 0
                }
            }
        }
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
    component CalendarBadge: SymbolRectangle {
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
                objectName: "row.enableLockScreen"
                PaneHeaderRow {
                    symbol: "lock.fill"
                    title: qsTrId("common.lockScreen")
                    value: pane.enabledLockScreen
                    windowIsKey: pane.windowIsKey
                    onEdited: v => Settings.enableLockScreen = v
                }
            }
            PaneRow {
                objectName: "row.keepAwake"
                shown: pane.enabledLockScreen
                ValueAdjuster {
                    readonly property var range: pane.adjusterOf("keepAwake")
                    title: qsTrId("settings.lockScreen.keepAwake")
                    value: Settings.keepAwake
                    lower: range.lower; upper: range.upper; step: range.step
                    suffix: range.suffix; decimalPlaces: range.decimalPlaces
                    lowerClamp: true; upperClamp: true
                    onEdited: v => Settings.keepAwake = v
                }
            }
            Repeater {
                model: [
                    { key: "showOnScreenSaver", title: "settings.lockScreen.showOnScreenSaver", sound: "" },
                    { key: "playSoundOnLock", title: "settings.lockScreen.playSoundOnLock", sound: "lock" },
                    { key: "playSoundOnUnlock", title: "settings.lockScreen.playSoundOnUnlock", sound: "unlock" }
                ]
                delegate: PaneRow {
                    id: generalRow
                    required property var modelData
                    objectName: "row." + modelData.key
                    shown: pane.enabledLockScreen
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
        }

        Section {
            objectName: "widgetsSection"
            property string cardName: "widgets"
            visible: pane.enabledLockScreen
            width: parent.width
            header: qsTrId("settings.lockScreen.widgets.title")
            topCornerRadius: 9
            bottomCornerRadius: 9
            headerAccessory: Component {
                InfoView {
                    description: "settings.lockScreen.widgets.info.appear"
                    symbol: "square.2.layers.3d.fill"
                    symbolWeight: "medium"
                    size: 13
                    padding: 10
                    hasHover: true
                }
            }

            Repeater {
                model: [
                    { key: "allowBatteryWidgetWhenLocked", symbol: "bolt.fill", color: "OrvaneCoralColor", scale: SymbolRectangleMetrics.Small, title: "common.battery" },
                    { key: "allowConnectivityWidgetWhenLocked", symbol: "headphones", color: "OrvaneEmeraldColor", scale: SymbolRectangleMetrics.Medium, title: "common.connectivity" },
                    { key: "allowFocusWidgetWhenLocked", symbol: "moon.fill", color: "OrvaneIndigoColor", scale: SymbolRectangleMetrics.Small, title: "common.focus" }
                ]
                delegate: PaneRow {
                    required property var modelData
                    objectName: "row." + modelData.key
                    PaneTileToggleRow {
                        symbol: modelData.symbol
                        tileColor: ColorPalette.colors[modelData.color]
                        imageScale: modelData.scale
                        title: qsTrId(modelData.title)
                        value: Settings[modelData.key] === true
                        onEdited: v => Settings[modelData.key] = v
                    }
                }
            }
            PaneRow {
                objectName: "row.allowCalendarWidgetWhenLocked"
                accessoryKind: pane.calendarGranted ? "none" : "permissionMissing"
                PaneTileToggleRow {
                    text: PaneServices.dayNumber
                    tileColor: ColorPalette.colors.OrvaneStoneBrighterColor
                    symbolColor: ColorPalette.colors.OrvaneStoneDarkerColor
                    foreheadColor: ColorPalette.colors.OrvaneRoseColor
                    imageScale: SymbolRectangleMetrics.Medium
                    title: qsTrId("common.calendar")
                    value: pane.calendarGranted && Settings.allowCalendarWidgetWhenLocked === true
                    disabled: !pane.calendarGranted
                    alignment: pane.calendarGranted ? ListToggle.ViewAlignment.Leading : ListToggle.ViewAlignment.Trailing
                    onEdited: v => { if (pane.calendarGranted) Settings.allowCalendarWidgetWhenLocked = v }
                    onDisabledTapped: pane.isShowingCalendarPermission = !pane.isShowingCalendarPermission
                    accessory: Component {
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
                                    badge: Component { CalendarBadge {} }
                                    onAskRequested: PaneServices.requestCalendarAccess()
                                    onOpenRequested: PaneServices.openCalendarSettings()
                                }
                            }
                        }
                    }
                }
            }
        }

        Section {
            objectName: "nowPlayingWidgetSection"
            property string cardName: "nowPlayingWidget"
            visible: pane.enabledLockScreen
            width: parent.width
            topCornerRadius: 9
            bottomCornerRadius: 9

            PaneRow {
                objectName: "row.allowNowPlayingWidgetWhenLocked"
                PaneTileToggleRow {
                    symbol: "play.fill"
                    tileColor: ColorPalette.colors.OrvaneRoseColor
                    title: qsTrId("common.nowPlaying")
                    value: Settings.allowNowPlayingWidgetWhenLocked === true
                    onEdited: v => Settings.allowNowPlayingWidgetWhenLocked = v
                }
            }
            PaneRow {
                objectName: "row.nowPlayingStyle"
                shown: Settings.allowNowPlayingWidgetWhenLocked === true && StyleRules.isAtLeast26()
                padding: 0
                Item {
                    readonly property alias picker: nowPlayingStylePicker
                    implicitHeight: 76 + 8 + 7.5
                    SegmentedPicker {
                        id: nowPlayingStylePicker
                        objectName: "nowPlayingStylePicker"
                        x: 8; y: 8
                        width: parent.width - 16
                        height: 76
                        elements: SettingsPickerData.pickerData("NowPlayingStyle")
                            .filter(e => e.value !== "frosted" || !PaneRules.isAtLeast(27))
                        selectedItem: Settings.nowPlayingStyle
                        titled: true
                        showsSelectionHighlight: false
                        windowIsKey: pane.windowIsKey
                        onEdited: v => Settings.nowPlayingStyle = v
                        content: Component { NowPlayingStyleSample { dark: pane.dark } }
                        background: Component { StyleSegmentBackground { wallpaper: pane.wallpaper.source } }
                    }
                }
            }
            PaneRow {
                objectName: "row.hideIdleDuration"
                shown: Settings.allowNowPlayingWidgetWhenLocked === true
                ValueAdjuster {
                    readonly property var range: pane.adjusterOf("hideIdleDuration")
                    title: qsTrId("common.idleDuration")
                    value: Settings.hideIdleDuration
                    lower: range.lower; upper: range.upper; step: range.step
                    suffix: range.suffix; decimalPlaces: range.decimalPlaces
                    lowerClamp: true; upperClamp: true
                    onEdited: v => Settings.hideIdleDuration = v
                }
            }
            PaneRow {
                objectName: "row.showVolumeControl"
                shown: Settings.allowNowPlayingWidgetWhenLocked === true
                ListToggle {
                    title: qsTrId("settings.lockScreen.nowPlaying.showVolumeControl")
                    value: Settings.showVolumeControl === true
                    alignment: ListToggle.ViewAlignment.Leading
                    onEdited: v => Settings.showVolumeControl = v
                }
            }
            PaneRow {
                objectName: "row.nowPlayingWidgetOffset"
                shown: Settings.allowNowPlayingWidgetWhenLocked === true
                ValueAdjuster {
                    readonly property var range: pane.adjusterOf("nowPlayingWidgetOffset")
                    title: qsTrId("settings.lockScreen.nowPlaying.offsetTuning")
                    value: Settings.nowPlayingWidgetOffset
                    lower: range.lower; upper: range.upper; step: range.step
                    suffix: range.suffix; decimalPlaces: range.decimalPlaces
                    lowerClamp: true; upperClamp: true
                    onEdited: v => Settings.nowPlayingWidgetOffset = v
                }
            }
        }

        Section {
            objectName: "weatherWidgetSection"
            property string cardName: "weatherWidget"
            visible: pane.enabledLockScreen
            width: parent.width
            topCornerRadius: 9
            bottomCornerRadius: 9

            PaneRow {
                objectName: "row.allowWeatherWidgetWhenLocked"
                accessoryKind: !pane.locationGranted ? "permissionMissing"
                             : Settings.allowWeatherWidgetWhenLocked === true ? "permissionGranted" : "none"
                PaneTileToggleRow {
                    symbol: "cloud.fill"
                    tileColor: ColorPalette.colors.OrvaneIndigoColor
                    highlightColor: ColorPalette.colors.OrvaneSkyColor
                    title: qsTrId("settings.lockScreen.widgets.weather")
                    value: pane.locationGranted && Settings.allowWeatherWidgetWhenLocked === true
                    disabled: !pane.locationGranted
                    alignment: pane.locationGranted ? ListToggle.ViewAlignment.Leading : ListToggle.ViewAlignment.Trailing
                    onEdited: v => { if (pane.locationGranted) Settings.allowWeatherWidgetWhenLocked = v }
                    onDisabledTapped: pane.isShowingWeatherPermission = !pane.isShowingWeatherPermission
                    accessory: Component {
                        PermissionNote {
                            granted: pane.locationGranted
                            hasGrantedForm: true
                            grantedFormSetting: Settings.allowWeatherWidgetWhenLocked === true
                            grantedSymbol: "location.fill"
                            grantedDescription: "settings.permissions.usesLocation"
                            presented: pane.isShowingWeatherPermission
                            onPresentedEdited: v => pane.isShowingWeatherPermission = v
                            card: Component {
                                PermissionCard {
                                    objectName: "locationCard"
                                    titleKey: "settings.permissions.locationAccess"
                                    prompted: Settings.hasPromptedLocationPermission === true
                                    status: PaneServices.locationStatus
                                    badge: Component { LocationBadge {} }
                                    onAskRequested: PaneServices.requestLocation("allowWeatherWidgetWhenLocked")
                                    onOpenRequested: PaneServices.openLocationSettings("allowWeatherWidgetWhenLocked")
                                }
                            }
                        }
                    }
                }
            }
            PaneRow {
                objectName: "row.weatherStyle"
                shown: pane.locationGranted && Settings.allowWeatherWidgetWhenLocked === true
                padding: 0
                Item {
                    readonly property alias picker: weatherStylePicker
                    implicitHeight: 70 + 8 + 7.5
                    SegmentedPicker {
                        id: weatherStylePicker
                        objectName: "weatherStylePicker"
                        x: 8; y: 8
                        width: parent.width - 16
                        height: 70
                        elements: SettingsPickerData.pickerData("WeatherStyle")
                        selectedItem: Settings.weatherStyle
                        titled: true
                        showsSelectionHighlight: false
                        windowIsKey: pane.windowIsKey
                        onEdited: v => Settings.weatherStyle = v
                        content: Component { WeatherStyleSample {} }
                        background: Component { StyleSegmentBackground { wallpaper: pane.wallpaper.source } }
                    }
                }
            }
        }

        Section {
            objectName: "allowedSection"
            property string cardName: "allowedNotifications"
            visible: pane.enabledLockScreen
            width: parent.width
            header: qsTrId("common.allowedNotifications")
            topCornerRadius: 9
            bottomCornerRadius: 9

            Repeater {
                model: [
                    { key: "allowBatteryWhenLocked", symbol: "bolt.fill", color: "OrvaneCoralColor", title: "common.battery" },
                    { key: "allowConnectivityWhenLocked", symbol: "headphones", color: "OrvaneEmeraldColor", title: "common.connectivity" },
                    { key: "allowFocusWhenLocked", symbol: "moon.fill", color: "OrvaneIndigoColor", title: "common.focus" },
                    { key: "allowBrightnessWhenLocked", symbol: "sun.max.fill", color: "OrvanePurpleColor", title: "common.display" },
                    { key: "allowVolumeWhenLocked", symbol: "speaker.wave.2.fill", color: "OrvaneFuchsiaColor", title: "common.sound" }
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
