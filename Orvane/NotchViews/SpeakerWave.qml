import QtQuick
import QtQuick.Shapes
import Orvane

// One wave of the speaker glyph (1 inner, 2 outer), drawn like the wave of its
// symbol: moved right by 1.5 or 3 pt, at half height and transparent while hidden,
// scaled about its trailing edge.
Shape {
    id: shape

    property int wave: 1
    property Item glyph

    readonly property real u: glyph ? glyph.u : 1
    readonly property real volume: glyph ? glyph.volume : 0
    readonly property real radius: (wave === 1 ? 2.6 : 5.2) * u
    readonly property real centreX: 8.2 * u - x

    width: glyph ? glyph.width : 0
    height: glyph ? glyph.height : 0
    x: HudMetrics.waveOffsetX(wave)
    opacity: HudMetrics.waveOpacity(volume, wave)
    transform: Scale {
        origin.x: shape.centreX + shape.radius
        origin.y: shape.height / 2
        yScale: HudMetrics.waveScaleY(shape.volume, shape.wave)
    }

    ShapePath {
        fillColor: "transparent"
        strokeColor: "white"
        strokeWidth: 1.45 * shape.u
        capStyle: ShapePath.RoundCap
        PathAngleArc {
            centerX: shape.centreX
            centerY: shape.height / 2
            radiusX: shape.radius
            radiusY: shape.radius
            startAngle: -45
            sweepAngle: 90
        }
    }
}
