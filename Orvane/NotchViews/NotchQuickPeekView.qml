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
    readonly property var cal: peekModel.calendar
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
                           : peekView.kind === "isPlaying" ? trackComponent
                           : peekView.kind === "isCalendar" ? calendarComponent : null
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
                    id: trackLine
                    required property var key
                    readonly property string symbol: peekView.p.trackSymbol ?? "music.note"
                    implicitWidth: peekView.p.peekWidth ?? 0
                    implicitHeight: 15
                    // A new symbol makes a new marquee, scrolling from its start.
                    Repeater {
                        model: [trackLine.symbol]
                        delegate: MarqueeText {
                            required property string modelData
                            objectName: "trackMarquee"
                            width: trackLine.width
                            height: trackLine.height
                            text: trackLine.key
                            textSize: 13
                            textWeight: Font.DemiBold
                            textColor: peekView.textColor
                            kerning: 0.05
                            isCentered: true
                            leadingSymbol: modelData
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

    // the next event: its calendar's colour and title, and what is left of it

    Component {
        id: calendarComponent
        Item {
            objectName: "calendarPeek"
            Row {
                id: calendarRow
                objectName: "calendarPeekRow"
                visible: peekView.cal.hasEvent === true
                y: 13
                spacing: 16
                // Never wider than the peek less its side paddings.
                readonly property real room: Math.max(0, parent.width - 8)

                // Centred in the peek. A new title or a new start countdown moves
                // the row to its new place with a quick spring; any other change
                // of width places it at once.
                readonly property real centredX: (parent.width - width) / 2
                readonly property string layoutKey: (peekView.cal.title ?? "") + "|" + (peekView.cal.startKey ?? "")
                property string placedKey
                property bool keyedMove: false
                ModelAnimation on x { id: rowX }
                function place() {
                    // The rows lay out on the next frame; the place is taken from their new widths.
                    left.forceLayout()
                    right.forceLayout()
                    forceLayout()
                    const keyed = placedKey !== layoutKey && placedKey.length > 0
                    placedKey = layoutKey
                    if (keyed) keyedMove = true
                    if (keyedMove) rowX.animateTo(centredX, Motion.spring(0.25, 1.0))
                    else rowX.snapTo(centredX)
                }
                onCentredXChanged: Qt.callLater(place)
                onLayoutKeyChanged: Qt.callLater(place)
                Component.onCompleted: { placedKey = layoutKey; rowX.snapTo(centredX) }
                Connections {
                    target: rowX
                    function onSettled() { calendarRow.keyedMove = false }
                }

                Row {
                    id: left
                    spacing: 5
                    anchors.verticalCenter: parent.verticalCenter
                    Rectangle {
                        objectName: "calendarIndicator"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 3
                        height: 14
                        radius: 1.5
                        color: peekView.cal.indicatorColor ?? peekView.symbolColor
                    }
                    Text {
                        objectName: "calendarPeekTitle"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, Math.max(0, calendarRow.room - 5 - 3
                                        - (right.visible ? right.width + calendarRow.spacing : 0)))
                        elide: Text.ElideRight
                        text: peekView.cal.title ?? ""
                        textFormat: Text.PlainText
                        color: peekView.textColor
                        font.pixelSize: 13
                        font.letterSpacing: 0.1
                    }
                }
                Row {
                    id: right
                    visible: peekView.cal.showsDuration === true
                    spacing: 3
                    anchors.verticalCenter: parent.verticalCenter
                    Item {
                        width: 13
                        height: 16
                        anchors.verticalCenter: parent.verticalCenter
                        KeyedTransition {
                            anchors.fill: parent
                            contentAlignment: Qt.AlignRight | Qt.AlignVCenter
                            key: peekView.cal.hourglass === true ? "hourglass" : "gauge"
                            transition: Transitions.combined(Transitions.modifier(Transitions.blur(4), Transitions.blur(0)), Transitions.scale(0.00001))
                            animation: Motion.spring(0.3, 1.0)
                            delegate: Item {
                                id: symbolItem
                                required property var key
                                implicitWidth: 13
                                implicitHeight: 13
                                Repeater {
                                    model: symbolItem.key === "hourglass"
                                           ? ["hourglass.tophalf.fill", "hourglass", "hourglass.bottomhalf.fill"]
                                           : ["gauge.with.needle.fill"]
                                    delegate: SymbolImage {
                                        required property string modelData
                                        objectName: "calendarPeekSymbol"
                                        // Named, not parent: a delegate torn down by the keyed transition loses its parent first
                                        anchors.right: symbolItem.right
                                        anchors.verticalCenter: symbolItem.verticalCenter
                                        name: modelData
                                        pointSize: 13
                                        weight: "semibold"
                                        color: peekView.symbolColor
                                        property real shown: symbolItem.key !== "hourglass" || peekView.cal.symbol === modelData ? 1 : 0
                                        ModelAnimation on shown {
                                            to: symbolItem.key !== "hourglass" || peekView.cal.symbol === modelData ? 1 : 0
                                            animation: Motion.easeInOut(0.2)
                                        }
                                        opacity: shown
                                    }
                                }
                            }
                        }
                    }
                    NumericText {
                        objectName: "calendarPeekDuration"
                        anchors.verticalCenter: parent.verticalCenter
                        text: peekView.cal.durationText ?? ""
                        countsDown: false
                        color: peekView.textColor
                        font.pixelSize: 13
                        font.letterSpacing: -0.1
                        animation: Motion.spring(0.5, 1.0)
                    }
                }
            }
        }
    }
}
