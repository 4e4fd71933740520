import QtQuick
import Orvane

// A borderless one-line text field with a placeholder: 4 points of padding on
// each side, at least 40 high, the last 5 % of its width fading out, and
// `submitted` on Return. The owner keeps the text (`edited` carries each change).
// While shown it keeps one application key monitor, which swallows Ctrl+W in a
// window flagged as a document window and lets every other key through as it is.
//   PlainTextField { text: owner.name; placeHolder: "Name"; onEdited: t => owner.name = t; onSubmitted: owner.save() }
Item {
    id: root

    readonly property real elementMinHeight: 40
    readonly property real horizontalPadding: 4
    property string placeHolder
    property string text
    readonly property alias input: input
    readonly property alias keyMonitor: keyMonitor

    signal edited(string text)
    signal submitted()

    implicitWidth: 200
    implicitHeight: Math.max(elementMinHeight, input.implicitHeight)

    KeyMonitor {
        id: keyMonitor
        documentWindowKeys: true
    }
    // Installed while the field is on screen; at most one.
    onVisibleChanged: visible ? keyMonitor.install() : keyMonitor.remove()
    Component.onCompleted: if (visible) keyMonitor.install()
    Component.onDestruction: keyMonitor.remove()

    Item {
        id: field
        anchors.fill: parent
        layer.enabled: true
        layer.effect: AlphaMaskEffect {
            maskSource: Rectangle {
                width: field.width
                height: field.height
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: "black" }
                    GradientStop { position: 0.95; color: "black" }
                    GradientStop { position: 1.0; color: "transparent" }
                }
            }
        }
        TextInput {
            id: input
            objectName: "input"
            x: root.horizontalPadding
            width: parent.width - 2 * root.horizontalPadding
            anchors.verticalCenter: parent.verticalCenter
            clip: true
            // Unfocused, a long text shows its start and fades at the end.
            autoScroll: activeFocus
            text: root.text
            color: ColorPalette.primary
            selectByMouse: true
            onTextEdited: {
                root.edited(text)
                text = Qt.binding(() => root.text)
            }
            onAccepted: root.submitted()
            Text {
                objectName: "placeholder"
                anchors.verticalCenter: parent.verticalCenter
                visible: input.text.length === 0
                text: root.placeHolder
                textFormat: Text.PlainText
                color: ColorPalette.tertiary
                font: input.font
            }
        }
    }
}
