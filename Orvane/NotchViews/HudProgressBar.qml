import QtQuick
import Qt5Compat.GraphicalEffects
import Orvane

// A display-only capsule bar: the track in `emptyColor`, the filled fraction in
// one colour or a gradient from leading to trailing, and a glow of the given strength
// (0 for none).
Item {
    id: bar

    property real value: 0
    property real lower: 0
    property real upper: 1
    property var fillColors: ["white"]
    property color emptyColor: Qt.rgba(0.5, 0.5, 0.5, 0.4)
    property real glowStrength: 0
    property bool progressiveGlow: false
    property var motion: Motion.spring(0.25, 1.0)

    property real fraction: 0
    ModelAnimation on fraction { to: HudMetrics.fillFraction(bar.value, bar.lower, bar.upper); animation: bar.motion }

    readonly property real fillWidth: Math.max(0, Math.min(1, fraction)) * width

    Rectangle {
        objectName: "track"
        anchors.fill: parent
        radius: height / 2
        color: bar.emptyColor
    }

    Item {
        id: fill
        objectName: "fill"
        width: bar.fillWidth
        height: bar.height
        clip: true

        Rectangle {
            width: Math.max(bar.fillWidth, bar.height)
            height: bar.height
            radius: height / 2
            color: bar.fillColors.length > 0 ? bar.fillColors[0] : "white"
            gradient: bar.fillColors.length > 1 ? fillGradient : null
        }
        Gradient {
            id: fillGradient
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: bar.fillColors.length > 1 ? bar.fillColors[0] : "white" }
            GradientStop { position: 1; color: bar.fillColors.length > 1 ? bar.fillColors[bar.fillColors.length - 1] : "white" }
        }
    }

    // The glow reads the fill over the whole bar, so its textures keep one size
    // while the fill's width follows the value.
    ShaderEffectSource {
        id: fillTexture
        sourceItem: fill
        sourceRect: Qt.rect(0, 0, bar.width, bar.height)
        width: bar.width
        height: bar.height
        visible: false
        live: glow.visible
    }

    FastBlur {
        id: glow
        objectName: "glow"
        visible: bar.glowStrength > 0.001
        source: fillTexture
        width: bar.width
        height: bar.height
        radius: 10
        transparentBorder: true
        opacity: bar.glowStrength * HudMetrics.glowOpacity(bar.fraction, bar.progressiveGlow)
    }
}
