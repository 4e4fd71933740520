import QtQuick
import Orvane

// The lock screen's now-playing card: the media player on a translucent
// backdrop, dressed by the look the model chose. While the session is locked it
// only plays, seeks and sets the volume: the player gets no expand, no artwork
// tap and no output picker, so nothing on it opens an application or a link.
Item {
    id: card
    property LockViewModel model
    readonly property var look: model ? model.nowPlayingLook : ({})
    readonly property real radius: look.cornerRadius || 30
    readonly property bool hasBorders: !!look.innerBorder
    readonly property real borderInset: hasBorders ? 0.5 : 0

    objectName: "nowPlayingCard"
    implicitWidth: 345 + 2 * borderInset
    implicitHeight: player.implicitHeight + 2 * borderInset

    Item {
        id: body
        objectName: "cardBody"
        x: card.borderInset
        y: card.borderInset
        width: 345
        height: player.implicitHeight
        // The glass look clips the whole card to its rounded shape.
        clip: card.look.clipsCard === true

        Loader {
            objectName: "cardBackground"
            anchors.fill: parent
            sourceComponent: card.look.background === "clearGlass" ? clearGlass : glass
        }
        Component {
            id: glass
            GlassEffectView {
                objectName: "glassBackground"
                material: Materials.HudWindow
                blendingMode: 0
                variant: card.look.glassVariant === null ? undefined : card.look.glassVariant
                frosted: card.look.frosted === null ? undefined : card.look.frosted
                cornerRadius: card.radius
            }
        }
        Component {
            id: clearGlass
            ClearGlassEffectView {
                objectName: "clearGlassBackground"
                cornerRadius: card.radius
                samplesWindowServer: true
            }
        }

        MediaPlayer {
            id: player
            objectName: "lockPlayer"
            width: 345
            notchController: card.model ? card.model.notchController : null
            compensatesForNotch: false
            hasExpand: false
            hasTranslucency: true
            blendMode: card.look.playerBlendMode || "normal"
            colorScheme: card.look.colorScheme || ""
            centerMarqueeText: false
            compactMode: false
            titleSymbolColor: ColorPalette.color("OrvanePrimaryColor")
            fixedProgressSectionWidth: card.look.progressSectionWidth || 303
            showsControlHoverEffect: false
            allowsArtworkFlip: false
            artworkTapAction: null
        }
    }

    // Inner border over the card, then half a point out the outer one.
    BlendModeItem {
        objectName: "innerBorder"
        visible: card.hasBorders
        x: card.borderInset
        y: card.borderInset
        width: 345
        height: body.height
        blendMode: card.hasBorders ? card.look.innerBorder.blendMode : "normal"
        Rectangle {
            anchors.fill: parent
            radius: card.hasBorders ? card.look.innerBorder.cornerRadius : 0
            color: "transparent"
            border.width: 1
            border.color: ColorPalette.color("ContainerInnerBorder")
            opacity: 0.9
        }
    }
    BlendModeItem {
        objectName: "outerBorder"
        visible: card.hasBorders
        anchors.fill: parent
        blendMode: card.hasBorders ? card.look.outerBorder.blendMode : "normal"
        Rectangle {
            anchors.fill: parent
            anchors.margins: -0.5
            radius: card.hasBorders ? card.look.outerBorder.cornerRadius : 0
            color: "transparent"
            border.width: 1
            border.color: ColorPalette.color("ContainerOuterBorder")
            opacity: card.hasBorders ? card.look.outerBorder.opacity : 1
        }
    }
}
