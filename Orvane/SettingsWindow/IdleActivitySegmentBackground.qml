import QtQuick
import Orvane

// The gradient behind an available idle activity segment: rose fading down for
// now playing, rose into stone for the calendar (top to bottom) and the duo
// (leading to trailing). None and unavailable activities get none.
Item {
    id: root
    property var context
    readonly property var element: context ? context.element : null
    readonly property string activity: element ? element.value : ""
    readonly property bool shown: element !== null && element.isEnabled !== false && activity !== "none"
    readonly property color rose: ColorPalette.color("OrvaneRoseColor")
    readonly property color stone: ColorPalette.color("OrvaneStoneBrighterColor")
    function at(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    LitSegmentGradient {
        objectName: "activityGradient"
        visible: root.shown
        anchors.fill: parent
        radius: root.context ? root.context.cornerRadius - 0.5 : 0
        horizontal: root.activity === "duo"
        firstColor: root.at(root.rose, 0.15)
        lastColor: root.activity === "nowPlaying" ? root.at(root.rose, 0.075)
                                                  : root.at(root.stone, ColorPalette.dark ? 0.075 : 0.01)
    }
}
