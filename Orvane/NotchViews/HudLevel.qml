import QtQuick
import Orvane

// Trailing side of the volume and brightness HUDs: the level bar in the chosen
// style and, when asked, the level as a whole number.
Item {
    id: level

    property bool uses: true
    property bool isVolume: true
    property real level: 0
    property string progressStyle: "white"
    property bool showsPercentage: false

    readonly property real padding: HudMetrics.trailingPadding(uses)
    readonly property real spacing: HudMetrics.trailingSpacing(uses)

    implicitWidth: HudMetrics.trailingWidth() + padding
    implicitHeight: height

    property real percentageReveal: 1
    ModelAnimation on percentageReveal { to: level.showsPercentage ? 1 : 0; animation: Motion.spring(0.2, 1.0) }

    // A change of style blends the bar's colours and glow with the same spring
    // instead of swapping them.
    readonly property var targetFill: HudMetrics.fillColors(level.progressStyle, level.isVolume, level.level)
    property color fillStart: "white"
    ModelAnimation on fillStart { to: level.targetFill[0]; animation: Motion.spring(0.2, 1.0) }
    property color fillEnd: "white"
    ModelAnimation on fillEnd { to: level.targetFill[level.targetFill.length - 1]; animation: Motion.spring(0.2, 1.0) }
    property color trackColor: Qt.rgba(0.5, 0.5, 0.5, 0.4)
    ModelAnimation on trackColor {
        to: HudMetrics.emptyColor(level.progressStyle, level.isVolume, level.level)
        animation: Motion.spring(0.2, 1.0)
    }
    property real glowStrength: 0
    ModelAnimation on glowStrength { to: HudMetrics.hasGlow(level.progressStyle) ? 1 : 0; animation: Motion.spring(0.2, 1.0) }

    HudProgressBar {
        id: bar
        objectName: "levelBar"
        anchors.verticalCenter: parent.verticalCenter
        width: HudMetrics.trailingWidth() - (percentage.implicitWidth + level.spacing) * level.percentageReveal
        height: HudMetrics.barHeight()
        value: level.level
        fillColors: [level.fillStart, level.fillEnd]
        emptyColor: level.trackColor
        glowStrength: level.glowStrength
        progressiveGlow: HudMetrics.progressiveGlow(level.isVolume)
        motion: Motion.spring(0.25, 1.0)
    }

    // Rolling digits that never count down, with their own spring.
    NumericText {
        id: percentage
        objectName: "percentage"
        visible: level.percentageReveal > 0.001
        opacity: level.percentageReveal
        anchors.verticalCenter: parent.verticalCenter
        // The text ends at the stack's trailing edge.
        x: HudMetrics.trailingWidth() - implicitWidth
        text: HudMetrics.percentageText(level.level)
        countsDown: false
        color: "white"
        font.pixelSize: HudMetrics.labelFontSize()
        font.weight: Font.DemiBold
        font.letterSpacing: HudMetrics.labelKerning()
        animation: Motion.spring(0.5, 1.0)
    }
}
