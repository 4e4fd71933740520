import QtQuick
import Orvane

// The transport row: the speed or extra control, previous, play/pause, next,
// and the output-device toggle. Compact: a lower row with previous, play/pause
// and next only. The buttons take the player's rounded styles.
Item {
    id: strip
    property NotchController notchController
    property bool compactMode: false
    property bool hasExpand: false
    property string blendMode: "normal"
    property real buttonCornerRadius: compactMode ? 13.5 : 16
    property bool showsControlHoverEffect: true
    // The player's model; a strip made on its own makes one of its own.
    property MediaPlayerModel model: null
    readonly property MediaPlayerModel m: model ? model : (own.item ? own.item : null)
    readonly property var s: m ? m.strip : ({})
    readonly property bool dark: m ? m.dark : ColorPalette.dark
    // Called with each named part, so the player can report where it is.
    property var registerPart: null

    Loader {
        id: own
        active: strip.model === null
        // Inside the model the name `strip` is the model's own property, not this
        // view: the view's values reach it through the loader.
        readonly property NotchController notchController: strip.notchController
        readonly property bool compactMode: strip.compactMode
        readonly property bool hasExpand: strip.hasExpand
        sourceComponent: MediaPlayerModel {
            notchController: own.notchController
            compactMode: own.compactMode
            hasExpand: own.hasExpand
        }
    }

    implicitHeight: compactMode ? 40 : 46
    // Leaving the screen cancels the pending haptic confirmations.
    Component.onDestruction: if (m) m.cancelPendingTasks()
    onVisibleChanged: if (!visible && m) m.cancelPendingTasks()

    BlendModeItem {
        anchors.fill: parent
        anchors.leftMargin: strip.s.horizontalPadding !== undefined ? strip.s.horizontalPadding : 3
        anchors.rightMargin: anchors.leftMargin
        blendMode: strip.blendMode

        // Buttons 48 wide with equal gaps between them, at least 8 (compact: three
        // buttons, gaps of at least 2.5). Left edges fall on whole points, so the
        // symbols stay sharp.
        Item {
            id: row
            anchors.fill: parent
            readonly property real gap: strip.compactMode ? Math.max(2.5, (width - 3 * 48) / 2)
                                                          : Math.max(8, (width - 5 * 48) / 4)
            // The left edge of the button in place `index` (place 0 is the leading control).
            function place(index) { return Math.round((index - (strip.compactMode ? 1 : 0)) * (48 + gap)) }

            Item {
                id: leading
                objectName: "leading"
                visible: !strip.compactMode
                x: row.place(0)
                width: 48
                height: row.height
                Component.onCompleted: if (strip.registerPart) strip.registerPart("leading", leading)
                // The two forms cross-fade; the extra control also fades to
                // nothing (keeping its place) with the system source.
                Item {
                    anchors.fill: parent
                    visible: opacity > 0
                    ModelAnimation on opacity { to: strip.s.showsSpeed === true ? 1 : 0; animation: Motion.spring(0.2, 1.0) }
                    MediaPlaybackSpeedButton {
                        objectName: "speedButton"
                        anchors.fill: parent
                        model: strip.m
                        cornerRadius: strip.buttonCornerRadius
                        showsHoverEffect: strip.showsControlHoverEffect
                    }
                }
                Item {
                    id: extraHolder
                    anchors.fill: parent
                    visible: opacity > 0
                    readonly property real shown: strip.s.showsSpeed === true ? 0
                        : (strip.s.extraOpacity !== undefined ? strip.s.extraOpacity : 1)
                    ModelAnimation on opacity { to: extraHolder.shown; animation: Motion.spring(0.2, 1.0) }
                    MediaExtraControlButton {
                        objectName: "extraButton"
                        anchors.fill: parent
                        model: strip.m
                        cornerRadius: strip.buttonCornerRadius
                        showsHoverEffect: strip.showsControlHoverEffect
                    }
                }
            }

            RoundedButtonStyle {
                id: previous
                objectName: "previous"
                x: row.place(1)
                width: 48
                height: row.height
                cornerRadius: strip.buttonCornerRadius
                showsHoverEffect: strip.showsControlHoverEffect
                isDark: strip.dark
                enabled: strip.s.previousEnabled !== false
                transform: Translate { x: strip.s.previousNudge !== undefined ? strip.s.previousNudge : 0 }
                onClicked: if (strip.m) strip.m.performSkip(false)
                Component.onCompleted: if (strip.registerPart) strip.registerPart("previous", previous)
                contentItem: Item {
                    MediaSkipIcon {
                        anchors.centerIn: parent
                        forward: false
                        primary: strip.m ? strip.m.primaryColor : ColorPalette.colorFor("OrvanePrimaryColor", strip.dark)
                        skipsByTime: strip.s.hasRewind === true
                        trigger: strip.s.previousTrigger === true
                        compactMode: strip.compactMode
                        swipeProgress: strip.s.swipeLeftProgress !== undefined ? strip.s.swipeLeftProgress : 0
                    }
                }
            }

            MediaPlayPauseButton {
                id: playPause
                objectName: "playPause"
                x: row.place(2)
                width: 48
                height: row.height
                model: strip.m
                notchController: strip.notchController
                compactMode: strip.compactMode
                cornerRadius: strip.buttonCornerRadius
                showsHoverEffect: strip.showsControlHoverEffect
                Component.onCompleted: if (strip.registerPart) strip.registerPart("playPause", playPause)
            }

            RoundedButtonStyle {
                id: next
                objectName: "next"
                x: row.place(3)
                width: 48
                height: row.height
                cornerRadius: strip.buttonCornerRadius
                showsHoverEffect: strip.showsControlHoverEffect
                isDark: strip.dark
                enabled: strip.s.nextEnabled !== false
                transform: Translate { x: strip.s.nextNudge !== undefined ? strip.s.nextNudge : 0 }
                onClicked: if (strip.m) strip.m.performSkip(true)
                Component.onCompleted: if (strip.registerPart) strip.registerPart("next", next)
                contentItem: Item {
                    MediaSkipIcon {
                        anchors.centerIn: parent
                        forward: true
                        primary: strip.m ? strip.m.primaryColor : ColorPalette.colorFor("OrvanePrimaryColor", strip.dark)
                        skipsByTime: strip.s.hasFastForward === true
                        trigger: strip.s.nextTrigger === true
                        compactMode: strip.compactMode
                        swipeProgress: strip.s.swipeRightProgress !== undefined ? strip.s.swipeRightProgress : 0
                    }
                }
            }

            RoundedToggleStyle {
                id: output
                objectName: "output"
                visible: !strip.compactMode
                x: row.place(4)
                width: 48
                height: row.height
                cornerRadius: strip.buttonCornerRadius
                showsHoverEffect: strip.showsControlHoverEffect
                isDark: strip.dark
                isOn: strip.s.outputOn === true
                // Outside the expanded notch a press falls through to what lies beneath.
                allowsHitTesting: strip.s.outputHitTesting === true
                // The toggle reads the controller's output pane; a press asks the
                // controller and never writes the value itself.
                onToggled: {
                    isOn = Qt.binding(function() { return strip.s.outputOn === true })
                    if (strip.m) strip.m.toggleOutput()
                }
                Component.onCompleted: if (strip.registerPart) strip.registerPart("output", output)
                CachedSymbolImage {
                    objectName: "outputSymbol"
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    visible: name.length > 0
                    name: strip.s.outputSymbol !== undefined ? strip.s.outputSymbol : ""
                    pointSize: strip.compactMode ? 14 : 18
                    weight: "medium"
                    color: ColorPalette.colorFor("SystemGray", strip.dark)
                    opacity: 0.8
                }
            }
        }
    }
}
