import QtQuick
import QtQuick.Templates as T
import Orvane

// A row that picks one of an ordered list of options with a discrete slider:
// the title, the current option's label in a pill, and a slider with one stop
// per option. Moving the slider emits `edited` with the option; every change of
// the selection ticks the trackpad when haptics are on. Without options there is
// no slider and nothing is ever written.
//   SliderPicker { title: "Speed"; options: ["slow", "fast"]; selection: owner.speed
//                  label: v => v; onEdited: v => owner.speed = v }
Item {
    id: root

    readonly property real horizontalPadding: 8
    property string title
    property var options: []
    property var selection
    property var label: v => String(v)
    readonly property alias slider: slider
    readonly property string pillText: selection === undefined ? "" : String(label(selection))

    signal edited(var value)

    implicitWidth: 320
    implicitHeight: 70
    height: 70

    property bool appeared: false
    Component.onCompleted: appeared = true
    onSelectionChanged: if (appeared && Settings.enableHaptics) HapticFeedback.perform(HapticFeedback.Pattern.levelChange, false)

    Item {
        anchors.fill: parent
        anchors.leftMargin: root.horizontalPadding
        anchors.rightMargin: root.horizontalPadding

        Text {
            y: 8
            text: root.title
            textFormat: Text.PlainText
            color: ColorPalette.primary
        }
        Item {
            id: pill
            objectName: "pill"
            anchors.right: parent.right
            y: 4
            width: pillLabel.implicitWidth + 16
            height: pillLabel.implicitHeight + 8
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: "transparent"
                border.width: 1
                border.color: ColorPalette.quaternary
            }
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: ColorPalette.quinary
                opacity: 0.5
            }
            NumericText {
                id: pillLabel
                objectName: "pillText"
                x: 8
                y: 4
                text: root.pillText
                countsDown: false
                color: ColorPalette.primary
                font.family: "monospace"
                animation: Motion.spring(0.2, 1.0)
            }
        }
        ControlSlider {
            id: slider
            objectName: "slider"
            visible: root.options.length > 0
            enabled: root.options.length > 0
            anchors.left: parent.left
            anchors.right: parent.right
            y: pill.y + pill.height + 8
            from: 0
            to: Math.max(0, root.options.length - 1)
            stepSize: 1
            snapMode: T.Slider.SnapAlways
            value: ControlRules.sliderPosition(root.options, root.selection)
            onMoved: {
                const index = ControlRules.optionIndex(value, root.options.length)
                if (index >= 0) root.edited(root.options[index])
                value = Qt.binding(() => ControlRules.sliderPosition(root.options, root.selection))
            }
        }
    }
}
