import QtQuick
import Orvane

// A level drawn as a capsule: a grey track with the filled fraction in white,
// moving with a spring when the level changes.
//   LevelBar { width: 68; height: 4.75; level: 0.5 }
Item {
    id: root
    property real level: 0
    property color fillColor: "white"
    property color emptyColor: Qt.rgba(0.5, 0.5, 0.5, 0.4)
    property var animation: Motion.spring(0.25, 1.0)

    property real shownLevel: Math.max(0, Math.min(1, level))
    ModelAnimation on shownLevel { to: Math.max(0, Math.min(1, root.level)); animation: root.animation }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: root.emptyColor
    }
    Rectangle {
        objectName: "fill"
        height: parent.height
        width: parent.width * root.shownLevel
        radius: height / 2
        color: root.fillColor
        visible: width > 0
    }
}
