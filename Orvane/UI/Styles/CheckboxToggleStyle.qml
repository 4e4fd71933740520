import QtQuick
import Orvane

// A checkbox: a rounded square that fills with `color` and shows a checkmark
// while on and its window is key, then the label on one line. The whole row,
// gap included, toggles `isOn` on a click; the owner keeps the value (`toggled`
// reports each change).
//   CheckboxToggleStyle { text: "Work"; color: "#34c759"; isOn: entry.shown; onToggled: entry.shown = isOn }
Item {
    id: root
    property bool isOn: false
    property string text
    property color color: ColorPalette.accent
    property var size            // explicit edge; undefined: by control size
    property var cornerRadius    // counts only with `size`
    property real luminanceThreshold: 0.7
    property var checkmarkColor
    property var uncheckedColor
    property font labelFont
    property bool usesGradientFill: false
    property int controlSize: StyleRules.Regular
    property bool windowIsKey: Window.active
    readonly property bool checkboxIsPressed: area.pressed
    readonly property var metrics: StyleRules.checkboxMetrics(controlSize, size, cornerRadius)
    readonly property bool isActive: isOn && windowIsKey
    signal toggled()

    implicitWidth: mark.implicitWidth + row.spacing + label.implicitWidth
    implicitHeight: Math.max(mark.implicitHeight, label.implicitHeight)
    opacity: enabled ? 1 : 0.5

    ItemShadow {
        target: row
        radius: 0.3
        offsetY: 0.3
        shadowColor: Qt.rgba(0, 0, 0, 0.2)
    }
    Row {
        id: row
        spacing: root.metrics.labelSpacing
        CheckboxMark {
            id: mark
            anchors.verticalCenter: parent.verticalCenter
            isPressed: root.checkboxIsPressed
            isOn: root.isOn
            isActive: root.isActive
            color: root.color
            uncheckedColor: root.uncheckedColor
            checkmarkColor: root.checkmarkColor
            luminanceThreshold: root.luminanceThreshold
            metrics: root.metrics
            usesGradientFill: root.usesGradientFill
        }
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, Math.max(0, root.width - mark.width - row.spacing))
            text: root.text
            textFormat: Text.PlainText
            font: root.labelFont
            color: ColorPalette.primary
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: root.enabled
        onClicked: {
            root.isOn = !root.isOn
            root.toggled()
        }
    }
}
