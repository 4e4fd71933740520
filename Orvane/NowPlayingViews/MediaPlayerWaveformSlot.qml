import QtQuick
import Orvane

// The right end of the player's top row: the level bars, or while the chosen
// Focus mode is on and the setting asks for it, that mode's symbol filled with
// the blurred artwork (tinted without artwork or when translucent). Half
// transparent while nothing plays and there is no title.
Item {
    id: slot
    property MediaPlayerModel model
    property bool compensatesForNotch: false
    property string blendMode: "normal"

    readonly property var w: model ? model.waveformSlot : ({})
    readonly property bool showsFocusSymbol: w.showsFocusSymbol === true
    readonly property real topPadding: compensatesForNotch ? 16 : 8

    implicitWidth: 4 + 24 + 6
    implicitHeight: topPadding + 24

    BlendModeItem {
        x: 4
        y: slot.topPadding
        width: 24
        height: 24
        blendMode: slot.blendMode

        Item {
            id: stack
            anchors.fill: parent
            ModelAnimation on opacity {
                to: slot.w.opacity !== undefined ? slot.w.opacity : 1
                animation: Motion.springDuration(0.5, 0.45)
            }

            // Either the waveform or the Focus symbol (keyed by the mode, so
            // another mode is another view).
            KeyedTransition {
                id: content
                objectName: "slotContent"
                anchors.fill: parent
                key: slot.showsFocusSymbol ? "focus:" + slot.w.focusIdentifier : "waveform"
                transition: Transitions.combined(Transitions.scale(0.00001), Transitions.blurReplace(true))
                // Between the waveform and a symbol the bouncy spring; from one
                // Focus mode to another a quick one without overshoot.
                animation: (from, to) => (from === "waveform") !== (to === "waveform")
                    ? Motion.springDuration(0.5, 0.45) : Motion.spring(0.3, 1.0)
                delegate: Item {
                    id: place
                    property var key
                    readonly property bool isWaveform: key === "waveform"
                    implicitWidth: 24
                    implicitHeight: 24

                    Waveform {
                        objectName: "waveform"
                        // The notch may draw the moving bars over a still picture of
                        // itself, outside this item (see NotchView.qml): they name
                        // their place, not their parent, and only plain bars leave it.
                        readonly property Item home: place
                        readonly property bool canLeavePlace: slot.blendMode === "normal"
                        // Where the place is, in the parent the bars have while away from it.
                        property point awayAt: Qt.point(0, 0)
                        visible: place.isWaveform
                        x: parent === place ? 0 : awayAt.x
                        y: parent === place ? 0 : awayAt.y
                        width: place.width
                        height: place.height
                        isPlaying: slot.w.isPlaying === true
                        isPaused: slot.w.isPaused === true
                        color: slot.w.color !== undefined ? slot.w.color : "grey"
                        artworkSource: place.isWaveform && slot.w.artworkSource ? slot.w.artworkSource : ""
                        amplitudeWidth: 2
                        amplitudeHeight: 15
                        amplitudeCount: 6
                        amplitudeSpacing: 2
                        duration: 0.2
                        pauseDuration: 0.3
                        audioSourceRevision: slot.w.audioSourceRevision !== undefined ? slot.w.audioSourceRevision : 0
                        usesLiveSpectrum: slot.w.usesLiveSpectrum === true
                    }

                    Item {
                        objectName: "focusSymbol"
                        visible: !parent.isWaveform
                        anchors.fill: parent
                        // Without a camera housing the symbol sits half a point higher.
                        transform: Translate { y: slot.w.focusOffset !== undefined ? slot.w.focusOffset : 0 }
                        CachedSymbolImage {
                            id: focusGlyph
                            objectName: "focusGlyph"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            width: 16
                            height: 16
                            name: parent.visible && slot.w.focusSymbol ? slot.w.focusSymbol : ""
                            pointSize: 16
                            weight: "semibold"
                            // As the mask of the artwork only its shape counts; the
                            // tint shows until the artwork has been drawn.
                            color: cutout.visible && cutout.hasContents ? "white"
                                : (slot.w.focusTint !== undefined ? slot.w.focusTint : "grey")
                            visible: name.length > 0
                        }
                        // The blurred artwork through the symbol; the layer hides
                        // the symbol itself while it draws.
                        ArtworkCutoutLayer {
                            id: cutout
                            objectName: "focusCutout"
                            anchors.fill: focusGlyph
                            visible: slot.w.cutsOut === true
                            source: visible && slot.w.artworkSource ? slot.w.artworkSource : ""
                            usesMask: visible
                            maskSource: focusGlyph
                        }
                    }
                }
            }
        }
    }
}
