import QtQuick
import Orvane

// An all-day event: a capsule tinted with its calendar's colour holding the
// event's symbol and title; a click opens the event in the calendar application.
ColoredButtonStyle {
    id: button
    property var row: ({})
    property string rowKey
    property CalendarViewModel view

    objectName: "allDayRow"
    color: row.color !== undefined ? row.color : "white"
    horizontalPadding: 0.5
    verticalPadding: 0.5
    cornerRadius: 4
    isCapsule: true
    luminanceThreshold: 0.7
    clip: true
    onClicked: if (view) view.openEvent(row.eventKey)

    contentItem: Item {
        implicitHeight: line.implicitHeight
        implicitWidth: line.implicitWidth + 2
        Row {
            id: line
            spacing: 2
            AllDayEventSymbol {
                anchors.verticalCenter: parent.verticalCenter
                name: button.row.symbol !== undefined ? button.row.symbol : ""
                isPressed: button.coloredButtonIsPressed
                labelColor: button.labelColor
            }
            KeyedTransition {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, button.availableWidth - 17)
                height: implicitHeight
                contentAlignment: Qt.AlignLeft | Qt.AlignVCenter
                key: button.row.title
                transition: CalendarViewRules.blurScaleTransition(3)
                animation: Motion.spring(0.4, 1.0)
                delegate: Text {
                    required property var key
                    objectName: "allDayTitle"
                    text: key
                    textFormat: Text.PlainText
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                    color: button.labelColor
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, Math.max(0, button.availableWidth - 17))
                }
            }
        }
    }
}
