import QtQuick
import Orvane

// The Display and Sound panes: one card for the brightness or the volume HUD.
// Replacing the system's HUD needs accessibility access, asked of the system
// once, when the pane is made; without it the switch reads off, is disabled and
// offers a card that asks for access, later opens the desktop's accessibility
// settings. With access and the HUD on: duration, bar style (with live
// previews), percentage, label, speed and, for the volume, the output device.
// While the option rows show, a loop steps the previews every two seconds and
// resumes where it stopped when they show again.
Column {
    id: root
    property bool isVolume: false
    property bool windowIsKey: Window.active
    readonly property bool atLeast26: StyleRules.isAtLeast26()
    readonly property string prefix: isVolume ? "volume" : "brightness"
    readonly property string enableKey: isVolume ? "enableVolume" : "enableBrightness"
    readonly property var levels: [0.65, 0.85, 1.0]

    // Pane state, made once with the pane.
    readonly property bool isAccessibilityAuthorized: SettingsPaneServices.isAccessibilityTrusted()
    property bool isShowingAccessibilityPermission: false
    property real level: 0.7
    property real stylizedLevel: 0.65
    property int currentIndex: 0
    readonly property bool rowsShown: isAccessibilityAuthorized && Settings[enableKey] === true
    readonly property bool canOpenAccessibilitySettings: SettingsPaneServices.canOpenSystemSettings("accessibility")

    width: parent ? parent.width : 363
    spacing: 16

    // The preview loop: runs while the rows show.
    function step() {
        root.currentIndex = (root.currentIndex + 1) % root.levels.length
        root.stylizedLevel = root.levels[root.currentIndex]
    }
    PreviewLoop {
        id: previewLoop
        running: root.rowsShown
        interval: 2
        onStepped: root.step()
    }

    function pressAccess() {
        if (!Settings.hasPromptedAccessibilityPermission) {
            SettingsPaneServices.requestAccessibilityPermission()
            Settings.hasPromptedAccessibilityPermission = true
        } else {
            SettingsPaneServices.openSystemSettings("accessibility")
        }
    }

    SettingsCard {
        width: root.width
        cardName: root.prefix
        SettingsFeatureRow {
            id: header
            symbol: root.isVolume ? "speaker.wave.2.fill" : "sun.max.fill"
            key: root.enableKey
            title: qsTrId(root.isVolume ? "common.sound" : "common.display")
            gated: true
            allowed: root.isAccessibilityAuthorized
            accessory: root.isAccessibilityAuthorized ? null : accessButton
            alignment: root.isAccessibilityAuthorized ? ListToggle.ViewAlignment.Leading : ListToggle.ViewAlignment.Trailing
            accessoryKind: root.isAccessibilityAuthorized ? "permissionGranted" : "permissionMissing"
            onDisabledTapped: root.isShowingAccessibilityPermission = !root.isShowingAccessibilityPermission
        }
        SettingsValueRow {
            visible: root.rowsShown
            key: root.prefix + "Duration"
            title: qsTrId("common.duration")
            lower: 1.0
            upper: 2.0
            step: 0.5
            suffix: "s"
            decimalPlaces: 1
        }
        SettingsPickerRow {
            id: stylePicker
            visible: root.rowsShown
            key: root.prefix + "ProgressStyle"
            frameHeight: 68
            elements: SettingsPickerData.pickerData("HUDProgressStyle")
            // The third style is named for what it shows: decibel levels for the
            // sound, a glow for the display.
            textProvider: e => e.value !== "stylized" ? e.title
                : qsTrId(root.isVolume ? "settings.sound.progressStyle.decibel" : "settings.display.progressStyle.glow")
            showsSelectionHighlight: false
            background: Component { StandardSegmentBackground {} }
            content: Component {
                Item {
                    property var element
                    readonly property string style: element ? element.value : "white"
                    readonly property real shownLevel: style === "stylized" ? root.stylizedLevel : root.level
                    implicitWidth: stylePicker.picker.width / 3 - 24
                    implicitHeight: 20
                    ProgressSlider {
                        objectName: "stylePreview"
                        x: 16
                        width: parent.width - 32
                        height: 20
                        value: parent.shownLevel
                        fillColors: HudMetrics.fillColors(parent.style, root.isVolume, parent.shownLevel)
                        emptyColor: HudMetrics.emptyColor(parent.style, root.isVolume, parent.shownLevel)
                        barHeight: 4.75
                        hasGlow: HudMetrics.hasGlow(parent.style)
                        progressiveGlow: HudMetrics.progressiveGlow(root.isVolume)
                        animation: Motion.spring(0.4, 1.0)
                    }
                }
            }
        }
        SettingsToggleRow {
            visible: root.rowsShown
            key: root.isVolume ? "showVolumePercentage" : "showBrightnessPercentage"
            title: qsTrId("settings.hud.showPercentage")
        }
        SettingsToggleRow {
            visible: root.rowsShown
            key: root.isVolume ? "hideVolumeLabel" : "hideBrightnessLabel"
            title: qsTrId("common.hideLabel")
        }
        SettingsPickerRow {
            visible: root.rowsShown
            key: root.prefix + "Speed"
            frameHeight: 68
            elements: SettingsPickerData.pickerData("HUDSpeed")
            titled: true
            showsSelectionHighlight: true
            content: Component {
                SymbolImage {
                    property var element
                    readonly property string speed: element ? element.value : ""
                    name: speed === "smooth" ? "tortoise.fill" : speed === "fast" ? "hare.fill" : "bolt.fill"
                    weight: "medium"
                    pointSize: 18
                    color: speed === Settings[root.prefix + "Speed"] && root.windowIsKey ? ColorPalette.accent
                                                                                           : ColorPalette.secondary
                }
            }
        }
        SettingsPickerRow {
            visible: root.rowsShown && root.isVolume
            key: "volumeOutputDevice"
            frameHeight: 76
            elements: SettingsPickerData.pickerData("OutputDevice")
            titled: true
            showsSelectionHighlight: false
            background: Component { StandardSegmentBackground {} }
            content: Component {
                Item {
                    property var element
                    readonly property string device: element ? element.value : ""
                    implicitWidth: 32
                    implicitHeight: 32
                    SymbolImage {
                        visible: parent.device === "symbol"
                        anchors.centerIn: parent
                        name: "speaker.wave.2.fill"
                        weight: "medium"
                        pointSize: 14.5
                        color: "white"
                    }
                    Repeater {
                        model: parent.device === "device" ? ["airpodspro", "airpods.gen4", "airpodsmax"] : []
                        delegate: SymbolImage {
                            id: deviceIcon
                            required property string modelData
                            required property int index
                            readonly property bool current: index === root.currentIndex
                            // 1 for the step shown, 0 for the others, moved by the loop's spring:
                            // the others fade out blurred by 4 and shrunk to half.
                            property real shown: current ? 1 : 0
                            ModelAnimation on shown { to: deviceIcon.current ? 1 : 0; animation: Motion.spring(0.4, 1.0) }
                            readonly property real blur: 4 * (1 - shown)
                            objectName: "devicePreview"
                            anchors.centerIn: parent
                            name: modelData
                            weight: "medium"
                            pointSize: 15
                            color: "white"
                            opacity: shown
                            scale: 0.5 + 0.5 * shown
                            layer.enabled: blur > 0.05 && opacity > 0
                            layer.smooth: true
                            layer.effect: BlurLayer { blur: deviceIcon.blur }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: accessButton
        InfoView {
            id: info
            symbol: "hand.raised.slash.fill"
            symbolWeight: "medium"
            size: 14.5
            padding: 0
            hasHover: false
            // The card stays inside the window, near its right edge too.
            Component.onCompleted: popover.margins = 8
            Binding { target: info; property: "isPresented"; value: root.isShowingAccessibilityPermission }
            onIsPresentedChanged: if (isPresented !== root.isShowingAccessibilityPermission)
                                      root.isShowingAccessibilityPermission = isPresented
            view: Component {
                AccessCard {
                    glowColor: ColorPalette.color("OrvaneAmberColor")
                    text: qsTrId("settings.permissions.accessibilityAccess").arg(SettingsPaneServices.appName())
                    buttonTitle: Settings.hasPromptedAccessibilityPermission ? qsTrId("settings.permissions.openSettings")
                                                                            : qsTrId("settings.permissions.askPermission")
                    buttonEnabled: !Settings.hasPromptedAccessibilityPermission || root.canOpenAccessibilitySettings
                    disabledReason: qsTrId("settings.permissions.noSettingsProgram")
                    onPressed: root.pressAccess()
                    picture: Component {
                        Item {
                            width: 52
                            height: 60
                            Image {
                                y: 0
                                width: 52
                                height: 52
                                source: "qrc:/Orvane/Resources/images/LockIcon.png"
                                fillMode: Image.PreserveAspectFit
                            }
                            SymbolRectangle {
                                anchors.centerIn: parent
                                anchors.horizontalCenterOffset: 14.5
                                anchors.verticalCenterOffset: 13.5
                                name: "accessibility"
                                color: ColorPalette.color("OrvaneSkyDarkColor")
                                highlightColor: "transparent"
                                symbolColor: "white"
                                size: 18.5
                                imageScale: SymbolRectangleMetrics.ExtraLarge
                                radiusMultiplier: root.atLeast26 ? 0.26875 : 0.25
                            }
                        }
                    }
                }
            }
        }
    }
}
