import QtQuick
import QtQuick.Window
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
    // The look's colour scheme replaces the system appearance on the whole card.
    readonly property bool dark: look.colorScheme === "dark" ? true
                                 : look.colorScheme === "light" ? false : ColorPalette.dark
    readonly property real pixelRatio: Math.max(1, Screen.devicePixelRatio)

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
        // The glass look clips the whole card to its rounded outline.
        layer.enabled: card.look.clipsCard === true
        layer.smooth: true
        layer.textureSize: Qt.size(Math.ceil(width * card.pixelRatio), Math.ceil(height * card.pixelRatio))
        layer.effect: ShapeMaskEffect { cornerRadius: card.radius }

        // The backdrop takes the look's saturation, and its outline when only the
        // backdrop is clipped; a clipped card clips it already.
        Item {
            id: backdrop
            objectName: "cardBackdrop"
            anchors.fill: parent
            readonly property bool clips: card.look.clipsBackground === true && card.look.clipsCard !== true
            readonly property real saturation: card.look.saturation !== undefined ? card.look.saturation : 1
            // Unclipped, the clear glass's outer edge lies a point outside: keep it in the layer.
            readonly property real bleed: clips ? 0 : 1
            layer.enabled: clips || saturation !== 1
            layer.smooth: true
            layer.sourceRect: Qt.rect(-bleed, -bleed, width + 2 * bleed, height + 2 * bleed)
            layer.textureSize: Qt.size(Math.ceil((width + 2 * bleed) * card.pixelRatio),
                                       Math.ceil((height + 2 * bleed) * card.pixelRatio))
            layer.effect: ShapeMaskEffect {
                cornerRadius: card.radius
                clips: backdrop.clips
                saturation: backdrop.saturation
            }

            Loader {
                objectName: "cardBackground"
                anchors.fill: parent
                sourceComponent: card.look.background === "clearGlass" ? clearGlass : glass
            }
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
                // The glass look draws its backdrop light, whatever the card's scheme; the
                // other looks draw it in the card's own, the scheme its texts are drawn for.
                dark: card.look.kind !== "glass" && card.dark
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
            titleSymbolColor: ColorPalette.colorFor("OrvanePrimaryColor", card.dark)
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
            border.color: ColorPalette.colorFor("ContainerInnerBorder", card.dark)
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
            border.color: ColorPalette.colorFor("ContainerOuterBorder", card.dark)
            opacity: card.hasBorders ? card.look.outerBorder.opacity : 1
        }
    }
}
