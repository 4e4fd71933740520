import QtQuick
import Qt5Compat.GraphicalEffects
import Orvane

// One gesture card of the introduction: a looping two-phase animation of a
// glyph with an accent mark at the top, its caption at the bottom, and
// between them whatever height the row gives the card beyond its own. The
// phase moves on once the layers' own animations have run (1.5 s for the
// swipes, 1.0 s for the click), driven by the animation clock alone.
//   GestureCard { kind: "skipMedia"; height: row.height }   // "skipMedia", "toggleOpen" or "expandedView"
Item {
    id: card
    property string kind: "skipMedia"
    property int phase: 0
    // The introduction forces the dark appearance on its window.
    property bool dark: ColorPalette.dark
    readonly property color primary: ColorPalette.colorFor("PrimaryLabel", dark)
    readonly property color secondary: ColorPalette.colorFor("SecondaryLabel", dark)
    readonly property bool isClick: kind === "expandedView"
    readonly property real phaseDuration: isClick ? 1000 : 1500
    readonly property color accent: ColorPalette.accent

    // The conic mask's opacity at an angle: the stops over [M, M + span], the
    // last one kept after the span and the first before it, meeting halfway
    // across the rest of the turn.
    function maskAlpha(angle) {
        const spec = markSpec
        const span = spec.maskEnd
        let a = ((angle - spec.maskRotation) % 360 + 360) % 360
        const alpha = c => c === "black" ? 1 : 0
        if (a > span) return (a - span) < (360 - span) / 2 ? alpha(spec.stops[3][1]) : alpha(spec.stops[0][1])
        const f = a / span
        for (let i = 0; i < 3; ++i) {
            const p0 = spec.stops[i][0], p1 = spec.stops[i + 1][0]
            if (f <= p1 || i === 2) {
                const u = p1 > p0 ? Math.max(0, Math.min(1, (f - p0) / (p1 - p0))) : 1
                return alpha(spec.stops[i][1]) * (1 - u) + alpha(spec.stops[i + 1][1]) * u
            }
        }
        return 0
    }

    // The glyph area, one point, the space (no minimum), one point, the caption.
    implicitWidth: 112
    implicitHeight: glyphArea.height + 1 + 1 + caption.implicitHeight

    SequentialAnimation {
        running: true
        loops: Animation.Infinite
        PauseAnimation { duration: card.phaseDuration }
        PropertyAction { target: card; property: "phase"; value: 1 }
        PauseAnimation { duration: card.phaseDuration }
        PropertyAction { target: card; property: "phase"; value: 0 }
    }

    Item {
        id: glyphArea
        objectName: "glyphArea"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 32
        height: 32

        // The mark: an arc trail or the click ring, shown through its conic mask.
        // The arc is drawn where it lies after its rotation and mirroring, each
        // small piece at the mask's opacity for its angle.
        Canvas {
            id: mark
            objectName: "mark"
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: card.markSpec.dx
            anchors.verticalCenterOffset: card.markSpec.dy
            // Room for the 2-point line around the circle.
            width: card.markSpec.frame + 2
            height: card.markSpec.frame + 2
            property real trim: card.markSpec.trim0
            ModelAnimation on trim { to: card.isClick ? 1 : (card.phase === 0 ? card.markSpec.trim0 : card.markSpec.trim1); animation: Motion.springDuration(1.5, 0.4) }
            onTrimChanged: requestPaint()
            opacity: card.isClick ? (card.phase === 0 ? 0 : 1) : 1
            Behavior on opacity {
                enabled: card.isClick
                SequentialAnimation {
                    PauseAnimation { duration: 300 }
                    NumberAnimation { duration: 600; easing.type: Easing.OutQuad }
                }
            }
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                const spec = card.markSpec
                const t = Math.max(0, Math.min(1, trim))
                if (t <= 0) return
                // The trimmed circle from 3 o'clock clockwise, rotated, then mirrored top to bottom.
                let from = spec.rotation, to = spec.rotation + t * 360
                if (spec.mirrored) { const f = 360 - to; to = 360 - from; from = f }
                const pieces = Math.max(2, Math.ceil((to - from) / 3))
                const r = spec.frame / 2
                ctx.lineWidth = 2
                ctx.lineCap = "round"
                ctx.strokeStyle = card.accent
                for (let i = 0; i < pieces; ++i) {
                    const a0 = from + (to - from) * i / pieces, a1 = from + (to - from) * (i + 1) / pieces
                    ctx.globalAlpha = card.maskAlpha((a0 + a1) / 2)
                    if (ctx.globalAlpha <= 0.001) continue
                    ctx.beginPath()
                    ctx.arc(width / 2, height / 2, r, a0 * Math.PI / 180, a1 * Math.PI / 180, false)
                    ctx.stroke()
                }
            }
        }

        // The glyph: the swipe picture, or the pressing hand, filled from the
        // primary colour at its top to the secondary colour at half opacity at
        // its bottom.
        Item {
            id: glyph
            objectName: "glyph"
            anchors.fill: parent
            opacity: 0.75
            property real turn: card.markSpec.glyph0
            ModelAnimation on turn { to: card.isClick ? 0 : (card.phase === 0 ? card.markSpec.glyph0 : card.markSpec.glyph1); animation: Motion.springDuration(1.5, 0.4) }
            property real press: 1
            ModelAnimation on press { to: card.isClick && card.phase !== 0 ? 0.925 : 1; animation: Motion.springDuration(1.0, 0.4) }
            Item {
                id: glyphShape
                objectName: "glyphShape"
                anchors.centerIn: parent
                anchors.verticalCenterOffset: card.isClick ? 1.5 : 0
                width: glyphImage.width
                height: glyphImage.height
                transform: [
                    Rotation {
                        origin.x: glyphShape.width * card.markSpec.anchorX
                        origin.y: glyphShape.height * card.markSpec.anchorY
                        angle: glyph.turn
                    },
                    Scale {
                        origin.x: glyphShape.width * 0.234375
                        origin.y: glyphShape.height * 0.1875
                        xScale: glyph.press
                        yScale: glyph.press
                    }
                ]
                // Only the glyph's coverage counts.
                SymbolImage {
                    id: glyphImage
                    name: card.isClick ? "hand.point.up.left.fill" : "swipe.line"
                    pointSize: card.isClick ? 27.5 : 32
                    weight: "semibold"
                    color: "white"
                    visible: false
                }
                LinearGradient {
                    objectName: "glyphFill"
                    anchors.fill: parent
                    source: glyphImage
                    start: Qt.point(0, 0)
                    end: Qt.point(0, height)
                    gradient: Gradient {
                        GradientStop { position: 0; color: card.primary }
                        GradientStop {
                            position: 1
                            color: Qt.rgba(card.secondary.r, card.secondary.g, card.secondary.b, card.secondary.a * 0.5)
                        }
                    }
                }
            }
        }
    }
    Text {
        id: caption
        objectName: "caption"
        anchors.horizontalCenter: parent.horizontalCenter
        y: card.height - height
        width: 112
        text: qsTrId(card.markSpec.caption)
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 13
        color: card.secondary
    }

    readonly property var markSpec: ({
        "skipMedia": { caption: "intro.gesture.skipMedia", trim0: 0, trim1: 0.14, rotation: 51, mirrored: true,
                       stops: [[0, "black"], [0.5, "black"], [0.5, "black"], [1, "transparent"]], maskEnd: 90, maskRotation: 220, maskSize: 32,
                       dx: 2.5, dy: 1, frame: 30, glyph0: 40, glyph1: 0, anchorX: 0.55, anchorY: 0.65 },
        "toggleOpen": { caption: "intro.gesture.toggleOpen", trim0: 0.14, trim1: 0, rotation: 180, mirrored: false,
                        stops: [[0, "transparent"], [0.5, "black"], [0.5, "black"], [1, "black"]], maskEnd: 90, maskRotation: 180, maskSize: 32,
                        dx: -2.5, dy: 4.5, frame: 30, glyph0: 0, glyph1: -40, anchorX: 0.5, anchorY: 0.75 },
        "expandedView": { caption: "intro.gesture.expandedView", trim0: 1, trim1: 1, rotation: 142.5, mirrored: false,
                          stops: [[0, "transparent"], [1 / 3, "black"], [2 / 3, "black"], [1, "transparent"]], maskEnd: 220, maskRotation: 140,
                          maskSize: 14.5, dx: -8.5, dy: -9.5, frame: 12.5, glyph0: 0, glyph1: 0, anchorX: 0.5, anchorY: 0.5 }
    })[kind]
}
