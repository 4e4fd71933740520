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

    // A change of style blends the bar's colours with the bar's own spring
    // instead of swapping them.
    readonly property var targetFill: HudMetrics.fillColors(level.progressStyle, level.isVolume, level.level)
    readonly property alias fillStart: bar.shownFirst
    readonly property alias fillEnd: bar.shownSecond

    ProgressSlider {
        id: bar
        objectName: "levelBar"
        anchors.verticalCenter: parent.verticalCenter
        width: HudMetrics.trailingWidth() - (percentage.implicitWidth + level.spacing) * level.percentageReveal
        height: HudMetrics.barHeight()
        barHeight: HudMetrics.barHeight()
        value: level.level
        fillColors: [level.targetFill[0], level.targetFill[level.targetFill.length - 1]]
        emptyColor: HudMetrics.emptyColor(level.progressStyle, level.isVolume, level.level)
        hasGlow: HudMetrics.hasGlow(level.progressStyle)
        progressiveGlow: HudMetrics.progressiveGlow(level.isVolume)
        animation: Motion.spring(0.25, 1.0)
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
