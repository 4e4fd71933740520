import QtQuick
import Orvane

// The month of the selected day: its name, the weekday symbols, and a row of
// seven day buttons per week. A tap selects the day in the calendar model.
Column {
    id: grid
    property CalendarViewModel view

    objectName: "monthGrid"
    readonly property var metrics: CalendarViewRules.gridMetricsMap(view ? view.gridRowCount : 0)
    readonly property real cellWidth: width / 7
    spacing: metrics.columnSpacing

    Text {
        objectName: "monthLabel"
        width: grid.width
        horizontalAlignment: grid.view && grid.view.hasNotch ? Text.AlignRight : Text.AlignLeft
        text: grid.view ? grid.view.monthLabel : ""
        textFormat: Text.PlainText
        font.pixelSize: 10
        font.weight: Font.DemiBold
        font.capitalization: Font.AllUppercase
        font.letterSpacing: 0.075
        color: ColorPalette.colors.OrvaneRoseColor
    }

    Column {
        width: grid.width
        Row {
            Repeater {
                model: grid.view ? grid.view.weekdays : null
                delegate: Text {
                    required property var item
                    objectName: "weekdaySymbol"
                    width: grid.cellWidth
                    height: grid.metrics.headerHeight
                    text: item.symbol
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                    color: item.isWeekend ? ColorPalette.systemGray : "white"
                    opacity: item.isWeekend ? 0.75 : 1
                }
            }
        }
        Repeater {
            model: grid.view ? grid.view.gridRows : null
            delegate: Row {
                id: week
                required property var item
                objectName: "weekRow"
                Repeater {
                    model: 7
                    delegate: Item {
                        id: slot
                        required property int index
                        readonly property var cell: index < week.item.cells.length ? week.item.cells[index] : null
                        readonly property bool isBlank: cell === null || cell.blank
                        width: grid.cellWidth
                        height: grid.metrics.rowHeight

                        HighlightButtonStyle {
                            id: dayButton
                            objectName: "dayCell"
                            anchors.fill: parent
                            visible: !slot.isBlank
                            enabled: !slot.isBlank
                            mode: "opacity"
                            value: 1.0
                            readonly property bool isSelected: !slot.isBlank && slot.cell.isSelected
                            readonly property bool isToday: !slot.isBlank && slot.cell.isToday
                            property string dayText: slot.isBlank ? "" : Number(slot.cell.dayNumber).toLocaleString(Qt.locale(), "f", 0)
                            onClicked: grid.view.selectDay(slot.cell.date)

                            // 0 at rest, 1 selected; the disc, the numbers and the marks follow it.
                            property real selection: 0
                            ModelAnimation on selection { to: dayButton.isSelected ? 1 : 0; animation: Motion.spring(0.2, 1.0) }

                            contentItem: Item {
                                Rectangle {
                                    objectName: "selectionDisc"
                                    anchors.centerIn: parent
                                    width: grid.metrics.discDiameter
                                    height: width
                                    radius: width / 2
                                    color: dayButton.isToday ? ColorPalette.colors.OrvaneRoseColor : "white"
                                    scale: 0.45 + 0.55 * dayButton.selection
                                    opacity: dayButton.selection
                                }
                                Text {
                                    objectName: "plainNumber"
                                    anchors.centerIn: parent
                                    text: dayButton.dayText
                                    textFormat: Text.PlainText
                                    font.pixelSize: 10
                                    font.weight: Font.Medium
                                    color: slot.isBlank ? "white"
                                        : slot.cell.numberColor === "white" ? "white" : ColorPalette.color(slot.cell.numberColor)
                                    opacity: (slot.isBlank ? 1 : slot.cell.numberOpacity) * (1 - dayButton.selection)
                                }
                                Text {
                                    objectName: "selectedNumber"
                                    anchors.centerIn: parent
                                    text: dayButton.dayText
                                    textFormat: Text.PlainText
                                    font.pixelSize: 10
                                    font.weight: Font.DemiBold
                                    color: dayButton.isToday ? "white" : "black"
                                    opacity: dayButton.selection
                                }
                                Item {
                                    anchors.bottom: parent.bottom
                                    anchors.bottomMargin: 1.5
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    width: 12
                                    height: 2.5
                                    opacity: 1 - dayButton.selection
                                    Rectangle {
                                        objectName: "monthStartMarker"
                                        visible: !slot.isBlank && slot.cell.marker !== "none"
                                        anchors.bottom: parent.bottom
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        width: slot.isBlank ? 0 : slot.cell.markerWidth
                                        height: slot.isBlank ? 0 : slot.cell.markerHeight
                                        radius: height / 2
                                        color: ColorPalette.colors.OrvaneRoseColor
                                    }
                                    Row {
                                        visible: !slot.isBlank && slot.cell.marker === "none"
                                        anchors.bottom: parent.bottom
                                        anchors.bottomMargin: 0.5
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        spacing: 1.5
                                        Repeater {
                                            model: slot.isBlank ? [] : slot.cell.dots
                                            delegate: Rectangle {
                                                required property var modelData
                                                objectName: "eventDot"
                                                width: 3
                                                height: 1.5
                                                radius: 0.75
                                                color: modelData.color
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
