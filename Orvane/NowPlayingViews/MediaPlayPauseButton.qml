import QtQuick
import Orvane

// The play/pause control: the pause symbol while the source plays, the play
// symbol while paused, the outgoing one shrinking and fading at once and the
// incoming one springing in 0.1 s later. A press asks the model to toggle and
// changes nothing itself; the symbol follows when the model reports the state.
RoundedButtonStyle {
    id: button
    property NotchController notchController
    property bool compactMode: false
    // The player's model; a button made on its own makes one of its own.
    property MediaPlayerModel model: null
    readonly property MediaPlayerModel effectiveModel: model ? model : (own.item ? own.item : null)
    readonly property bool isPlaying: effectiveModel ? effectiveModel.strip.isPlaying === true : false
    readonly property string shownSymbol: isPlaying ? "pause.fill" : "play.fill"

    Loader {
        id: own
        active: button.model === null
        sourceComponent: MediaPlayerModel { notchController: button.notchController; compactMode: button.compactMode }
    }

    isDark: effectiveModel ? effectiveModel.dark : ColorPalette.dark
    enabled: effectiveModel ? effectiveModel.strip.playPauseEnabled !== false : true
    onClicked: if (effectiveModel) effectiveModel.togglePlayPause()

    contentItem: Item {
        implicitWidth: 20
        implicitHeight: 20
        Repeater {
            model: ["pause.fill", "play.fill"]
            delegate: SymbolImage {
                id: symbol
                required property string modelData
                readonly property bool shown: (modelData === "pause.fill") === button.isPlaying
                anchors.centerIn: parent
                name: modelData
                pointSize: button.compactMode ? 27 : 29
                weight: "medium"
                color: button.effectiveModel ? button.effectiveModel.primaryColor : ColorPalette.colorFor("OrvanePrimaryColor", button.isDark)
                // The glyph may reach past the 20-point frame, as a symbol does.
                width: pointSize
                height: pointSize
                ModelAnimation on opacity { id: fade }
                ModelAnimation on scale { id: grow }
                Component.onCompleted: { fade.snapTo(shown ? 1 : 0); grow.snapTo(shown ? 1 : 0.25) }
                onShownChanged: {
                    const motion = shown ? Motion.delayed(Motion.springDuration(0.35, 0.4), 0.1) : Motion.spring(0.3, 1.0)
                    fade.animateTo(shown ? 1 : 0, motion)
                    grow.animateTo(shown ? 1 : 0.25, motion)
                }
            }
        }
    }
}
