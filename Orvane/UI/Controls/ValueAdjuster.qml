import QtQuick
import QtQuick.Templates as T
import Orvane

// A labelled numeric row: title (and an information button), a slider over
// lower...upper by `step`, and a capsule with the value text. A click on the
// capsule opens a text box where a number can be typed (read in the user's
// locale) or stepped with Up and Down; typed and stepped values are rounded to
// the step and held at the bounds the owner asks for (`lowerClamp`,
// `upperClamp`), slider values always lie inside the range. The owner keeps the
// value: it stores each `edited` value. Every change of the value ticks the
// trackpad when haptics are on (not on first appearance).
//   ValueAdjuster { title: "Width"; value: Settings.notchWidth; lower: -20; upper: 20; decimalPlaces: 0
//                   lowerClamp: true; upperClamp: true; onEdited: v => Settings.notchWidth = v }
Item {
    id: root

    enum ControlSize { Regular, Compact }

    readonly property real horizontalPadding: 8
    property string title
    property Component info                 // an InfoView, or null
    property real value: 0
    property real lower: 0
    property real upper: 1
    property var suffix                     // a string, or undefined for none
    property real step: 1
    property bool lowerClamp: false
    property bool upperClamp: false
    property int controlSize: ValueAdjuster.ControlSize.Regular
    property int decimalPlaces: 0
    property bool isShowingTextBox: false
    readonly property alias slider: slider
    readonly property alias capsule: capsule
    readonly property alias textBox: textBox
    readonly property alias keyMonitor: keyMonitor
    readonly property string valueText: ControlRules.valueText(value, decimalPlaces)

    signal edited(real value)
    signal editingChanged(bool editing)

    implicitWidth: 360
    implicitHeight: controlSize === ValueAdjuster.ControlSize.Regular ? 70 : 34
    height: implicitHeight

    // Opens the text box with the value in the user's locale, focused.
    function openTextBox() {
        textBox.text = ControlRules.boxText(root.value)
        isShowingTextBox = true
        textBox.forceActiveFocus()
        textBox.selectAll()
    }
    function commitTyped() {
        const typed = ControlRules.typedValue(textBox.text, root.lower, root.upper, root.step, root.lowerClamp, root.upperClamp)
        if (typed !== undefined) root.edited(typed)
    }

    // The arrow keys are served exactly while the box is open and focused.
    readonly property bool servesArrows: isShowingTextBox && textBox.activeFocus
    onServesArrowsChanged: servesArrows ? keyMonitor.install() : keyMonitor.remove()
    KeyMonitor {
        id: keyMonitor
        swallowedKeys: [Qt.Key_Up, Qt.Key_Down]
        onKeyPressed: key => {
            root.edited(ControlRules.arrowStepped(root.value, root.step, key === Qt.Key_Up, root.lower, root.upper,
                                                  root.lowerClamp, root.upperClamp))
            textBox.text = ControlRules.boxText(root.value)
        }
    }
    onVisibleChanged: if (!visible) keyMonitor.remove()

    // One tick per change of the value, whoever made it; none when it first shows.
    property bool appeared: false
    Component.onCompleted: appeared = true
    onValueChanged: if (appeared && Settings.enableHaptics) HapticFeedback.perform(HapticFeedback.Pattern.levelChange, false)

    Component {
        id: titleGroup
        Row {
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.title
                textFormat: Text.PlainText
                color: ColorPalette.primary
            }
            Loader {
                anchors.verticalCenter: parent.verticalCenter
                active: root.info !== null
                sourceComponent: root.info
            }
        }
    }

    ControlSlider {
        id: slider
        objectName: "slider"
        from: root.lower
        to: root.upper
        stepSize: root.step
        snapMode: T.Slider.SnapAlways
        value: root.value
        onMoved: {
            root.edited(value)
            // Show the owner's value again, whatever it did with the write.
            value = Qt.binding(() => root.value)
            root.isShowingTextBox = false
        }
        onPressedChanged: root.editingChanged(pressed)
    }

    Item {
        id: capsule
        objectName: "capsule"
        readonly property real innerWidth: Math.min(150, capsuleRow.implicitWidth)
        implicitWidth: innerWidth + 16
        implicitHeight: capsuleRow.implicitHeight + 8
        width: implicitWidth
        height: implicitHeight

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
            opacity: root.isShowingTextBox ? 1 : 0.5
        }
        Row {
            id: capsuleRow
            x: 8
            y: 4
            width: capsule.innerWidth
            clip: true
            spacing: 8
            Text {
                id: valueButton
                objectName: "valueText"
                visible: !root.isShowingTextBox
                width: Math.min(implicitWidth, 150 - (suffixText.visible ? suffixText.implicitWidth + 2 : 0))
                text: root.valueText
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignRight
                font.family: "monospace"
                color: ColorPalette.primary
                elide: Text.ElideRight
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.openTextBox()
                }
            }
            TextInput {
                id: textBox
                objectName: "textBox"
                visible: root.isShowingTextBox
                width: Math.max(24, Math.min(contentWidth + 2, 150 - (suffixText.visible ? suffixText.implicitWidth + 2 : 0)))
                horizontalAlignment: TextInput.AlignRight
                font.family: "monospace"
                color: ColorPalette.primary
                selectByMouse: true
                onAccepted: {
                    root.commitTyped()
                    root.isShowingTextBox = false
                }
                onActiveFocusChanged: if (!activeFocus && root.isShowingTextBox) root.commitTyped()
            }
            Text {
                id: suffixText
                visible: root.suffix !== undefined && root.suffix !== null
                text: visible ? String(root.suffix) : ""
                textFormat: Text.PlainText
                font.family: "monospace"
                color: ColorPalette.primary
                leftPadding: -6 + 8 - 2
            }
        }
    }

    // Regular: title and capsule on top, the slider below. Compact: one line,
    // the slider and the capsule in a group exactly 270 wide.
    Item {
        anchors.fill: parent
        anchors.leftMargin: root.horizontalPadding
        anchors.rightMargin: root.horizontalPadding
        Loader {
            id: titleLoader
            anchors.left: parent.left
            y: root.controlSize === ValueAdjuster.ControlSize.Regular ? 6 : (parent.height - height) / 2
            sourceComponent: titleGroup
        }
        Item {
            id: compactGroup
            objectName: "compactGroup"
            visible: root.controlSize === ValueAdjuster.ControlSize.Compact
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 270
            height: parent.height
        }
        states: [
            State {
                when: root.controlSize === ValueAdjuster.ControlSize.Regular
                ParentChange { target: capsule; parent: root }
                PropertyChanges { target: capsule; x: root.width - root.horizontalPadding - capsule.width; y: 6 }
                PropertyChanges { target: slider; x: root.horizontalPadding; y: 6 + capsule.height + 8
                                  width: root.width - 2 * root.horizontalPadding }
            },
            State {
                when: root.controlSize === ValueAdjuster.ControlSize.Compact
                ParentChange { target: capsule; parent: compactGroup }
                ParentChange { target: slider; parent: compactGroup }
                PropertyChanges { target: capsule; x: 270 - capsule.width; y: (compactGroup.height - capsule.height) / 2 }
                PropertyChanges { target: slider; x: 0; y: (compactGroup.height - slider.height) / 2
                                  width: 270 - capsule.width - 12 }
            }
        ]
    }
}
