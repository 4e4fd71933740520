import QtQuick
import QtQuick.Window

// Lets a window be moved by dragging its background: put it behind the content.
// Views that must not move the window cover themselves with a
// WindowBackgroundDragExclusion.
//   WindowBackgroundDragArea { anchors.fill: parent }
MouseArea {
    signal dragStarted()
    acceptedButtons: Qt.LeftButton
    onPressed: (mouse) => {
        dragStarted()
        if (Window.window) Window.window.startSystemMove()
    }
}
