import QtQuick
import QtQuick.Window
import Orvane

// A rounded track whose filled part is a left-to-right gradient seen through a
// mask of the filled width. The gradient spans the whole track, so a point keeps
// its colour while the fill grows. Colour changes never animate.
Item {
    id: root
    // The stored fraction, as the last update left it.
    readonly property real progress: track.progress
    property color primaryColor: "white"
    property color secondaryColor: "white"
    property color backgroundColor: Qt.rgba(0.5, 0.5, 0.5, 0.25)
    readonly property real shownFillWidth: fill.value
    readonly property alias model: track

    MediaProgressLayerTrackModel { id: track }
    MotionValue {
        id: fill
        value: 0
        // A move that ran through a size change ends on the fill of the new size.
        onFinished: if (value !== root.width * track.progress) snapTo(root.width * track.progress)
    }

    // One update: the progress and the duration (seconds) and curve (0 linear,
    // 1 spring) of the move to it, applied together. A move starts from the fill
    // on screen; an update that leaves the progress as it was lets a running move finish.
    function apply(progress, duration, animation) {
        const move = track.update(progress, duration, animation, width)
        const target = width * move.progress
        if (move.animates) fill.animateTo(target, move.motion)
        else if (move.stopsRunning || !fill.running) fill.snapTo(target)
    }
    // A size change re-lays the fill at once; a running move keeps its course.
    onWidthChanged: if (!fill.running) fill.snapTo(width * track.progress)

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: root.backgroundColor
    }
    // The fill's edge on whole device pixels: a glide of a few points a second
    // changes the picture only when the edge crosses a pixel.
    readonly property real pixelRatio: Screen.devicePixelRatio > 0 ? Screen.devicePixelRatio : 1
    Item {
        id: mask
        objectName: "fillMask"
        x: 0
        width: Math.round(Math.max(0, Math.min(fill.value, root.width)) * root.pixelRatio) / root.pixelRatio
        height: root.height
        visible: width > 0
        // The whole track's gradient, cut at the edge by two stops in one place
        // rather than by a clip: a clip inside the clipped notch body costs the
        // body's outline drawn again into the stencil, twice a frame.
        readonly property real edge: root.width > 0 ? Math.min(1, width / root.width) : 0
        // The gradient's colour at the edge, as the track interpolates it (premultiplied).
        readonly property color edgeColor: {
            const a = root.primaryColor, b = root.secondaryColor, t = edge
            const alpha = a.a + (b.a - a.a) * t
            if (alpha <= 0) return "transparent"
            const mix = (p, q) => (p * a.a + (q * b.a - p * a.a) * t) / alpha
            return Qt.rgba(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), alpha)
        }
        Rectangle {
            width: root.width
            height: root.height
            radius: height / 2
            gradient: Gradient {
                orientation: Gradient.Horizontal
                // Stops are ordered by position alone, so the cut's two are a hair apart.
                GradientStop { position: 0; color: root.primaryColor }
                GradientStop { position: mask.edge; color: mask.edgeColor }
                GradientStop { position: Math.min(1, mask.edge + 1e-6); color: mask.edge < 1 ? "transparent" : mask.edgeColor }
                GradientStop { position: 1; color: mask.edge < 1 ? "transparent" : root.secondaryColor }
            }
        }
    }
}
