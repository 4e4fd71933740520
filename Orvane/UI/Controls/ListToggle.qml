import QtQuick
import QtQuick.Templates as T
import Orvane

// A settings row with a switch: the title (and a leading accessory) on the
// left, a trailing accessory and the switch on the right. The owner keeps the
// value: `edited` carries each flip, and the switch shows `value` again after
// every edit, so a write the owner drops shows the stored value. A disabled row's
// switch takes no input; a click on its group emits `disabledTapped`.
//   ListToggle { title: qsTrId("settings.general.haptics"); value: Settings.enableHaptics
//                onEdited: v => Settings.enableHaptics = v }
Item {
    id: root

    enum ViewAlignment { Leading, Trailing }

    readonly property real horizontalPadding: 8
    property string title
    property Component accessory
    property int alignment: ListToggle.ViewAlignment.Trailing
    property real minHeight: 34
    property int size: StyleRules.Small
    property bool disabled: false
    property var tint          // undefined: the default colours
    property bool value: false
    readonly property alias toggle: toggle
    readonly property alias switchGroup: switchGroup

    signal edited(bool value)
    signal disabledTapped()

    implicitWidth: naturalTitle.implicitWidth + (leadingAccessory.item ? leadingAccessory.width : 0)
                   + switchGroup.implicitWidth + 2 * horizontalPadding + 8
    implicitHeight: Math.max(minHeight, titleGroup.implicitHeight, switchGroup.implicitHeight)

    // The title's width unwrapped: a wrapping text's own implicit width follows the
    // width it is given, so the title cannot be sized from it.
    Text {
        id: naturalTitle
        visible: false
        text: titleText.text
        textFormat: Text.PlainText
        font: titleText.font
    }

    Row {
        id: titleGroup
        objectName: "titleGroup"
        x: root.horizontalPadding
        anchors.verticalCenter: parent.verticalCenter
        Text {
            id: titleText
            objectName: "title"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(naturalTitle.implicitWidth,
                            Math.max(0, root.width - switchGroup.width - 2 * root.horizontalPadding - 8
                                        - (leadingAccessory.item ? leadingAccessory.width : 0)))
            text: root.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: ColorPalette.primary
        }
        Loader {
            id: leadingAccessory
            anchors.verticalCenter: parent.verticalCenter
            active: root.accessory !== null && root.alignment === ListToggle.ViewAlignment.Leading
            sourceComponent: root.accessory
        }
    }

    Item {
        id: switchGroup
        objectName: "switchGroup"
        anchors.right: parent.right
        anchors.rightMargin: root.horizontalPadding
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: switchRow.implicitWidth
        implicitHeight: switchRow.implicitHeight
        width: implicitWidth
        height: implicitHeight

        // Behind the switch: with the switch disabled, its clicks land here.
        MouseArea {
            anchors.fill: parent
            onClicked: if (root.disabled) root.disabledTapped()
        }
        Row {
            id: switchRow
            Loader {
                anchors.verticalCenter: parent.verticalCenter
                active: root.accessory !== null && root.alignment === ListToggle.ViewAlignment.Trailing
                sourceComponent: root.accessory
            }
            T.Switch {
                id: toggle
                objectName: "switch"
                anchors.verticalCenter: parent.verticalCenter
                readonly property real trackWidth: root.size === StyleRules.Small ? 26 : 32
                readonly property real trackHeight: root.size === StyleRules.Small ? 15 : 18
                implicitWidth: trackWidth
                implicitHeight: trackHeight
                enabled: !root.disabled
                checked: root.value
                onToggled: {
                    const edited = checked
                    root.edited(edited)
                    // Show the owner's value again, whatever it did with the edit.
                    checked = Qt.binding(() => root.value)
                }
                indicator: Rectangle {
                    implicitWidth: toggle.trackWidth
                    implicitHeight: toggle.trackHeight
                    radius: height / 2
                    opacity: toggle.enabled ? 1 : 0.5
                    property real onness: toggle.checked ? 1 : 0
                    ModelAnimation on onness { to: toggle.checked ? 1 : 0; animation: Motion.spring(0.2, 1.0) }
                    readonly property color onColor: root.tint !== undefined && root.tint !== null ? root.tint : ColorPalette.accent
                    color: Qt.rgba(ColorPalette.quaternary.r + (onColor.r - ColorPalette.quaternary.r) * onness,
                                   ColorPalette.quaternary.g + (onColor.g - ColorPalette.quaternary.g) * onness,
                                   ColorPalette.quaternary.b + (onColor.b - ColorPalette.quaternary.b) * onness,
                                   ColorPalette.quaternary.a + (onColor.a - ColorPalette.quaternary.a) * onness)
                    Rectangle {
                        objectName: "knob"
                        readonly property real inset: 1.5
                        width: parent.height - 2 * inset
                        height: width
                        radius: width / 2
                        y: inset
                        x: inset + (parent.width - width - 2 * inset) * parent.onness
                        color: "white"
                        border.width: 0.5
                        border.color: Qt.rgba(0, 0, 0, 0.12)
                    }
                }
            }
        }
    }
}
