import QtQuick
import Orvane

// A row of application columns (icon over name) with a faint rule between
// neighbours, 318 wide inside the frame's container.
//   AppRow { gap: 28; apps: [{ "symbol": "music.note", "color": "OrvaneRoseColor", "name": "Music", "width": 60 }] }
Row {
    id: appRow
    property var apps: []
    property real gap: 28
    leftPadding: 12
    rightPadding: 12
    bottomPadding: 4
    spacing: 0

    Repeater {
        model: appRow.apps
        delegate: Row {
            required property var modelData
            required property int index
            spacing: 0
            Column {
                width: modelData.width || 60
                spacing: 6
                AppIconTile {
                    anchors.horizontalCenter: parent.horizontalCenter
                    symbol: modelData.symbol
                    tint: ColorPalette.color(modelData.color)
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: modelData.name
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: ColorPalette.primary
                }
            }
            Item {
                visible: index < appRow.apps.length - 1
                width: visible ? 1 + 2 * appRow.gap : 0
                height: parent.height
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 1
                    height: parent.height
                    color: ColorPalette.primary
                    opacity: 0.075
                }
            }
        }
    }
}
