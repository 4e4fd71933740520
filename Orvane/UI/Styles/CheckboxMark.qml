import QtQuick
import Orvane

// The square of a checkbox: the fill (the colour when active, else the unchecked
// colour or the secondary colour, stronger while pressed), the gradient look's
// brightness and sheen, the press brightness of a checked box and the checkmark.
Item {
    id: mark
    property bool isDark: ColorPalette.dark
    property bool isPressed: false
    property bool isOn: false
    property bool isActive: false
    property color color: ColorPalette.accent
    property var uncheckedColor
    property var checkmarkColor
    property real luminanceThreshold: 0.7
    property var metrics: StyleRules.checkboxMetrics(StyleRules.Regular, undefined, undefined)
    property bool usesGradientFill: false

    readonly property bool hasUncheckedColor: uncheckedColor !== undefined && uncheckedColor !== null
    readonly property real pressBrightness: StyleRules.checkboxPressBrightness(isPressed, isOn, isDark)
    readonly property real fillBrightness: StyleRules.checkboxFillBrightness(isActive, usesGradientFill, color, luminanceThreshold)
    readonly property color baseFill: isActive ? color
        : hasUncheckedColor ? uncheckedColor
        : Qt.rgba(ColorPalette.secondary.r, ColorPalette.secondary.g, ColorPalette.secondary.b,
                  ColorPalette.secondary.a * (isPressed ? 0.325 : 0.2))
    readonly property color fillColor: ColorPalette.brightened(baseFill, fillBrightness + pressBrightness)
    readonly property color sheenColor: ColorPalette.brightened(color, pressBrightness)
    readonly property color markColor: !isActive ? ColorPalette.primary
        : (checkmarkColor !== undefined && checkmarkColor !== null) ? checkmarkColor
        : ColorPalette.colors[StyleRules.checkmarkColorName(color, luminanceThreshold)]

    implicitWidth: metrics.size
    implicitHeight: metrics.size

    RoundedShape {
        objectName: "fill"
        anchors.fill: parent
        radius: mark.metrics.cornerRadius
        fillColor: mark.fillColor
    }
    RoundedShape {
        objectName: "sheen"
        anchors.fill: parent
        visible: mark.usesGradientFill
        radius: mark.metrics.cornerRadius
        gradient: true
        topColor: Qt.rgba(mark.sheenColor.r, mark.sheenColor.g, mark.sheenColor.b, mark.isActive && mark.isDark ? 1 : 0)
        bottomColor: "transparent"
    }
    SymbolImage {
        objectName: "checkmark"
        anchors.centerIn: parent
        visible: mark.isOn
        name: "checkmark"
        weight: "heavy"
        pointSize: mark.metrics.checkmarkSize
        color: mark.markColor
        opacity: mark.isActive ? 0.9 : 1.0
    }
}
