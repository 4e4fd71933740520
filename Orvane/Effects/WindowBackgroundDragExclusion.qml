import QtQuick

// Placed behind a view's content, covering exactly its frame: a press there does
// not start a window drag by the background. Outside the frame the window still drags.
//   Card { WindowBackgroundDragExclusion { anchors.fill: parent; z: -1 } ... }
MouseArea {
    acceptedButtons: Qt.LeftButton
    preventStealing: true
    onPressed: (mouse) => { mouse.accepted = true }
}
