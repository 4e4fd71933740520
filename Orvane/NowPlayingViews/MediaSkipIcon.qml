import QtQuick
import Orvane

// The icon of the previous (forward: false) or next (forward: true) button.
// Without skipping by time: two rounded triangles; each press slides a third in
// from the far side while the middle one takes the near one's place and the
// near one shrinks away, then the icon rests as before. With skipping by time:
// the 15 s back (30 s forward) symbol, whose arrow turns with a press and with
// the swipe toward it.
Item {
    id: icon
    property bool forward: false
    property bool skipsByTime: false
    property bool trigger: false
    property bool compactMode: false
    // The swipe toward this button, 0 at rest.
    property real swipeProgress: 0
    readonly property real sign: forward ? -1 : 1
    property color primary: ColorPalette.color("OrvanePrimaryColor")

    implicitWidth: 20
    implicitHeight: 20

    // One press: phase 1 with its springs, then back to phase 0 at once (which
    // looks like the end of phase 1).
    MotionValue { id: slideA }
    MotionValue { id: slideB }
    MotionValue { id: slideC }
    MotionValue { id: turn }
    onTriggerChanged: {
        slideA.snapTo(0); slideB.snapTo(0); slideC.snapTo(0)
        slideA.animateTo(1, Motion.springDuration(0.6, 0.35))
        slideB.animateTo(1, Motion.springDuration(0.6, 0.35))
        slideC.animateTo(1, Motion.springDuration(0.4, 0.35))
        turn.animateTo(1, Motion.springDuration(0.3, 0.25))
    }
    Connections {
        target: slideA
        function onFinished() {
            if (slideA.to_ === 1) { slideA.snapTo(0); slideB.snapTo(0); slideC.snapTo(0) }
        }
    }
    // The arrow turns back once it has turned; started from the end of the move itself,
    // the new move would restart the clock that is still stopping.
    Connections {
        target: turn
        function onFinished() { Qt.callLater(icon.turnBack) }
    }
    function turnBack() { if (!turn.running && turn.to_ === 1) turn.animateTo(0, Motion.springDuration(0.3, 0.25)) }

    Item {
        id: triangles
        objectName: "triangles"
        visible: !icon.skipsByTime
        anchors.centerIn: parent
        width: 20
        height: 20
        transform: [
            Translate { x: -1.5 * icon.sign },
            Scale { origin.x: 10; origin.y: 10; xScale: icon.compactMode ? 25 / 28 : 1; yScale: icon.compactMode ? 25 / 28 : 1 }
        ]
        layer.enabled: true
        layer.smooth: true

        Repeater {
            // A: comes in; B: moves into C's place; C: leaves.
            model: [
                { from: 17, to: 6.25, opacityFrom: 0, opacityTo: 1, scaleFrom: 0, scaleTo: 1, anchorTrailing: true },
                { from: 6.25, to: -6.25, opacityFrom: 1, opacityTo: 1, scaleFrom: 1, scaleTo: 1, anchorTrailing: false, nudged: true },
                { from: -6.25, to: -7.75, opacityFrom: 1, opacityTo: 0, scaleFrom: 1, scaleTo: 0, anchorTrailing: false }
            ]
            delegate: TriangleShape {
                required property var modelData
                required property int index
                readonly property real t: index === 0 ? slideA.value : (index === 1 ? slideB.value : slideC.value)
                readonly property real nudge: modelData.nudged ? icon.swipeProgress * -1.5 : 0
                width: 17
                height: 14
                x: (20 - width) / 2
                y: (20 - height) / 2
                cornerRadius: 1.5
                color: icon.primary
                opacity: modelData.opacityFrom + (modelData.opacityTo - modelData.opacityFrom) * Math.min(1, Math.max(0, t))
                // Pointing left (previous) or right (next); offsets mirror for next.
                transform: [
                    Rotation { origin.x: 8.5; origin.y: 7; angle: icon.forward ? 90 : -90 },
                    Scale {
                        readonly property real s: Math.max(0, modelData.scaleFrom + (modelData.scaleTo - modelData.scaleFrom) * t)
                        // Trailing or leading edge of the laid-out frame, mirrored for next.
                        origin.x: (modelData.anchorTrailing !== icon.forward) ? 17 : 0
                        origin.y: 7
                        xScale: s
                        yScale: s
                    },
                    Translate { x: icon.sign * (modelData.from + (modelData.to - modelData.from) * t + nudge) }
                ]
            }
        }
    }

    Item {
        id: timed
        objectName: "timedSymbol"
        visible: icon.skipsByTime
        anchors.fill: parent
        readonly property string base: icon.forward ? "goforward.30" : "gobackward.15"
        readonly property real restAngle: icon.forward ? 50 : -40
        // The arrow (lower copy) turns; the number (upper copy) stays.
        SymbolImage {
            objectName: "timedArrow"
            anchors.centerIn: parent
            name: timed.base + ".arrow"
            pointSize: 19
            weight: "medium"
            color: icon.primary
            rotation: timed.restAngle * Math.max(turn.value, icon.swipeProgress)
        }
        SymbolImage {
            objectName: "timedNumber"
            anchors.centerIn: parent
            name: timed.base + ".number"
            pointSize: 19
            weight: "medium"
            color: icon.primary
        }
    }
}
