import QtQuick

// Level bars, centred in the item, moved by a simulated level while playing and
// not paused; paused or stopped, they settle to dots. The level is a pure
// function of the seed (or the audio source revision), the bar and the step, so
// the same track draws the same motion.
//   Waveform { width: 20; height: 20; isPlaying: true; color: "white"; amplitudeCount: 5 }
Item {
    id: root

    property bool isPlaying: false
    property var isPaused: undefined
    property color color: "white"
    property url artworkSource
    property real amplitudeWidth: 2
    property real amplitudeHeight: 12
    property int amplitudeCount: 4
    property real amplitudeSpacing: 2
    property real duration: 0.3
    property real pauseDuration: 0.3
    property var seed: undefined
    property int audioSourceRevision: 0
    property bool usesLiveSpectrum: false

    readonly property bool moving: isPlaying && isPaused !== true
    // 1 while moving, 0 at rest; the bars follow it over the pause duration.
    property real energy: moving ? 1 : 0
    Behavior on energy { NumberAnimation { duration: Math.max(0, root.pauseDuration) * 1000; easing.type: Easing.InOutQuad } }

    // Steps of the simulated level, one per `duration`.
    property real phase: 0
    NumberAnimation on phase {
        running: root.moving || root.energy > 0
        from: 0
        to: 100000
        duration: 100000 * Math.max(0.05, root.duration) * 1000
        loops: Animation.Infinite
    }

    readonly property real seedValue: {
        if (seed !== undefined && seed !== null) {
            const n = Number(seed)
            if (isFinite(n)) return n % 2147483647
        }
        return audioSourceRevision
    }

    // A 32-bit integer hash of (seed, bar, step) to 0..1.
    function noise(bar, step) {
        let h = (Math.imul(bar + 1, 374761393) + Math.imul(step + 7, 668265263) + Math.imul(seedValue + 3, 2246822519)) | 0
        h = Math.imul(h ^ (h >>> 13), 1274126177)
        h = h ^ (h >>> 16)
        return (h >>> 0) / 4294967295
    }
    function level(bar, p) {
        const step = Math.floor(p)
        const t = p - step
        const eased = t * t * (3 - 2 * t)
        const a = noise(bar, step)
        const b = noise(bar, step + 1)
        return 0.25 + 0.75 * (a + (b - a) * eased)
    }

    Row {
        anchors.centerIn: parent
        spacing: root.amplitudeSpacing
        Repeater {
            model: Math.max(0, root.amplitudeCount)
            delegate: Rectangle {
                required property int index
                readonly property real rest: root.amplitudeWidth
                readonly property real full: root.amplitudeHeight * root.level(index, root.phase)
                width: root.amplitudeWidth
                height: rest + (Math.max(rest, full) - rest) * root.energy
                radius: width / 2
                color: root.color
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            }
        }
    }
}
