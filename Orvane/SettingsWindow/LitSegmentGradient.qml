import QtQuick
import Orvane

// The tinted gradient the settings pickers draw behind a segment's picture:
// its colours brightened by 0.2 and saturated by 1.2, and added onto what lies
// beneath (plus-lighter), so the tint lights the segment instead of veiling it.
//   LitSegmentGradient { anchors.fill: parent; radius: 7.5; firstColor: rose15; lastColor: rose075 }
BlendModeItem {
    id: root
    property real radius: 0
    property color firstColor: "transparent"
    property color lastColor: "transparent"
    property bool horizontal: false

    function lifted(c) { return ColorPalette.saturated(ColorPalette.brightened(c, 0.2), 1.2) }

    blendMode: "plusLighter"
    Rectangle {
        objectName: "litGradient"
        anchors.fill: parent
        radius: root.radius
        gradient: Gradient {
            orientation: root.horizontal ? Gradient.Horizontal : Gradient.Vertical
            GradientStop { position: 0; color: root.lifted(root.firstColor) }
            GradientStop { position: 1; color: root.lifted(root.lastColor) }
        }
    }
}
