import QtQuick
import QtQuick.Shapes
import Orvane

// The speaker with its two waves and the mute slash. The waves follow the volume
// and the slash the mute flag, independently: a muted speaker at 0.8 shows both
// waves under the slash. It animates with whatever moves the volume.
Item {
    id: glyph

    property real pointSize: 13.5
    property real volume: 0
    property bool muted: false

    readonly property real u: pointSize / 13.5
    width: pointSize
    height: pointSize

    // speaker.fill: the box and its cone.
    Shape {
        objectName: "speakerBody"
        anchors.fill: parent
        ShapePath {
            fillColor: "white"
            strokeColor: "transparent"
            startX: 1.0 * glyph.u; startY: 4.6 * glyph.u
            PathLine { x: 3.6 * glyph.u; y: 4.6 * glyph.u }
            PathLine { x: 7.4 * glyph.u; y: 1.4 * glyph.u }
            PathLine { x: 7.4 * glyph.u; y: 12.1 * glyph.u }
            PathLine { x: 3.6 * glyph.u; y: 8.9 * glyph.u }
            PathLine { x: 1.0 * glyph.u; y: 8.9 * glyph.u }
            PathLine { x: 1.0 * glyph.u; y: 4.6 * glyph.u }
        }
    }

    // speaker.wave.1.fill and speaker.wave.2.fill: only their waves show, moved
    // right by 1.5 and 3 pt, half height and transparent while hidden.
    SpeakerWave { objectName: "wave1"; wave: 1; glyph: glyph }
    SpeakerWave { objectName: "wave2"; wave: 2; glyph: glyph }

    // The mute slash: a dark capsule with a light one on it, growing from its
    // leading end, turned 45 degrees, 1 pt left.
    Item {
        id: slash
        objectName: "muteSlash"
        width: 18.5
        height: 2.4
        anchors.centerIn: parent
        anchors.horizontalCenterOffset: -1
        opacity: HudMetrics.muteSlashOpacity(glyph.muted)
        rotation: 45

        Item {
            objectName: "muteSlashBar"
            anchors.fill: parent
            transform: Scale { origin.y: slash.height / 2; xScale: HudMetrics.muteSlashScaleX(glyph.muted) }

            MuteSlash { anchors.centerIn: parent }
        }
    }
}
