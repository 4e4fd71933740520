import QtQuick
import Orvane

// The Now Playing tab: the activity's switch and options, the media source and
// the quick peek. Rows under a switch are left out while it is off. The format
// badge and the system source's "like" segment alternate every 2 s while the
// pane is shown.
Item {
    id: pane
    objectName: "nowPlayingPane"
    property bool windowIsKey: Window.active
    property int formatTitleBadgeIndex: 0
    property int systemControlLikeIndex: 0
    property bool isShowingAudioPermission: false

    readonly property bool atLeast26: StyleRules.isAtLeast26()
    readonly property bool audioAuthorized: PaneRules.granted(0, PaneServices.audioStatus)
    readonly property bool enabledNowPlaying: Settings.enableNowPlaying === true
    readonly property bool showsExtension: enabledNowPlaying
        && (Settings.forceSimulatedNotch === true || DisplayOptions.hasNotch(Settings.showOnDisplay, [Settings.showOnDisplayUUID]))
    readonly property bool systemSource: Settings.automaticMusicApp !== true && Settings.musicApp === "system"
    readonly property var pickerDependencies: [Settings.automaticMusicApp, Settings.musicApp]
    readonly property color secondaryTint: Qt.rgba(ColorPalette.secondary.r, ColorPalette.secondary.g,
                                                   ColorPalette.secondary.b, ColorPalette.secondary.a * 0.6)
    readonly property alias previewLoop: previewLoop

    implicitWidth: 480
    implicitHeight: cards.implicitHeight

    function segmentTint(option, stored) {
        return option === stored && windowIsKey ? ColorPalette.accent : ColorPalette.secondary
    }
    function toggleAudioPermission() { isShowingAudioPermission = !isShowingAudioPermission }
    function adjusterOf(key) { return PaneRules.adjusterOf(key) }

    // The preview loop: both indices flip together every 2 s until the pane goes.
    ScheduledAction {
        id: previewLoop
        onFired: {
            pane.formatTitleBadgeIndex = (pane.formatTitleBadgeIndex + 1) % 2
            pane.systemControlLikeIndex = (pane.systemControlLikeIndex + 1) % 2
            start(2)
        }
    }
    Component.onCompleted: previewLoop.start(2)
    Component.onDestruction: previewLoop.cancel()

    component CrossFade: Item {
        id: fade
        property bool shown: true
        property alias source: symbol.name
        property real edge: 18
        property color tint: "white"
        property string weight: "medium"
        width: edge
        height: edge
        opacity: shown ? 1 : 0
        scale: shown ? 1 : 0.5
        ModelAnimation on opacity { to: fade.shown ? 1 : 0; animation: Motion.spring(0.4, 1.0) }
        ModelAnimation on scale { to: fade.shown ? 1 : 0.5; animation: Motion.spring(0.4, 1.0) }
        SymbolImage {
            id: symbol
            anchors.centerIn: parent
            pointSize: fade.edge
            weight: fade.weight
            color: fade.tint
        }
    }

    Column {
        id: cards
        width: parent.width
        spacing: 16

        Section {
            id: mainSection
            objectName: "mainSection"
            property string cardName: "main"
            width: parent.width
            topCornerRadius: 9
            bottomCornerRadius: 9

            PaneRow {
                objectName: "row.enableNowPlaying"
                PaneHeaderRow {
                    symbol: "play.fill"
                    title: qsTrId("common.nowPlaying")
                    value: pane.enabledNowPlaying
                    windowIsKey: pane.windowIsKey
                    onEdited: v => Settings.enableNowPlaying = v
                }
            }
            PaneRow {
                objectName: "row.idleDuration"
                shown: pane.enabledNowPlaying
                ValueAdjuster {
                    readonly property var range: pane.adjusterOf("idleDuration")
                    title: qsTrId("common.idleDuration")
                    value: Settings.idleDuration
                    lower: range.lower; upper: range.upper; step: range.step
                    suffix: range.suffix; decimalPlaces: range.decimalPlaces
                    lowerClamp: true; upperClamp: true
                    onEdited: v => Settings.idleDuration = v
                }
            }
            PaneRow {
                objectName: "row.songTitleBadge"
                shown: pane.enabledNowPlaying && pane.atLeast26
                padding: 0
                Item {
                    readonly property alias picker: badgePicker
                    implicitHeight: 68 + 8 + 7.5
                    SegmentedPicker {
                        id: badgePicker
                        x: 8; y: 8
                        width: parent.width - 16
                        height: 68
                        elements: SettingsPickerData.pickerData("NowPlayingTitleBadge", pane.pickerDependencies)
                        selectedItem: Settings.songTitleBadge
                        titled: true
                        windowIsKey: pane.windowIsKey
                        onEdited: v => Settings.songTitleBadge = v
                        content: Component {
                            Item {
                                property var element
                                readonly property string value: element ? element.value : ""
                                readonly property color tint: pane.segmentTint(value, Settings.songTitleBadge)
                                width: 32
                                height: 32
                                CrossFade { anchors.centerIn: parent; visible: parent.value === "none"; source: "nosign"; edge: 18; tint: parent.tint }
                                CrossFade { anchors.centerIn: parent; visible: parent.value === "explicit"; source: "e.square.fill"; edge: 14; tint: parent.tint }
                                Item {
                                    visible: parent.value === "format"
                                    anchors.centerIn: parent
                                    anchors.verticalCenterOffset: -1
                                    width: 32; height: 32
                                    CrossFade {
                                        objectName: "losslessMark"
                                        anchors.centerIn: parent
                                        source: "apple.music.lossless"; edge: 14.5; weight: "bold"
                                        tint: parent.parent.tint
                                        shown: pane.formatTitleBadgeIndex === 0
                                    }
                                    CrossFade {
                                        objectName: "surroundMark"
                                        anchors.centerIn: parent
                                        source: "dolby.logo"; edge: 14.5
                                        tint: parent.parent.tint
                                        shown: pane.formatTitleBadgeIndex === 1
                                    }
                                }
                            }
                        }
                    }
                }
            }
            PaneRow {
                objectName: "row.progressStyle"
                shown: pane.enabledNowPlaying
                padding: 0
                Item {
                    readonly property alias picker: stylePicker
                    implicitHeight: 68 + 8 + 7.5
                    SegmentedPicker {
                        id: stylePicker
                        x: 8; y: 8
                        width: parent.width - 16
                        height: 68
                        elements: SettingsPickerData.pickerData("ColorStyle")
                        selectedItem: Settings.progressStyle
                        titled: true
                        showsSelectionHighlight: false
                        windowIsKey: pane.windowIsKey
                        onEdited: v => Settings.progressStyle = v
                        background: Component {
                            Item {
                                property var context
                                Rectangle {
                                    anchors.fill: parent
                                    anchors.margins: 1
                                    radius: parent.context ? parent.context.cornerRadius - 0.5 : 0
                                    color: "black"
                                }
                            }
                        }
                        content: Component {
                            Item {
                                id: bar
                                property var element
                                readonly property string value: element ? element.value : ""
                                readonly property color first: value === "mono" ? Qt.rgba(0.5, 0.5, 0.5, 0.8) : ColorPalette.accent
                                readonly property color second: value === "mono" ? Qt.rgba(0.5, 0.5, 0.5, 0.8)
                                    : value === "color" ? ColorPalette.accent
                                    : ColorPalette.blended(ColorPalette.colors.OrvaneCoralColor, 0.1, "white")
                                // The segment's width less 16 on each side.
                                width: parent && parent.parent ? Math.max(0, parent.parent.width - 32) : 110
                                height: 6
                                Rectangle { anchors.fill: parent; radius: 3; color: Qt.rgba(0.5, 0.5, 0.5, 0.25) }
                                // The fill's gradient spans the whole track; only its
                                // leading 65 % shows.
                                Item {
                                    objectName: "progressFillWindow"
                                    width: parent.width * 0.65
                                    height: parent.height
                                    clip: true
                                    Rectangle {
                                        objectName: "progressFill"
                                        width: bar.width
                                        height: parent.height
                                        radius: 3
                                        gradient: Gradient {
                                            orientation: Gradient.Horizontal
                                            GradientStop { position: 0.05; color: bar.first }
                                            GradientStop { position: 0.75; color: bar.second }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
            PaneRow {
                objectName: "row.useLiveWaveform"
                shown: pane.enabledNowPlaying
                accessoryKind: !pane.audioAuthorized ? "permissionMissing"
                             : Settings.useLiveWaveform === true ? "permissionGranted" : "none"
                ListToggle {
                    title: qsTrId("settings.nowPlaying.useLiveWaveform")
                    value: PaneRules.granted(0, PaneServices.audioStatus) && Settings.useLiveWaveform === true
                    disabled: !pane.audioAuthorized
                    alignment: pane.audioAuthorized ? ListToggle.ViewAlignment.Leading : ListToggle.ViewAlignment.Trailing
                    onEdited: v => { if (pane.audioAuthorized) Settings.useLiveWaveform = v }
                    onDisabledTapped: pane.toggleAudioPermission()
                    accessory: Component {
                        PermissionNote {
                            granted: pane.audioAuthorized
                            hasGrantedForm: true
                            grantedFormSetting: Settings.useLiveWaveform === true
                            grantedSymbol: "waveform.circle.fill"
                            grantedDescription: "settings.permissions.usesAudioCapture"
                            presented: pane.isShowingAudioPermission
                            onPresentedEdited: v => pane.isShowingAudioPermission = v
                            card: Component {
                                PermissionCard {
                                    objectName: "audioCard"
                                    titleKey: "settings.permissions.audioCaptureAccess"
                                    prompted: Settings.hasPromptedAudioPermission === true
                                    status: PaneServices.audioStatus
                                    // The desktop has no page for audio capture.
                                    canOpenSettings: false
                                    badge: Component {
                                        SymbolRectangle {
                                            name: "record.circle"
                                            color: ColorPalette.colors.OrvaneRoseColor
                                            highlightColor: "transparent"
                                            symbolColor: "white"
                                            size: 18.5
                                            imageScale: SymbolRectangleMetrics.Large
                                            symbolOffset: Qt.size(0.05, 0)
                                            symbolWeight: "medium"
                                            radiusMultiplier: StyleRules.isAtLeast26() ? 0.35375 : 0.335
                                        }
                                    }
                                    onAskRequested: PaneServices.requestAudioPermission()
                                    onOpenRequested: PaneServices.openAudioSettings()
                                }
                            }
                        }
                    }
                }
            }
            Repeater {
                model: [
                    { key: "disableWaveform", title: "settings.nowPlaying.disableCompactWaveform" },
                    { key: "disableAlbumArtFlip", title: "settings.nowPlaying.disableArtworkFlip" },
                    { key: "hideWhileSourceIsActive", title: "settings.nowPlaying.hideWhileSourceAppIsActive" },
                    { key: "hideSongTitleExtras", title: "settings.nowPlaying.hideMediaTitleExtras" }
                ]
                delegate: PaneRow {
                    required property var modelData
                    objectName: "row." + modelData.key
                    shown: pane.enabledNowPlaying
                    ListToggle {
                        title: qsTrId(modelData.title)
                        value: Settings[modelData.key] === true
                        alignment: ListToggle.ViewAlignment.Leading
                        onEdited: v => Settings[modelData.key] = v
                    }
                }
            }
            PaneRow {
                objectName: "row.controlChoice"
                shown: pane.enabledNowPlaying
                padding: 0
                Item {
                    readonly property alias picker: controlPicker
                    implicitHeight: 68 + 8 + 7.5
                    SegmentedPicker {
                        id: controlPicker
                        x: 8; y: 8
                        width: parent.width - 16
                        height: 68
                        elements: SettingsPickerData.pickerData("ControlType", pane.pickerDependencies)
                        selectedItem: Settings.controlChoice
                        titled: true
                        windowIsKey: pane.windowIsKey
                        onEdited: v => Settings.controlChoice = v
                        content: Component {
                            Item {
                                property var element
                                readonly property string value: element ? element.value : ""
                                readonly property color tint: pane.segmentTint(value, Settings.controlChoice)
                                readonly property bool alternates: value === "like" && pane.systemSource
                                width: 32
                                height: 32
                                CrossFade {
                                    anchors.centerIn: parent
                                    visible: !parent.alternates
                                    source: parent.element ? parent.element.symbol : ""
                                    edge: 18
                                    tint: parent.tint
                                }
                                CrossFade {
                                    objectName: "likeHeart"
                                    anchors.centerIn: parent
                                    visible: parent.alternates
                                    source: "heart.fill"; edge: 18; tint: parent.tint
                                    shown: pane.systemControlLikeIndex === 0
                                }
                                CrossFade {
                                    objectName: "likeStar"
                                    anchors.centerIn: parent
                                    visible: parent.alternates
                                    source: "star.fill"; edge: 18; tint: parent.tint
                                    shown: pane.systemControlLikeIndex === 1
                                }
                            }
                        }
                    }
                }
            }
        }

        Section {
            id: sourceSection
            objectName: "sourceSection"
            property string cardName: "source"
            visible: pane.enabledNowPlaying
            width: parent.width
            header: qsTrId("common.source")
            topCornerRadius: 9
            bottomCornerRadius: 9

            PaneRow {
                objectName: "row.automaticMusicApp"
                PaneHeaderRow {
                    symbol: "gear"
                    title: qsTrId("settings.nowPlaying.mediaSource.automatic")
                    value: Settings.automaticMusicApp === true
                    windowIsKey: pane.windowIsKey
                    onEdited: v => Settings.automaticMusicApp = v
                    accessory: Settings.automaticMusicApp === true ? chosenApp : null
                }
            }
            PaneRow {
                objectName: "row.musicApp"
                shown: Settings.automaticMusicApp !== true
                padding: 0
                Item {
                    readonly property alias picker: appPicker
                    implicitHeight: 84 + 8 + 7.5
                    SegmentedPicker {
                        id: appPicker
                        x: 8; y: 8
                        width: parent.width - 16
                        height: 84
                        elements: SettingsPickerData.pickerData("MusicApp")
                        selectedItem: Settings.musicApp
                        titled: true
                        showsSelectionHighlight: false
                        windowIsKey: pane.windowIsKey
                        onEdited: v => {
                            if (v === Settings.musicApp) return
                            Settings.musicApp = v
                            PaneServices.refreshNowPlaying()
                        }
                        background: Component {
                            Item {
                                property var context
                                readonly property string value: context && context.element ? context.element.value : ""
                                readonly property color base: value === "music" ? ColorPalette.colors.OrvaneRoseColor
                                    : value === "spotify" ? ColorPalette.colors.OrvaneEmeraldColor
                                    : ColorPalette.colors.OrvaneStoneBrightColor
                                readonly property bool faint: value === "system" && !ColorPalette.dark
                                LitSegmentGradient {
                                    objectName: "sourceGradient"
                                    anchors.fill: parent
                                    radius: parent.context ? parent.context.cornerRadius - 0.5 : 0
                                    firstColor: Qt.rgba(base.r, base.g, base.b, faint ? 0.1 : 0.15)
                                    lastColor: Qt.rgba(base.r, base.g, base.b, faint ? 0.01 : 0.075)
                                }
                            }
                        }
                        content: Component {
                            SymbolRectangle {
                                property var element
                                readonly property string value: element ? element.value : ""
                                size: 26
                                highlightColor: "transparent"
                                radiusMultiplier: StyleRules.isAtLeast26() ? 0.29375 : 0.275
                                name: value === "music" ? "music" : value === "spotify" ? "player.streaming" : "gear"
                                color: value === "music" ? ColorPalette.colors.OrvaneRoseColor
                                     : value === "spotify" ? ColorPalette.colors.OrvaneStoneDarkerColor
                                     : ColorPalette.colors.OrvaneStoneColor
                                symbolColor: value === "spotify" ? ColorPalette.colors.OrvaneEmeraldColor : "white"
                                imageScale: value === "music" ? SymbolRectangleMetrics.Medium
                                          : value === "spotify" ? SymbolRectangleMetrics.ExtraHuge
                                          : SymbolRectangleMetrics.Large
                                symbolWeight: value === "system" ? "regular" : "medium"
                                symbolOffset: value === "music" ? Qt.size(1 / 52, 0) : Qt.size(0, 0)
                            }
                        }
                    }
                }
            }
        }

        Section {
            id: extensionSection
            objectName: "extensionSection"
            property string cardName: "extension"
            visible: pane.showsExtension
            width: parent.width
            header: qsTrId("common.extension")
            topCornerRadius: 9
            bottomCornerRadius: 9

            PaneRow {
                objectName: "row.enableQuickPeek"
                PaneHeaderRow {
                    symbol: "eyeglasses"
                    symbolSize: 12.5
                    symbolWidth: 18
                    symbolLeading: 10
                    title: qsTrId("common.quickPeek")
                    value: Settings.enableQuickPeek === true
                    windowIsKey: pane.windowIsKey
                    onEdited: v => Settings.enableQuickPeek = v
                }
            }
            PaneRow {
                objectName: "row.whenSongChanges"
                shown: Settings.enableQuickPeek === true
                ListToggle {
                    title: qsTrId("settings.nowPlaying.whenMediaChanges")
                    value: Settings.whenSongChanges === true
                    alignment: ListToggle.ViewAlignment.Leading
                    onEdited: v => Settings.whenSongChanges = v
                }
            }
            PaneRow {
                objectName: "row.peekDuration"
                shown: Settings.enableQuickPeek === true && Settings.whenSongChanges === true
                ValueAdjuster {
                    readonly property var range: pane.adjusterOf("peekDuration")
                    title: qsTrId("common.peekDuration")
                    value: Settings.peekDuration
                    lower: range.lower; upper: range.upper; step: range.step
                    suffix: range.suffix; decimalPlaces: range.decimalPlaces
                    lowerClamp: true; upperClamp: true
                    onEdited: v => Settings.peekDuration = v
                }
            }
        }
    }

    Component {
        id: chosenApp
        Text {
            objectName: "chosenApp"
            text: " \u2219 " + qsTrId("settings.nowPlaying.mediaSource.chosen")
                .arg(qsTrId("settings.nowPlaying.musicApp." + Settings.musicApp))
            textFormat: Text.PlainText
            color: Qt.rgba(ColorPalette.secondary.r, ColorPalette.secondary.g, ColorPalette.secondary.b, 0.75)
        }
    }
}
