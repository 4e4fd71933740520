import QtQuick
import QtQuick.Particles

// The slow field of glowing dots of the About, update and introduction
// windows: born at the centre, drifting out over half a turn, slowing,
// shrinking to half and fading in and out. One emitter per view, which runs
// on while the view is hidden by opacity.
//   AmbianceParticles { width: 480; height: 480; birthRate: 10; lifespan: 4 }
Item {
    id: root
    property real birthRate: 8.5       // particles per second
    property real lifespan: 3.5        // seconds
    readonly property real dotSize: 3.5
    readonly property alias emitter: emitter
    readonly property alias system: system

    ParticleSystem {
        id: system
        anchors.fill: parent
    }
    // A fading glow per dot: transparent at birth and death, opaque at the
    // third of four ramp stops (so in at two thirds of the life, out after it).
    ImageParticle {
        system: system
        groups: ["circle"]
        // A white dot in its fuchsia glow (the bright fuchsia of the palette).
        source: "qrc:/Orvane/Resources/images/AmbianceDot.svg"
        opacity: 0.75
        entryEffect: ImageParticle.None
        opacityTable: "qrc:/Orvane/Resources/images/AmbianceRamp.png"
    }
    Emitter {
        id: emitter
        system: system
        group: "circle"
        x: parent.width / 2
        y: parent.height / 2
        width: 1
        height: 1
        emitRate: root.birthRate
        lifeSpan: root.lifespan * 1000
        lifeSpanVariation: 0
        // Size 1 of the dot with variation 1, ending at half of it.
        // The picture holds the dot at a quarter of its width, with room for the glow.
        size: root.dotSize * 4
        sizeVariation: root.dotSize * 4
        endSize: root.dotSize * 2
        // Outwards over half a turn at a slow, slightly varied speed.
        velocity: AngleDirection {
            angle: 0
            angleVariation: 90
            magnitude: 0.15 * Math.min(root.width, root.height) / 2
            magnitudeVariation: 0.05 * Math.min(root.width, root.height) / 2
        }
    }
    // Damping: the dots slow down as they drift.
    Friction {
        system: system
        factor: 0.5
    }
}
