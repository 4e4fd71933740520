import QtQuick
import Orvane

// The player of one clip: silent and looping, invisible at 0.75 scale until the
// media is ready, then springing to full size and opacity (response 0.45); it
// plays while shown and pauses while hidden, resuming where it stopped. It takes
// no clicks or hovers.
Item {
    id: root
    property url source
    readonly property bool isReady: playback.isReady
    readonly property alias playback: playback

    enabled: false

    LoopingVideoPlayback {
        id: playback
        source: root.source
        videoOutput: output
    }
    LoopingVideoOutput {
        id: output
        anchors.fill: parent
        ModelAnimation on scale { to: playback.isReady ? 1 : 0.75; animation: Motion.spring(0.45, 1.0) }
        ModelAnimation on opacity { to: playback.isReady ? 1 : 0; animation: Motion.spring(0.45, 1.0) }
    }

    function follow() {
        if (root.visible) playback.play()
        else playback.pause()
    }
    onVisibleChanged: follow()
    Component.onCompleted: follow()
}
