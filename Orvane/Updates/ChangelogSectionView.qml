import QtQuick
import QtQuick.Templates as T
import Orvane

// One card of the change log: a header row (symbol tile, title, chevron) that
// opens and closes the card, and while open one row per note, all divided by
// hairlines. Notes are plain text: nothing in them is read as markup.
Item {
    id: card
    // {symbol, color, title, notes: [{id, text}]}
    property var item
    property bool showsSymbol: true
    property bool isExpanded: false
    property bool darkAppearance: ColorPalette.dark
    readonly property real radius: StyleRules.isAtLeast26() ? 13.5 : 12
    readonly property var notes: item && item.notes ? item.notes : []
    signal toggled()

    implicitHeight: column.implicitHeight
    height: implicitHeight

    // The chevron's turn and the rows follow the 0.2-s spring.
    property real openIn: 0
    ModelAnimation on openIn { to: card.isExpanded ? 1 : 0; animation: Motion.spring(0.2, 1.0) }

    // The card: a pale fill, a hairline border and, in the light appearance, a soft shadow.
    Rectangle {
        anchors.fill: parent
        anchors.topMargin: card.darkAppearance ? 0 : 1
        anchors.bottomMargin: card.darkAppearance ? 0 : -1
        radius: card.radius
        color: Qt.rgba(0, 0, 0, card.darkAppearance ? 0 : 0.1)
    }
    Rectangle {
        objectName: "cardFill"
        anchors.fill: parent
        radius: card.radius
        color: card.darkAppearance ? Qt.rgba(1, 1, 1, 0.05) : Qt.rgba(1, 1, 1, 0.75)
        border.width: 1
        border.color: card.darkAppearance ? Qt.rgba(1, 1, 1, 0.075) : Qt.rgba(0, 0, 0, 0.125)
    }

    Column {
        id: column
        width: parent.width
        T.AbstractButton {
            id: header
            objectName: "cardHeader"
            width: parent.width
            height: 38
            onClicked: card.toggled()
            contentItem: Item {}
            background: Item {}
            SymbolRectangle {
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                name: card.item ? card.item.symbol : ""
                color: card.item ? ColorPalette.color(card.item.color) : "gray"
                highlightColor: "transparent"
                symbolColor: "white"
                size: 20
                imageScale: SymbolRectangleMetrics.Small
                radiusMultiplier: StyleRules.isAtLeast26() ? 0.35375 : 0.335
            }
            Text {
                objectName: "cardTitle"
                x: 10 + 20 + 7
                width: parent.width - x - 7 - chevron.width - 12
                anchors.verticalCenter: parent.verticalCenter
                text: card.item ? card.item.title : ""
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: ColorPalette.colorFor("PrimaryLabel", card.darkAppearance)
            }
            SymbolImage {
                id: chevron
                objectName: "chevron"
                x: parent.width - 12 - width
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.down"
                pointSize: 11
                weight: "semibold"
                color: ColorPalette.colorFor("TertiaryLabel", card.darkAppearance)
                rotation: 180 * card.openIn
            }
        }
        Repeater {
            model: card.isExpanded ? card.notes : []
            delegate: Item {
                required property var modelData
                objectName: "note"
                width: column.width
                height: row.implicitHeight + 24 + 1
                opacity: card.openIn
                Rectangle {
                    width: parent.width
                    height: 1
                    color: ColorPalette.colorFor("PrimaryLabel", card.darkAppearance)
                    opacity: 0.1
                }
                Row {
                    id: row
                    x: 12
                    y: 1 + 12
                    width: parent.width - 24
                    Item {
                        visible: card.showsSymbol
                        width: visible ? 23 : 0
                        height: bullet.height + 0.5
                        SymbolImage {
                            id: bullet
                            objectName: "bullet"
                            y: 0.5
                            name: card.item ? card.item.symbol : ""
                            pointSize: 11
                            weight: "semibold"
                            color: ColorPalette.colorFor("SecondaryLabel", card.darkAppearance)
                        }
                    }
                    Text {
                        objectName: "noteText"
                        width: row.width - (card.showsSymbol ? 23 : 0)
                        text: modelData.text
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        lineHeightMode: Text.FixedHeight
                        lineHeight: font.pixelSize + 4 + 2.5
                        font.pixelSize: 13
                        color: ColorPalette.colorFor("PrimaryLabel", card.darkAppearance)
                    }
                }
            }
        }
    }
}
