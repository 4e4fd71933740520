import QtQuick
import Orvane

// One number that moves to a target along a Motion (including the physical and
// cut-off springs and the ease-in curve), driven by Qt's animation timer so that
// a virtual animation driver steps it. `animateTo` starts from the value shown.
QtObject {
    id: root
    property real value: 0
    readonly property bool running: clock.running || glide.running
    // A move reached its target (not sent when one is stopped or replaced).
    signal finished()

    property real from_: 0
    property real to_: 0
    property var motion_: ({})
    property real elapsed_: 0
    readonly property real length_: Math.max(0.001, Motion.completionTime(motion_))

    function animateTo(target, motion) {
        if (Motion.completionTime(motion) <= 0) { snapTo(target); return }
        clock.stop()
        glide.stop()
        // A straight move needs no curve: the animation steps the value itself, with
        // no script at each frame (the progress fill glides all the time a track plays).
        if (motion.kind === "linear" && !(motion.delay > 0)) {
            to_ = target
            glide.from = value
            glide.to = target
            glide.duration = motion.duration * 1000
            glide.restart()
            return
        }
        from_ = value
        to_ = target
        motion_ = motion
        elapsed_ = 0
        clock.restart()
    }
    function snapTo(target) {
        clock.stop()
        glide.stop()
        to_ = target
        value = target
    }

    onElapsed_Changed: if (clock.running) value = from_ + (to_ - from_) * Motion.progressAt(motion_, elapsed_)

    property NumberAnimation clock: NumberAnimation {
        target: root
        property: "elapsed_"
        from: 0
        to: root.length_
        duration: root.length_ * 1000
        onFinished: {
            root.value = root.to_
            root.finished()
        }
    }
    property NumberAnimation glide: NumberAnimation {
        target: root
        property: "value"
        easing.type: Easing.Linear
        onFinished: {
            root.value = root.to_
            root.finished()
        }
    }
}
