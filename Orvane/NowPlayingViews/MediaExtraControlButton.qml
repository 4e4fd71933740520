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
    readonly property color gray: ColorPalette.colorFor("SystemGray", isDark)
    readonly property color grey80: Qt.rgba(gray.r, gray.g, gray.b, 0.8)

    isDark: model ? model.dark : ColorPalette.dark

    enabled: s.extraEnabled !== false
    // The favourite ignores clicks while it cannot be set, without dimming.
    onClicked: if (model && s.extraHitTesting !== false) model.pressExtraControl()

    // Phase animators: the model steps each through 1, 2 and back to 0 on its
    // fixed pauses; every step animates here with that step's springs. The
    // steps read the strip's map afresh, so a press that changes the favourite
    // and the phase together animates with the new values.
    readonly property int lovePhase: s.lovePhase !== undefined ? s.lovePhase : 0
    readonly property int copyLinkPhase: s.copyLinkPhase !== undefined ? s.copyLinkPhase : 0
    readonly property bool loved: s.isLoved === true
    function stepLove() {
        const n = s.lovePhase !== undefined ? s.lovePhase : 0
        if (s.isLoved !== true) {
            starScale.snapTo(1)
            starGlow.snapTo(0)
            return
        }
        starScale.animateTo(n === 1 ? 1.25 : 1,
            n === 2 ? Motion.delayed(Motion.springDuration(0.35, 0.7), 0.1) : Motion.spring(0.4, 1.0))
        starGlow.animateTo(n === 1 ? 7 : 0, Motion.spring(n === 1 ? 0.4 : 0.2, 1.0))
    }
    onLovePhaseChanged: stepLove()
    onLovedChanged: stepLove()
    onCopyLinkPhaseChanged: {
        const spring = Motion.springDuration(0.3, 0.44999999999999996)
        linkApart.animateTo(copyLinkPhase === 1 ? 0.5 : 0,
            copyLinkPhase === 2 ? Motion.delayed(spring, 0.05) : spring)
    }

    // Shuffle and repeat change inside the model's 0.3 s spring (bounce 0.2 on,
    // 0.25 off); repeat-one moves with its own 0.3 s spring of bounce 0.25.
    readonly property bool shuffled: s.isShuffled === true
    readonly property bool repeating: s.isRepeating === true
    readonly property bool repeatingOne: s.isRepeatingOne === true
    function toggleSpring(on) { return Motion.springDuration(0.3, on ? 0.2 : 0.25) }
    onShuffledChanged: shuffleAmount.animateTo(shuffled ? 1 : 0, toggleSpring(shuffled))
    onRepeatingChanged: repeatAmount.animateTo(repeating ? 1 : 0, toggleSpring(repeating))
    onRepeatingOneChanged: repeatOneAmount.animateTo(repeatingOne ? 1 : 0, Motion.springDuration(0.3, 0.25))
    property real shuffleProgress: 0
    property real repeatProgress: 0
    property real repeatOneProgress: 0
    ModelAnimation on shuffleProgress { id: shuffleAmount; to: 0 }
    ModelAnimation on repeatProgress { id: repeatAmount; to: 0 }
    ModelAnimation on repeatOneProgress { id: repeatOneAmount; to: 0 }
    Component.onCompleted: {
        shuffleAmount.snapTo(shuffled ? 1 : 0)
        repeatAmount.snapTo(repeating ? 1 : 0)
        repeatOneAmount.snapTo(repeatingOne ? 1 : 0)
    }
    function mix(from, to, t) { return from + (to - from) * t }

    contentItem: Item {
        implicitWidth: 20
        implicitHeight: 20

        // Favourite.
        Item {
            visible: button.choice === "like"
            anchors.fill: parent
            ItemShadow {
                target: star
                radius: star.glow
                shadowColor: Qt.rgba(button.gray.r, button.gray.g, button.gray.b, 0.5)
                visible: star.glow > 0.01
            }
            SymbolImage {
                id: star
                objectName: "likeSymbol"
                anchors.centerIn: parent
                name: button.s.likeSymbol !== undefined ? button.s.likeSymbol : "star"
                pointSize: 18
                weight: "semibold"
                color: button.grey80
                property real glow: 0
                ModelAnimation on scale { id: starScale; to: 1 }
                ModelAnimation on glow { id: starGlow; to: 0 }
            }
        }

        // Shuffle: the symbol lifts and a dot drops out from under it.
        Item {
            visible: button.choice === "shuffle"
            anchors.fill: parent
            SymbolImage {
                objectName: "shuffleSymbol"
                anchors.centerIn: parent
                anchors.verticalCenterOffset: -2.5 * button.shuffleProgress
                name: "shuffle"
                pointSize: 18
                weight: "medium"
                color: button.grey80
            }
            Rectangle {
                objectName: "shuffleDot"
                width: 3.5; height: 3.5; radius: 1.75
                x: 10 - 1.75 - 2
                y: 10 - 1.75 + button.mix(4, 9.5, button.shuffleProgress)
                color: button.grey80
                scale: button.mix(0.75, 1, button.shuffleProgress)
                opacity: Math.max(0, Math.min(1, button.shuffleProgress))
            }
        }

        // Repeat: four drawn layers; repeat-one pulls the head back and grows the 1.
        Item {
            visible: button.choice === "repeating"
            anchors.fill: parent
            Item {
                id: repeatLayers
                objectName: "repeatLayers"
                width: 20
                height: 20
                opacity: 0.8
                y: -3 * button.repeatProgress
                layer.enabled: button.choice === "repeating"
                SymbolImage { anchors.centerIn: parent; name: "repeat.bottom"; pointSize: 18; weight: "medium"; color: button.gray }
                SymbolImage { anchors.centerIn: parent; name: "repeat.top.shaft"; pointSize: 18; weight: "medium"; color: button.gray }
                SymbolImage {
                    anchors.centerIn: parent; name: "repeat.top.head"; pointSize: 18; weight: "medium"; color: button.gray
                    transform: Translate { x: -2 * button.repeatOneProgress }
                }
                SymbolImage {
                    objectName: "repeatOne"
                    anchors.centerIn: parent; name: "repeat.one"; pointSize: 18; weight: "medium"; color: button.gray
                    scale: button.mix(0.75, 1, button.repeatOneProgress)
                    opacity: Math.max(0, Math.min(1, button.repeatOneProgress))
                }
            }
            Rectangle {
                objectName: "repeatDot"
                width: 3.5; height: 3.5; radius: 1.75
                x: 10 - 1.75 - 0.5
                y: 10 - 1.75 + button.mix(4.5, 10, button.repeatProgress)
                color: button.grey80
                scale: button.mix(0.75, 1, button.repeatProgress)
                opacity: Math.max(0, Math.min(1, button.repeatProgress))
            }
        }

        // Copy link: the two links part half a point and snap back.
        Item {
            id: links
            objectName: "links"
            visible: button.choice === "copyLink"
            anchors.fill: parent
            property real apart: 0
            ModelAnimation on apart { id: linkApart; to: 0 }
            SymbolImage {
                objectName: "linkTop"
                anchors.centerIn: parent; name: "link.top"; pointSize: 18; weight: "medium"; color: button.grey80
                transform: SubpixelTranslation { x: links.apart; y: -links.apart }
            }
            SymbolImage {
                anchors.centerIn: parent; name: "link.bottom"; pointSize: 18; weight: "medium"; color: button.grey80
                transform: SubpixelTranslation { x: -links.apart; y: links.apart }
            }
        }
    }
}
