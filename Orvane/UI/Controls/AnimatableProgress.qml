import QtQuick

// A shape that fills the leading part of its frame: width × progress, clamped
// to 0...1 when drawn. Animate `progress` to grow or shrink it from the left.
//   AnimatableProgress { width: 200; height: 10; progress: 0.25; color: "white" }
Item {
    id: root
    property real progress: 0
    property color color: "white"
    readonly property real drawnWidth: width * Math.max(0, Math.min(1, isNaN(progress) ? 0 : progress))

    Rectangle {
        objectName: "shape"
        x: 0
        y: 0
        width: root.drawnWidth
        height: root.height
        color: root.color
    }
}
