import QtQuick
import Orvane

// One day section: its heading, the all-day capsules, a summary of the all-day
// events that did not fit, the timed cards, and a summary of the timed events
// that did not fit.
Column {
    id: column
    property CalendarSectionModel section
    property CalendarViewModel view

    objectName: "sectionColumn"
    spacing: 4

    Text {
        objectName: "sectionHeading"
        visible: column.section !== null && column.section.hasHeading
        width: column.width
        text: column.section ? column.section.heading : ""
        textFormat: Text.PlainText
        topPadding: column.section && column.section.isFirst ? 1 : 0
        bottomPadding: column.section && column.section.isFirst ? 3 : 0
        horizontalAlignment: column.section && column.section.headingIsLeading ? Text.AlignLeft : Text.AlignRight
        font.pixelSize: 10
        font.weight: Font.DemiBold
        font.capitalization: Font.AllUppercase
        font.letterSpacing: 0.075
        color: ColorPalette.systemGray
        opacity: 0.85
    }

    CalendarKeyedList {
        objectName: "allDayList"
        width: column.width
        spacing: 4
        model: column.section ? column.section.allDay : null
        transition: CalendarViewRules.blurScaleTransition(4)
        rowDelegate: Component { CalendarAllDayRow { view: column.view } }
    }

    KeyedTransition {
        objectName: "hiddenAllDayRow"
        width: column.width
        height: implicitHeight
        visible: key !== null || leavingCount > 0
        contentAlignment: Qt.AlignLeft | Qt.AlignTop
        key: column.section && column.section.hiddenAllDayCount > 0 ? "hidden" : null
        transition: CalendarViewRules.blurScaleTransition(4)
        animation: Motion.spring(0.4, 1.0)
        delegate: HighlightButtonStyle {
            property var key
            id: hiddenAllDay
            mode: "darken"
            value: 0.25
            width: column.width
            padding: 0.5
            onClicked: column.view.openFirstHiddenAllDayEvent(column.section.key)
            contentItem: Row {
                spacing: 2
                // One badge per calendar, overlapping; a calendar's badge fades in and out.
                CalendarKeyedList {
                    objectName: "hiddenAllDayBadges"
                    anchors.verticalCenter: parent.verticalCenter
                    orientation: ListView.Horizontal
                    spacing: -9
                    rowHeight: 13
                    model: column.section ? column.section.hiddenAllDayCalendars : null
                    transition: Transitions.opacity()
                    rowDelegate: Component {
                        Item {
                            id: badge
                            property var row: ({})
                            property string rowKey
                            objectName: "hiddenAllDayBadge"
                            implicitWidth: 13
                            implicitHeight: 13
                            Rectangle { anchors.centerIn: parent; anchors.verticalCenterOffset: 0.5; width: 10; height: 10; radius: 5; color: "black" }
                            SymbolImage {
                                anchors.centerIn: parent
                                name: badge.row.symbol !== undefined ? badge.row.symbol : ""
                                pointSize: 13
                                color: badge.row.color !== undefined ? badge.row.color : "white"
                            }
                        }
                    }
                }
                KeyedTransition {
                    anchors.verticalCenter: parent.verticalCenter
                    width: implicitWidth
                    height: implicitHeight
                    key: column.section ? column.section.hiddenAllDayCount : null
                    transition: CalendarViewRules.blurScaleTransition(4)
                    animation: Motion.spring(0.4, 1.0)
                    delegate: Text {
                        property var key
                        objectName: "hiddenAllDayText"
                        text: column.section ? column.section.hiddenAllDayText : ""
                        textFormat: Text.PlainText
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                        color: ColorPalette.systemGray
                        opacity: 0.85
                    }
                }
            }
        }
    }

    CalendarKeyedList {
        objectName: "regularList"
        width: column.width
        spacing: 4
        model: column.section ? column.section.regular : null
        transition: CalendarViewRules.agendaTransition(false)
        rowDelegate: Component { CalendarEventRow { view: column.view } }
    }

    KeyedTransition {
        objectName: "hiddenEventsRow"
        width: column.width
        height: implicitHeight
        visible: key !== null || leavingCount > 0
        contentAlignment: Qt.AlignLeft | Qt.AlignTop
        key: column.section && column.section.hiddenEventsCount > 0 ? "hidden" : null
        transition: CalendarViewRules.agendaTransition(false)
        animation: Motion.spring(0.4, 1.0)
        delegate: HighlightButtonStyle {
            property var key
            mode: "darken"
            value: 0.25
            width: column.width
            leftPadding: 3.5
            rightPadding: 3.5
            onClicked: column.view.openFirstHiddenEvent(column.section.key)
            contentItem: Row {
                spacing: 3
                // One capsule per calendar in its colour; a calendar's capsule fades in and out.
                CalendarKeyedList {
                    objectName: "hiddenEventsCapsules"
                    anchors.verticalCenter: parent.verticalCenter
                    orientation: ListView.Horizontal
                    spacing: 3
                    rowHeight: 13
                    model: column.section ? column.section.hiddenRegularCalendars : null
                    transition: Transitions.opacity()
                    rowDelegate: Component {
                        Rectangle {
                            property var row: ({})
                            property string rowKey
                            objectName: "hiddenEventsCapsule"
                            implicitWidth: 2.5
                            implicitHeight: 13
                            radius: 1.25
                            color: row.color !== undefined ? row.color : "transparent"
                        }
                    }
                }
                KeyedTransition {
                    anchors.verticalCenter: parent.verticalCenter
                    width: implicitWidth
                    height: implicitHeight
                    key: column.section ? column.section.hiddenEventsCount : null
                    transition: CalendarViewRules.blurScaleTransition(4)
                    animation: Motion.spring(0.4, 1.0)
                    delegate: Text {
                        property var key
                        objectName: "hiddenEventsText"
                        text: column.section ? column.section.hiddenEventsText : ""
                        textFormat: Text.PlainText
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                        color: ColorPalette.systemGray
                        opacity: 0.85
                    }
                }
            }
        }
    }
}
