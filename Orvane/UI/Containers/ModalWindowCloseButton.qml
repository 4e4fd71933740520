import QtQuick
import QtQuick.Templates as T
import Orvane

// The close button of a modal window: a small round button with a cross that
// shows while the pointer is over it.
T.AbstractButton {
    id: control
    property real size: 14
    implicitWidth: size
    implicitHeight: size
    hoverEnabled: true
    background: Rectangle {
        radius: width / 2
        color: "#ff5f57"
        border.width: 0.5
        border.color: Qt.rgba(0, 0, 0, 0.2)
    }
    contentItem: SymbolImage {
        name: "xmark"
        weight: "bold"
        pointSize: control.size * 0.55
        color: Qt.rgba(0, 0, 0, 0.6)
        visible: control.hovered || control.pressed
    }
}
