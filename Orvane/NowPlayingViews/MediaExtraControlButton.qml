import QtQuick
import Orvane

// The extra control of the strip's leading slot, as the settings choose it:
// favourite, shuffle, repeat or copy link. Invisible (keeping its place) with
// the system source; the favourite also while the player is not usable. A press
// goes to the model, which schedules the haptic confirmation.
RoundedButtonStyle {
    id: button
    property MediaPlayerModel model
    readonly property var s: model ? model.strip : ({})
    readonly property string choice: s.controlChoice !== undefined ? s.controlChoice : "shuffle"
    readonly property color grey80: Qt.rgba(ColorPalette.systemGray.r, ColorPalette.systemGray.g, ColorPalette.systemGray.b, 0.8)

    enabled: s.extraEnabled !== false
    // The favourite ignores clicks while it cannot be set, without dimming.
    onClicked: if (model && s.extraHitTesting !== false) model.pressExtraControl()

    // Phase animators: each trigger change steps 0 → 1 (→ 2) → 0.
    property int lovePhase: 0
    property int copyPhase: 0
    property bool loveTrigger: s.loveTrigger === true
    property bool copyTrigger: s.copyLinkTrigger === true
    onLoveTriggerChanged: { lovePhase = 1; loveSteps.restart() }
    onCopyTriggerChanged: { copyPhase = 1; copySteps.restart() }
    SequentialAnimation {
        id: loveSteps
        PauseAnimation { duration: 400 }
        ScriptAction { script: button.lovePhase = 2 }
        PauseAnimation { duration: 450 }
        ScriptAction { script: button.lovePhase = 0 }
    }
    SequentialAnimation {
        id: copySteps
        PauseAnimation { duration: 300 }
        ScriptAction { script: button.copyPhase = 2 }
        PauseAnimation { duration: 350 }
        ScriptAction { script: button.copyPhase = 0 }
    }

    contentItem: Item {
        implicitWidth: 20
        implicitHeight: 20

        // Favourite.
        SymbolImage {
            id: star
            objectName: "likeSymbol"
            visible: button.choice === "like"
            anchors.centerIn: parent
            name: button.s.likeSymbol !== undefined ? button.s.likeSymbol : "star"
            pointSize: 18
            weight: "semibold"
            color: button.grey80
            readonly property bool swells: button.s.isLoved === true && button.lovePhase === 1
            ModelAnimation on scale {
                to: star.swells ? 1.25 : 1
                animation: button.s.isLoved !== true ? Motion.none()
                    : (button.lovePhase === 2 ? Motion.delayed(Motion.springDuration(0.35, 0.7), 0.1) : Motion.spring(0.4, 1.0))
            }
        }

        // Shuffle: the symbol lifts and a dot drops out from under it.
        Item {
            visible: button.choice === "shuffle"
            anchors.fill: parent
            SymbolImage {
                objectName: "shuffleSymbol"
                anchors.centerIn: parent
                anchors.verticalCenterOffset: button.s.isShuffled ? -2.5 : 0
                Behavior on anchors.verticalCenterOffset { NumberAnimation { duration: 300 } }
                name: "shuffle"
                pointSize: 18
                weight: "medium"
                color: button.grey80
            }
            Rectangle {
                objectName: "shuffleDot"
                width: 3.5; height: 3.5; radius: 1.75
                x: 10 - 1.75 - 2
                y: 10 - 1.75 + (button.s.isShuffled ? 9.5 : 4)
                color: button.grey80
                scale: button.s.isShuffled ? 1 : 0.75
                opacity: button.s.isShuffled ? 1 : 0
                Behavior on y { NumberAnimation { duration: 300 } }
                Behavior on opacity { NumberAnimation { duration: 300 } }
            }
        }

        // Repeat: four drawn layers; repeat-one pulls the head back and grows the 1.
        Item {
            visible: button.choice === "repeating"
            anchors.fill: parent
            Item {
                id: repeatLayers
                width: 20
                height: 20
                opacity: 0.8
                y: button.s.isRepeating ? -3 : 0
                Behavior on y { NumberAnimation { duration: 300 } }
                SymbolImage { anchors.centerIn: parent; name: "repeat.bottom"; pointSize: 18; weight: "medium"; color: ColorPalette.systemGray }
                SymbolImage { anchors.centerIn: parent; name: "repeat.top.shaft"; pointSize: 18; weight: "medium"; color: ColorPalette.systemGray }
                SymbolImage {
                    anchors.centerIn: parent; name: "repeat.top.head"; pointSize: 18; weight: "medium"; color: ColorPalette.systemGray
                    transform: Translate { x: button.s.isRepeatingOne ? -2 : 0 }
                }
                SymbolImage {
                    objectName: "repeatOne"
                    anchors.centerIn: parent; name: "repeat.one"; pointSize: 18; weight: "medium"; color: ColorPalette.systemGray
                    ModelAnimation on scale { to: button.s.isRepeatingOne ? 1 : 0.75; animation: Motion.springDuration(0.3, 0.25) }
                    ModelAnimation on opacity { to: button.s.isRepeatingOne ? 1 : 0; animation: Motion.springDuration(0.3, 0.25) }
                }
            }
            Rectangle {
                objectName: "repeatDot"
                width: 3.5; height: 3.5; radius: 1.75
                x: 10 - 1.75 - 0.5
                y: 10 - 1.75 + (button.s.isRepeating ? 10 : 4.5)
                color: button.grey80
                scale: button.s.isRepeating ? 1 : 0.75
                opacity: button.s.isRepeating ? 1 : 0
                Behavior on y { NumberAnimation { duration: 300 } }
                Behavior on opacity { NumberAnimation { duration: 300 } }
            }
        }

        // Copy link: the two links part half a point and snap back.
        Item {
            visible: button.choice === "copyLink"
            anchors.fill: parent
            readonly property real apart: button.copyPhase === 1 ? 0.5 : 0
            SymbolImage {
                anchors.centerIn: parent; name: "link.top"; pointSize: 18; weight: "medium"; color: button.grey80
                transform: SubpixelTranslation { x: parent.apart; y: -parent.apart }
            }
            SymbolImage {
                anchors.centerIn: parent; name: "link.bottom"; pointSize: 18; weight: "medium"; color: button.grey80
                transform: SubpixelTranslation { x: -parent.apart; y: parent.apart }
            }
        }
    }
}
