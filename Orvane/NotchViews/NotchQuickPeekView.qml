import QtQuick
import Orvane

// The quick peek under the closed notch: the new track ("Title ∙ Artist" with
// its symbol) or the width adjustment, in a frame that lifts and shrinks while
// the elevated notch is pressed. The slot around it fades, blurs and scales it
// in and out; the calendar's peek brings its own content.
Item {
    id: peekView
    objectName: "quickPeekView"

    property NotchController controller
    readonly property alias model: peekModel

    NotchQuickPeekModel {
        id: peekModel
        controller: peekView.controller
    }

    readonly property var p: peekModel.peek
    readonly property string kind: p.kind ?? "none"

    // Clicks count only while a peek shows.
    enabled: p.hitTesting === true

    property real frameWidth: 0
    ModelAnimation on frameWidth { to: peekView.p.frameWidth ?? 0; model: peekModel; modelProperty: "peek" }
    property real offsetY: 0
    ModelAnimation on offsetY { to: peekView.p.offsetY ?? 0; model: peekModel; modelProperty: "peek" }
    property real pressScale: 1
    ModelAnimation on pressScale { to: peekView.p.scale ?? 1; model: peekModel; modelProperty: "peek" }

    readonly property color textColor: Qt.rgba(1, 1, 1, 0.675)
    readonly property color symbolColor: Qt.rgba(0.557, 0.557, 0.576, 0.55)

    Item {
        id: frame
        objectName: "quickPeekFrame"
        width: peekView.frameWidth
        height: peekView.height
        x: (peekView.width - width) / 2
        y: peekView.offsetY
        transform: Scale { origin.x: frame.width / 2; xScale: peekView.pressScale; yScale: peekView.pressScale }

        Loader {
            anchors.fill: parent
            sourceComponent: peekView.kind === "isAdjusting" ? adjustingComponent
                           : peekView.kind === "isPlaying" ? trackComponent : null
        }
    }

    Component {
        id: adjustingComponent
        Item {
            objectName: "adjustingPeek"
            SymbolImage {
                x: 12
                y: 8 + (value.implicitHeight - height) / 2
                name: "arrow.left"
                pointSize: 11
                weight: "semibold"
                color: "black"
            }
            NumericText {
                id: value
                objectName: "adjustingPeekValue"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 8
                text: peekView.p.adjustmentText ?? ""
                color: "black"
                font.pixelSize: 13
                font.weight: Font.Medium
                font.letterSpacing: 0.1
                animation: Motion.spring(0.5, 1.0)
            }
            SymbolImage {
                x: parent.width - 12 - width
                y: 8 + (value.implicitHeight - height) / 2
                name: "arrow.right"
                pointSize: 11
                weight: "semibold"
                color: "black"
            }
        }
    }

    Component {
        id: trackComponent
        Item {
            // Every new text replaces the whole line with a blur.
            KeyedTransition {
                objectName: "trackPeek"
                x: 0
                y: 14
                width: parent.width
                height: 15
                key: peekView.p.trackText ?? ""
                transition: Transitions.blurReplace(true)
                animation: Motion.springDuration(0.4, 0)
                contentAlignment: Qt.AlignHCenter | Qt.AlignTop
                delegate: Item {
                    required property var key
                    implicitWidth: peekView.p.peekWidth ?? 0
                    implicitHeight: 15
                    MarqueeText {
                        objectName: "trackMarquee"
                        anchors.fill: parent
                        text: parent.key
                        textSize: 13
                        textWeight: Font.DemiBold
                        textColor: peekView.textColor
                        kerning: 0.05
                        isCentered: true
                        leadingSymbol: peekView.p.trackSymbol ?? "music.note"
                        leadingSymbolSize: 13
                        leadingSymbolColor: peekView.symbolColor
                        leadingSymbolPadding: peekView.p.trackSymbolPadding ?? 3
                        trailingSymbol: ""
                        trailingSymbolSize: 11
                        trailingSymbolColor: peekView.symbolColor
                        trailingSymbolPadding: 3.5
                        gradientStops: [0, 0.03, 0.97, 1]
                        totalCycleTime: 0
                    }
                }
            }
        }
    }
}
