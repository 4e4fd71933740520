import QtQuick
import Orvane

// Holds one piece of content and draws it in an effect state (opacity, blur,
// scale about an anchor, offset), moving between states with a motion. The blur
// is switched on only while it is visible, since many of these stay at rest.
Item {
    id: root

    property real fxOpacity: 1
    property real fxBlur: 0
    property real fxScaleX: 1
    property real fxScaleY: 1
    property real fxAnchorX: 0.5
    property real fxAnchorY: 0.5
    property real fxOffsetX: 0
    property real fxOffsetY: 0

    readonly property bool running: aOpacity.running || aBlur.running || aScaleX.running || aScaleY.running
                                    || aOffsetX.running || aOffsetY.running
    // Every property rests after a move.
    signal settled()

    opacity: fxOpacity
    layer.enabled: (fxBlur > 0.05 || aBlur.running) && fxOpacity > 0
    layer.smooth: true
    layer.effect: BlurLayer { blur: root.fxBlur }
    transform: [
        Scale {
            origin.x: root.fxAnchorX * root.width
            origin.y: root.fxAnchorY * root.height
            xScale: root.fxScaleX
            yScale: root.fxScaleY
        },
        Translate { x: root.fxOffsetX; y: root.fxOffsetY }
    ]

    ModelAnimation on fxOpacity { id: aOpacity }
    ModelAnimation on fxBlur { id: aBlur }
    ModelAnimation on fxScaleX { id: aScaleX }
    ModelAnimation on fxScaleY { id: aScaleY }
    ModelAnimation on fxOffsetX { id: aOffsetX }
    ModelAnimation on fxOffsetY { id: aOffsetY }

    function value(state, key, fallback) {
        return state && state[key] !== undefined ? state[key] : fallback
    }

    // Shows `state` at once.
    function place(state) {
        fxAnchorX = value(state, "anchorX", 0.5)
        fxAnchorY = value(state, "anchorY", 0.5)
        aOpacity.snapTo(value(state, "opacity", 1))
        aBlur.snapTo(value(state, "blur", 0))
        aScaleX.snapTo(value(state, "scaleX", 1))
        aScaleY.snapTo(value(state, "scaleY", 1))
        aOffsetX.snapTo(value(state, "offsetX", 0))
        aOffsetY.snapTo(value(state, "offsetY", 0))
    }

    // Moves to `state` with `motion`; a state with a fade timing moves its opacity
    // and blur with their own delayed spring.
    function moveTo(state, motion) {
        fxAnchorX = value(state, "anchorX", fxAnchorX)
        fxAnchorY = value(state, "anchorY", fxAnchorY)
        const fade = state && state.fadeDuration !== undefined
                ? Motion.delayed(Motion.spring(state.fadeDuration, 1.0), value(state, "fadeDelay", 0))
                : motion
        aOpacity.animateTo(value(state, "opacity", 1), fade)
        aBlur.animateTo(value(state, "blur", 0), fade)
        aScaleX.animateTo(value(state, "scaleX", 1), motion)
        aScaleY.animateTo(value(state, "scaleY", 1), motion)
        aOffsetX.animateTo(value(state, "offsetX", 0), motion)
        aOffsetY.animateTo(value(state, "offsetY", 0), motion)
        if (!running) settled()
    }

    onRunningChanged: if (!running) settled()
}
