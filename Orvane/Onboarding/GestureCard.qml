import QtQuick
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects
import Orvane

// One gesture card of the introduction: a looping two-phase animation of a
// glyph with an accent mark, over its caption. The phase moves on once the
// layers' own animations have run (1.5 s for the swipes, 1.0 s for the click),
// driven by the animation clock alone.
//   GestureCard { kind: "skipMedia" }      // "skipMedia", "toggleOpen" or "expandedView"
Column {
    id: card
    property string kind: "skipMedia"
    property int phase: 0
    readonly property bool isClick: kind === "expandedView"
    readonly property real phaseDuration: isClick ? 1000 : 1500
    readonly property var accent: ColorPalette.accent

    spacing: 1
    width: 112

    SequentialAnimation {
        running: true
        loops: Animation.Infinite
        PauseAnimation { duration: card.phaseDuration }
        PropertyAction { target: card; property: "phase"; value: 1 }
        PauseAnimation { duration: card.phaseDuration }
        PropertyAction { target: card; property: "phase"; value: 0 }
    }

    Item {
        objectName: "glyphArea"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 32
        height: 32

        // The mark: an arc trail or the click ring, masked by a conic gradient.
        Item {
            id: mark
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: card.markSpec.dx
            anchors.verticalCenterOffset: card.markSpec.dy
            width: card.markSpec.frame
            height: card.markSpec.frame
            property real trim: card.markSpec.trim0
            ModelAnimation on trim { to: card.isClick ? 1 : (card.phase === 0 ? card.markSpec.trim0 : card.markSpec.trim1); animation: Motion.springDuration(1.5, 0.4) }
            opacity: card.isClick ? (card.phase === 0 ? 0 : 1) : 1
            Behavior on opacity {
                enabled: card.isClick
                SequentialAnimation {
                    PauseAnimation { duration: 300 }
                    NumberAnimation { duration: 600; easing.type: Easing.OutQuad }
                }
            }
            visible: false
            Shape {
                id: arc
                anchors.fill: parent
                rotation: card.markSpec.rotation
                transform: Scale { origin.y: arc.height / 2; yScale: card.markSpec.mirrored ? -1 : 1 }
                ShapePath {
                    strokeColor: card.accent
                    strokeWidth: 2
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    joinStyle: ShapePath.MiterJoin
                    PathAngleArc {
                        centerX: arc.width / 2
                        centerY: arc.height / 2
                        radiusX: arc.width / 2
                        radiusY: arc.height / 2
                        startAngle: 0
                        sweepAngle: Math.max(0.001, mark.trim) * 360
                    }
                }
            }
        }
        ConicalGradient {
            id: maskGradient
            width: card.markSpec.maskSize
            height: card.markSpec.maskSize
            anchors.centerIn: mark
            rotation: card.markSpec.maskRotation
            visible: false
            // Qt's conical angle runs the other way round, from 12 o'clock.
            angle: 90
            // The colours at equal spacing over the span, the last one kept after it.
            readonly property var stops: card.markSpec.stops
            readonly property real span: card.markSpec.maskEnd / 360
            gradient: Gradient {
                GradientStop { position: 0.0; color: maskGradient.stops[0][1] }
                GradientStop { position: maskGradient.stops[1][0] * maskGradient.span; color: maskGradient.stops[1][1] }
                GradientStop { position: maskGradient.stops[2][0] * maskGradient.span; color: maskGradient.stops[2][1] }
                GradientStop { position: maskGradient.span; color: maskGradient.stops[3][1] }
                GradientStop { position: 1.0; color: maskGradient.stops[3][1] }
            }
        }
        OpacityMask {
            objectName: "mark"
            x: mark.x
            y: mark.y
            width: mark.width
            height: mark.height
            opacity: mark.opacity
            source: mark
            maskSource: ShaderEffectSource {
                sourceItem: maskGradient
                sourceRect: Qt.rect((maskGradient.width - mark.width) / 2, (maskGradient.height - mark.height) / 2,
                                    mark.width, mark.height)
                hideSource: true
            }
        }

        // The glyph: the swipe picture, or the pressing hand.
        Item {
            id: glyph
            objectName: "glyph"
            anchors.fill: parent
            opacity: 0.75
            property real turn: card.markSpec.glyph0
            ModelAnimation on turn { to: card.isClick ? 0 : (card.phase === 0 ? card.markSpec.glyph0 : card.markSpec.glyph1); animation: Motion.springDuration(1.5, 0.4) }
            property real press: 1
            ModelAnimation on press { to: card.isClick && card.phase !== 0 ? 0.925 : 1; animation: Motion.springDuration(1.0, 0.4) }
            SymbolImage {
                id: glyphImage
                anchors.centerIn: parent
                anchors.verticalCenterOffset: card.isClick ? 1.5 : 0
                name: card.isClick ? "hand.point.up.left.fill" : "swipe.line"
                pointSize: card.isClick ? 27.5 : 32
                weight: "semibold"
                color: ColorPalette.primary
                transform: [
                    Rotation {
                        origin.x: glyphImage.width * card.markSpec.anchorX
                        origin.y: glyphImage.height * card.markSpec.anchorY
                        angle: glyph.turn
                    },
                    Scale {
                        origin.x: glyphImage.width * 0.234375
                        origin.y: glyphImage.height * 0.1875
                        xScale: glyph.press
                        yScale: glyph.press
                    }
                ]
            }
        }
    }
    Item { width: 1; height: 12 }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 112
        text: qsTrId(card.markSpec.caption)
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 13
        color: ColorPalette.secondary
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
