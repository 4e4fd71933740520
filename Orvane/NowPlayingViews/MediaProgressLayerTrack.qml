import QtQuick
import Orvane

// A rounded track whose filled part is a left-to-right gradient seen through a
// mask of the filled width. The gradient spans the whole track, so a point keeps
// its colour while the fill grows. Colour changes never animate.
Item {
    id: root
    property real progress: 0
    property color primaryColor: "white"
    property color secondaryColor: "white"
    property color backgroundColor: Qt.rgba(0.5, 0.5, 0.5, 0.25)
    property real animationDuration: 0
    property int animation: 0   // 0 linear, 1 spring
    readonly property real shownFillWidth: fill.value
    readonly property alias model: track

    MediaProgressLayerTrackModel { id: track }
    MotionValue { id: fill; value: 0 }

    function apply() {
        const move = track.update(progress, animationDuration, animation, width)
        const target = width * move.progress
        if (move.animates) fill.animateTo(target, move.motion)
        else if (move.stopsRunning || !fill.running) fill.snapTo(target)
    }
    onProgressChanged: apply()
    onAnimationDurationChanged: apply()
    // A size change re-lays the fill at once.
    onWidthChanged: fill.snapTo(width * track.progress)
    Component.onCompleted: apply()

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: root.backgroundColor
    }
    Item {
        id: mask
        x: 0
        width: Math.max(0, Math.min(fill.value, root.width))
        height: root.height
        clip: true
        visible: width > 0
        Rectangle {
            width: root.width
            height: root.height
            radius: height / 2
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: root.primaryColor }
                GradientStop { position: 1; color: root.secondaryColor }
            }
        }
    }
}
