import QtQuick
import Orvane

// A text at a size in points that may carry a fraction (13.5, 10.5, 8.5). Qt's
// font engines lay text out in whole pixels, so the text is laid out at
// TextFormatting.layoutScale times its size and drawn scaled back: its glyphs,
// size and wrapping are those of the size asked for. Outside text is shown as
// plain text unless a format is given.
//   PointText { text: title; pointSize: 13.5; weight: Font.DemiBold; color: "white" }
Item {
    id: root

    property string text
    property real pointSize: 13
    property int weight: Font.Normal
    property string family: Qt.application.font.family
    property real letterSpacing: 0
    property color color: "black"
    property int textFormat: Text.PlainText
    property int horizontalAlignment: Text.AlignLeft
    property int verticalAlignment: Text.AlignTop
    property int wrapMode: Text.NoWrap
    property int elide: Text.ElideNone
    property int maximumLineCount: 1000000
    readonly property real contentWidth: label.contentWidth / scaleUp
    readonly property real contentHeight: label.contentHeight / scaleUp
    readonly property int lineCount: label.lineCount
    readonly property bool truncated: label.truncated
    readonly property alias label: label

    readonly property real scaleUp: TextFormatting.layoutScale

    implicitWidth: label.implicitWidth / scaleUp
    implicitHeight: label.implicitHeight / scaleUp

    Text {
        id: label
        width: root.width * root.scaleUp
        height: root.height * root.scaleUp
        transformOrigin: Item.TopLeft
        scale: 1 / root.scaleUp
        text: root.text
        textFormat: root.textFormat
        color: root.color
        font.family: root.family
        font.pixelSize: Math.max(1, Math.round(root.pointSize * root.scaleUp))
        font.weight: root.weight
        font.letterSpacing: root.letterSpacing * root.scaleUp
        horizontalAlignment: root.horizontalAlignment
        verticalAlignment: root.verticalAlignment
        wrapMode: root.wrapMode
        elide: root.elide
        maximumLineCount: root.maximumLineCount
    }
}
