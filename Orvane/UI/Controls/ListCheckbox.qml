import QtQuick
import Orvane

// A settings row with a checkbox: the box and its title (and a leading
// accessory) on the left, a trailing accessory at the right end. A click on the
// box or its title emits `edited`; the empty space of the row does nothing. The
// box shows `value` again after each edit.
//   ListCheckbox { title: "Work"; tint: "#34c759"; value: entry.shown; onEdited: v => entry.shown = v }
Item {
    id: root

    enum ViewAlignment { Leading, Trailing }

    readonly property real horizontalPadding: 8
    property string title
    property Component accessory
    property int alignment: ListCheckbox.ViewAlignment.Trailing
    property real minHeight: 34
    property int size: StyleRules.Regular
    property bool disabled: false
    property color tint: ColorPalette.accent
    property var checkmarkColor
    property var uncheckedColor
    property font labelFont
    // A lit box, as the calendar list draws it; plain otherwise.
    property bool usesGradientFill: false
    property bool value: false
    readonly property alias checkbox: checkbox

    signal edited(bool value)

    implicitWidth: leadingGroup.implicitWidth + trailingGroup.implicitWidth + 2 * horizontalPadding + 8
    implicitHeight: Math.max(minHeight, leadingGroup.implicitHeight, trailingGroup.implicitHeight)

    Row {
        id: leadingGroup
        x: root.horizontalPadding
        anchors.verticalCenter: parent.verticalCenter
        CheckboxToggleStyle {
            id: checkbox
            objectName: "checkbox"
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            isOn: root.value
            color: root.tint
            checkmarkColor: root.checkmarkColor
            uncheckedColor: root.uncheckedColor
            labelFont: root.labelFont
            luminanceThreshold: 0.7
            usesGradientFill: root.usesGradientFill
            controlSize: root.size
            enabled: !root.disabled
            onToggled: {
                root.edited(isOn)
                isOn = Qt.binding(() => root.value)
            }
        }
        Loader {
            anchors.verticalCenter: parent.verticalCenter
            active: root.accessory !== null && root.alignment === ListCheckbox.ViewAlignment.Leading
            sourceComponent: root.accessory
        }
    }
    Row {
        id: trailingGroup
        anchors.right: parent.right
        anchors.rightMargin: root.horizontalPadding
        anchors.verticalCenter: parent.verticalCenter
        Loader {
            anchors.verticalCenter: parent.verticalCenter
            active: root.accessory !== null && root.alignment === ListCheckbox.ViewAlignment.Trailing
            sourceComponent: root.accessory
        }
    }
}
