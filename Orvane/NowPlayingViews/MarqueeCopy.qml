import QtQuick
import Orvane

// One copy of the marquee's content: leading symbol, text (its first U+2219
// dimmed as a separate run, never through markup), trailing symbol.
Item {
    id: root
    property var model
    property color textColor: "white"
    property color leadingSymbolColor: "white"
    property color trailingSymbolColor: "white"
    property bool fadesSymbolsIn: false
    width: model.stringWidth
    height: model.stringHeight

    SymbolImage {
        id: leading
        name: root.model.leadingSymbol
        pointSize: root.model.leadingSymbolSize
        color: root.leadingSymbolColor
        weight: root.model.leadingSymbol === "apple.music.lossless" ? "bold" : "semibold"
        x: 0
        anchors.verticalCenter: parent.verticalCenter
        NumberAnimation on opacity { running: root.fadesSymbolsIn; from: 0; to: 1; duration: 100; easing.type: Easing.OutQuad }
    }
    Row {
        x: root.model.textOffset
        height: parent.height
        Repeater {
            model: root.model.runs
            PointText {
                objectName: "textRun"
                required property var modelData
                text: modelData.text
                pointSize: root.model.textSize
                weight: root.model.textWeight
                letterSpacing: root.model.kerning
                color: modelData.dimmed ? Qt.rgba(0.5, 0.5, 0.5, 0.55) : root.textColor
                height: root.height
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
    SymbolImage {
        name: root.model.trailingSymbol
        pointSize: root.model.trailingSymbolSize
        color: root.trailingSymbolColor
        weight: root.model.trailingSymbol === "apple.music.lossless" ? "bold" : "semibold"
        x: root.width - width
        anchors.verticalCenter: parent.verticalCenter
        NumberAnimation on opacity { running: root.fadesSymbolsIn; from: 0; to: 1; duration: 100; easing.type: Easing.OutQuad }
    }
}
