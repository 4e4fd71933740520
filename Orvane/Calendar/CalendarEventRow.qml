import QtQuick
import Orvane

// A timed event: a tinted card with the calendar's colour bar, the title, the
// place or meeting service when the agenda has room for it, and the time. A
// click opens the event, or joins its meeting when it is the one counted down to
// (Option inverts the choice).
ColoredButtonStyle {
    id: button
    property var row: ({})
    property string rowKey
    property CalendarViewModel view

    objectName: "eventRow"
    color: row.color !== undefined ? row.color : "white"
    horizontalPadding: 4
    verticalPadding: 1.5
    cornerRadius: 6
    bottomLeadingCornerBoost: row.bottomLeadingCornerBoost !== undefined ? row.bottomLeadingCornerBoost : 0
    bottomTrailingCornerBoost: row.bottomTrailingCornerBoost !== undefined ? row.bottomTrailingCornerBoost : 0
    isCapsule: false
    luminanceThreshold: 0.7
    clip: true
    onClicked: if (view) view.handleEventTap(row.eventKey)

    readonly property real textWidth: Math.max(0, availableWidth - 5.5)

    contentItem: Item {
        implicitHeight: texts.implicitHeight
        implicitWidth: texts.implicitWidth + 5.5
        Rectangle {
            objectName: "colorBar"
            x: 0
            y: 2.5
            width: 2.5
            height: Math.max(0, parent.height - 5)
            radius: 1.25
            color: button.shownColor
        }
        Column {
            id: texts
            x: 5.5
            spacing: -1
            KeyedTransition {
                width: button.textWidth
                height: implicitHeight
                contentAlignment: Qt.AlignLeft | Qt.AlignVCenter
                key: button.row.title
                transition: CalendarViewRules.blurScaleTransition(4)
                animation: Motion.spring(0.4, 1.0)
                delegate: Text {
                    required property var key
                    objectName: "eventTitle"
                    text: key
                    textFormat: Text.PlainText
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                    color: button.labelColor
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, button.textWidth)
                }
            }
            KeyedTransition {
                objectName: "detailLine"
                width: button.textWidth
                height: implicitHeight
                visible: button.row.hasDetail === true || leavingCount > 0
                contentAlignment: Qt.AlignLeft | Qt.AlignVCenter
                key: button.row.hasDetail ? (button.row.hasPlace ? "place" : "meeting") : null
                transition: CalendarViewRules.blurScaleTransition(4)
                animation: Motion.spring(0.4, 1.0)
                delegate: Row {
                    property var key
                    spacing: 2
                    opacity: 0.75
                    SymbolImage {
                        anchors.verticalCenter: parent.verticalCenter
                        name: button.row.detailSymbol !== undefined ? button.row.detailSymbol : ""
                        pointSize: 8
                        weight: "semibold"
                        color: button.labelColor
                    }
                    Text {
                        objectName: "detailText"
                        text: button.row.detailText !== undefined ? button.row.detailText : ""
                        textFormat: Text.PlainText
                        font.pixelSize: 10
                        color: button.labelColor
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        width: Math.min(implicitWidth, button.textWidth - 10)
                    }
                }
            }
            KeyedTransition {
                width: button.textWidth
                height: implicitHeight
                contentAlignment: Qt.AlignLeft | Qt.AlignVCenter
                key: button.row.timeLabel
                transition: CalendarViewRules.blurScaleTransition(4)
                animation: Motion.spring(0.4, 1.0)
                delegate: Text {
                    required property var key
                    objectName: "timeLabel"
                    text: key
                    textFormat: Text.PlainText
                    font.pixelSize: 10
                    color: button.labelColor
                    opacity: 0.75
                    maximumLineCount: 1
                }
            }
        }
    }
}
