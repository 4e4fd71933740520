import QtQuick
import Orvane

// The calendar widget of the open notch: the selected day's header and events
// (or an empty-day note with the weather), and beside it the agenda of the
// coming days or the month grid.
Item {
    id: root
    property NotchController controller
    // Shared with the media player: no side column, the header to the trailing edge on a housing.
    property bool compactMode: false
    // Off for a widget fed by hand.
    property bool followsCalendar: true
    readonly property CalendarViewModel viewModel: vm

    objectName: "calendarView"

    CalendarViewModel {
        id: vm
        controller: root.controller
        compactMode: root.compactMode
        followsCalendar: root.followsCalendar
    }

    readonly property var spring04: Motion.spring(0.4, 1.0)

    Row {
        id: body
        x: vm.leadingInset
        y: vm.topInset
        width: Math.max(0, root.width - vm.leadingInset - vm.trailingInset)
        height: Math.max(0, root.height - vm.topInset - vm.bottomInset)
        spacing: root.compactMode ? 0 : 16
        readonly property real columnWidth: root.compactMode ? width : (width - spacing) / 2

        // The day column.
        Column {
            id: dayColumn
            objectName: "dayColumn"
            width: body.columnWidth
            spacing: -3

            // The header.
            Item {
                id: headerBox
                width: dayColumn.width
                height: headerButton.implicitHeight
                HighlightButtonStyle {
                    id: headerButton
                    objectName: "headerButton"
                    mode: "opacity"
                    value: 0.2
                    pressAnimation: Motion.spring(0.25, 1.0)
                    x: vm.isCompactOnNotch ? parent.width - width : 0
                    onClicked: vm.openCalendarApp()
                    contentItem: Column {
                        spacing: -3
                        KeyedTransition {
                            objectName: "dayRow"
                            anchors.right: vm.isCompactOnNotch ? parent.right : undefined
                            width: implicitWidth
                            height: implicitHeight
                            key: vm.dayLabel + "|" + vm.alternateDayLabel
                            transition: CalendarViewRules.blurScaleTransition(3)
                            animation: root.spring04
                            contentAlignment: vm.isCompactOnNotch ? (Qt.AlignRight | Qt.AlignVCenter) : (Qt.AlignLeft | Qt.AlignVCenter)
                            delegate: Row {
                                property var key
                                spacing: 2
                                Text {
                                    objectName: "weekdayText"
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: vm.dayLabel
                                    textFormat: Text.PlainText
                                    font.pixelSize: 10
                                    font.weight: Font.DemiBold
                                    font.capitalization: Font.AllUppercase
                                    font.letterSpacing: 0.075
                                    color: ColorPalette.colors.OrvaneRoseColor
                                }
                                PointText {
                                    objectName: "alternateText"
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: implicitWidth
                                    height: implicitHeight
                                    visible: vm.alternateDayLabel.length > 0
                                    text: vm.alternateDayLabel
                                    pointSize: 8.5
                                    weight: Font.Bold
                                    color: ColorPalette.systemGray
                                    opacity: 0.85
                                }
                            }
                        }
                        NumericText {
                            objectName: "dayNumber"
                            anchors.right: vm.isCompactOnNotch ? parent.right : undefined
                            text: vm.selectedDayNumber
                            font.pixelSize: 34
                            font.weight: Font.Light
                            color: "white"
                            scale: 1.0000000001
                            animation: Motion.spring(0.5, 1.0)
                        }
                    }
                }
            }

            // The day's events, or the empty day.
            KeyedTransition {
                objectName: "dayContent"
                width: dayColumn.width
                height: implicitHeight
                contentAlignment: Qt.AlignLeft | Qt.AlignTop
                key: vm.hasSelectedSection ? "section" : (vm.isToday ? "emptyToday" : "emptyDay")
                transition: CalendarViewRules.columnTransition()
                animation: root.spring04
                delegate: Item {
                    required property var key
                    width: dayColumn.width
                    implicitWidth: dayColumn.width
                    // The empty day sits between two spacers in the height the header leaves.
                    readonly property real spaceLeft: Math.max(emptyDay.implicitHeight, body.height - headerBox.height + 3)
                    implicitHeight: key === "section" ? sectionColumn.height + 14 : spaceLeft
                    CalendarSectionColumn {
                        id: sectionColumn
                        visible: parent.key === "section"
                        y: 7
                        width: dayColumn.width
                        section: parent.key === "section" ? vm.selectedSection : null
                        view: vm
                    }
                    Column {
                        id: emptyDay
                        objectName: "emptyDay"
                        visible: parent.key !== "section"
                        y: (parent.spaceLeft - implicitHeight) / 2
                        width: dayColumn.width
                        spacing: 4
                        // The weather line comes and goes as a whole; within it the symbol
                        // fades to a new one and the text blurs to a new one.
                        KeyedTransition {
                            objectName: "weatherLine"
                            width: implicitWidth
                            height: implicitHeight
                            visible: key !== null || leavingCount > 0
                            contentAlignment: Qt.AlignLeft | Qt.AlignVCenter
                            key: vm.isToday && vm.hasWeather ? "weather" : null
                            transition: Transitions.blurReplace(true)
                            animation: Motion.spring(0.3, 1.0)
                            delegate: HighlightButtonStyle {
                                property var key
                                mode: "opacity"
                                value: 0.2
                                pressAnimation: Motion.spring(0.25, 1.0)
                                onClicked: vm.openWeatherApp()
                                contentItem: Row {
                                    spacing: 5
                                    KeyedTransition {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: implicitWidth
                                        height: implicitHeight
                                        key: vm.weatherSymbol.length > 0 ? vm.weatherSymbol : null
                                        transition: Transitions.opacity()
                                        animation: Motion.spring(0.3, 1.0)
                                        delegate: SymbolImage {
                                            required property var key
                                            objectName: "weatherSymbol"
                                            name: key
                                            pointSize: 13
                                            weight: "semibold"
                                            color: {
                                                const first = vm.weatherColors.length > 0 ? vm.weatherColors[0] : "white"
                                                return first === "white" ? "white" : ColorPalette.color(first)
                                            }
                                        }
                                    }
                                    KeyedTransition {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: implicitWidth
                                        height: implicitHeight
                                        key: vm.weatherText
                                        transition: CalendarViewRules.blurScaleTransition(3)
                                        animation: Motion.spring(0.3, 1.0)
                                        delegate: Text {
                                            required property var key
                                            objectName: "weatherText"
                                            text: key
                                            textFormat: Text.PlainText
                                            font.pixelSize: 13
                                            font.weight: Font.Medium
                                            color: "white"
                                        }
                                    }
                                }
                            }
                        }
                        Column {
                            spacing: 2
                            bottomPadding: 9
                            Text {
                                objectName: "emptyFirstText"
                                text: vm.emptyFirstText
                                textFormat: Text.PlainText
                                font.pixelSize: 11
                                font.weight: Font.DemiBold
                                color: ColorPalette.systemGray
                                opacity: 0.85
                            }
                            Text {
                                objectName: "emptySecondText"
                                text: vm.emptySecondText
                                textFormat: Text.PlainText
                                font.pixelSize: 11
                                font.weight: Font.Medium
                                color: ColorPalette.systemGray
                                opacity: 0.45
                            }
                        }
                    }
                }
            }
        }

        // The side column: the agenda, or the month grid.
        KeyedTransition {
            id: sideColumn
            objectName: "sideColumn"
            visible: !root.compactMode
            width: root.compactMode ? 0 : body.columnWidth
            height: body.height
            contentAlignment: Qt.AlignLeft | Qt.AlignTop
            key: root.compactMode ? null : (vm.showsAgenda ? "agenda" : "monthGrid")
            transition: CalendarViewRules.sideTransition()
            animation: root.spring04
            delegate: Item {
                required property var key
                implicitWidth: sideColumn.width
                implicitHeight: key === "agenda" ? agenda.height : monthGrid.height
                width: sideColumn.width
                // The sections keep their identity by date: one arriving rises in, one
                // leaving rises out, the others slide to their places.
                CalendarKeyedList {
                    id: agenda
                    objectName: "agendaList"
                    visible: parent.key === "agenda" && count > 0
                    width: sideColumn.width
                    spacing: 7
                    model: parent.key === "agenda" ? root.viewModel.upcomingSections : null
                    transitionOf: function(item) { return CalendarViewRules.agendaTransition(item.isFirst === true) }
                    rowDelegate: Component {
                        CalendarSectionColumn {
                            property var row: ({})
                            property string rowKey
                            section: row && row.section ? row.section : null
                            view: root.viewModel
                        }
                    }
                }
                CalendarMonthGrid {
                    id: monthGrid
                    visible: parent.key === "monthGrid"
                    width: sideColumn.width
                    view: parent.key === "monthGrid" ? root.viewModel : null
                }
            }
        }
    }
}
