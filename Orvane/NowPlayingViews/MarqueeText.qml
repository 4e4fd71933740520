import QtQuick
import QtQuick.Window
import Orvane

// A one-line label that stays still when its text fits (centred or from the
// start padding) and otherwise loops two copies leftwards behind an edge fade.
// Texts are plain text; symbols may stand before and after the text.
Item {
    id: root
    property string text
    property real textSize: 13
    property int  textWeight: Font.Normal
    property color textColor: "white"
    property real kerning: 0
    property bool isCentered: true
    property string leadingSymbol
    property real leadingSymbolSize: 0
    property color leadingSymbolColor: "white"
    property real leadingSymbolPadding: 0
    property string trailingSymbol
    property real trailingSymbolSize: 0
    property color trailingSymbolColor: "white"
    property real trailingSymbolPadding: 0
    property var  gradientStops: []
    property real totalCycleTime: 0
    readonly property alias model: marquee
    readonly property real scrollOffset: marquee.scrollOffsetAt(loop.phase)
    // The loop runs (its pauses included).
    readonly property bool looping: loop.anim.running

    implicitWidth: Math.max(marquee.stringWidth + MarqueeModel.startPadding, 0)
    implicitHeight: Math.max(marquee.stringHeight, 0)
    // Only moving or overflowing text can reach past the edges, and the fade's
    // layer already ends there. A clip inside the clipped notch body costs the
    // body's outline drawn again into the stencil, so a still label goes without.
    clip: (marquee.overflows || firstX.running) && !content.layer.enabled

    MarqueeModel {
        id: marquee
        text: root.text
        textSize: root.textSize
        textWeight: root.textWeight
        kerning: root.kerning
        isCentered: root.isCentered
        leadingSymbol: root.leadingSymbol
        leadingSymbolSize: root.leadingSymbolSize
        leadingSymbolPadding: root.leadingSymbolPadding
        trailingSymbol: root.trailingSymbol
        trailingSymbolSize: root.trailingSymbolSize
        trailingSymbolPadding: root.trailingSymbolPadding
        totalCycleTime: root.totalCycleTime
        viewWidth: root.width
        pixelScale: Screen.devicePixelRatio > 0 ? Screen.devicePixelRatio : 2
        onRebuilt: loop.restartLoop()
        onAlignmentRequested: (mode) => {
            const target = marquee.firstOrigin
            if (mode === MarqueeModel.Jump || (mode === MarqueeModel.SpringIfRunning && !firstX.running)) {
                firstX.snapTo(target)
                marquee.recordSample(target)
                return
            }
            const motion = marquee.alignmentMotion(firstX.value, target)
            if (Object.keys(motion).length > 0) firstX.animateTo(target, motion)
        }
    }

    // The loop: a pause, then one scroll, repeated while the text overflows and
    // is seen. The pauses are timer pauses, so the still parts wake nothing, and
    // a hidden label stands still until it shows again.
    QtObject {
        id: loop
        property real phase: 0
        readonly property bool shown: root.visible && root.Window.window !== null && root.Window.window.visible
        onShownChanged: restartLoop()
        function restartLoop() {
            anim.stop()
            phase = 0
            if (shown && marquee.overflows && marquee.cyclePeriod > 0) anim.start()
        }
        readonly property real scrollSeconds: marquee.cyclePeriod > 0 ? marquee.scrollDuration : 0
        property SequentialAnimation anim: SequentialAnimation {
            loops: Animation.Infinite
            PropertyAction { target: loop; property: "phase"; value: 0 }
            PauseAnimation { duration: marquee.pauseBeforeScroll * 1000 }
            NumberAnimation {
                target: loop; property: "phase"
                from: marquee.pauseBeforeScroll; to: marquee.pauseBeforeScroll + loop.scrollSeconds
                duration: loop.scrollSeconds * 1000
            }
            PauseAnimation {
                duration: Math.max(0, marquee.cyclePeriod - marquee.pauseBeforeScroll - loop.scrollSeconds) * 1000
            }
        }
    }

    MotionValue { id: firstX; value: 0 }

    Item {
        id: content
        anchors.fill: parent
        layer.enabled: marquee.overflows && root.gradientStops.length === 4
        layer.effect: AlphaMaskEffect {
            maskSource: Rectangle {
                width: content.width; height: content.height
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: root.gradientStops[0]; color: "transparent" }
                    GradientStop { position: root.gradientStops[1]; color: "black" }
                    GradientStop { position: root.gradientStops[2]; color: "black" }
                    GradientStop { position: root.gradientStops[3]; color: "transparent" }
                }
            }
        }
        MarqueeCopy {
            objectName: "firstCopy"
            model: marquee
            x: firstX.value + root.scrollOffset
            textColor: root.textColor
            leadingSymbolColor: root.leadingSymbolColor
            trailingSymbolColor: root.trailingSymbolColor
            fadesSymbolsIn: marquee.fadesSymbolsIn
        }
        MarqueeCopy {
            objectName: "secondCopy"
            visible: marquee.overflows
            model: marquee
            x: marquee.secondOrigin + root.scrollOffset
            textColor: root.textColor
            leadingSymbolColor: root.leadingSymbolColor
            trailingSymbolColor: root.trailingSymbolColor
            fadesSymbolsIn: marquee.fadesSymbolsIn
        }
    }
}
