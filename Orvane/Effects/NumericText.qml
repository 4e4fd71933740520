import QtQuick
import Orvane

// Text whose characters roll when they change, digit by digit from the right,
// with monospaced digits so the width does not jitter. Counting up, a new digit
// comes in from below and the old one leaves upwards; `countsDown` reverses it.
//
//   NumericText { text: Math.trunc(level * 100).toString(); font.pixelSize: 12; color: "white"
//                 animation: Motion.spring(0.5, 1.0) }
Item {
    id: root

    property string text
    property bool countsDown: false
    property font font
    property color color: "white"
    // The motion: `animation`, else the model's transaction for `modelProperty`.
    property var animation
    property QtObject model
    property string modelProperty

    FontMetrics { id: metrics; font: root.font }

    readonly property real digitWidth: {
        let widest = 0
        for (let d = 0; d <= 9; ++d) widest = Math.max(widest, metrics.advanceWidth(String(d)))
        return widest
    }
    readonly property var rollTransition: {
        const travel = metrics.height * 0.6 * (countsDown ? -1 : 1)
        return Transitions.asymmetric(
            Transitions.modifier({ offsetY: travel, opacity: 0, blur: 2 }, Transitions.neutral()),
            Transitions.modifier({ offsetY: -travel, opacity: 0, blur: 2 }, Transitions.neutral()))
    }

    implicitWidth: row.implicitWidth
    implicitHeight: metrics.height

    function isDigit(c) { return c >= "0" && c <= "9" }

    Row {
        id: row
        anchors.right: parent.right
        layoutDirection: Qt.RightToLeft   // cell 0 is the last character: places stay put as the text grows

        Repeater {
            model: root.text.length
            delegate: KeyedTransition {
                required property int index
                readonly property string character: root.text.charAt(root.text.length - 1 - index)
                key: character
                width: root.isDigit(character) ? root.digitWidth : metrics.advanceWidth(character)
                height: metrics.height
                animation: root.animation
                model: root.model
                modelProperty: root.modelProperty
                transition: root.rollTransition
                delegate: Text {
                    required property var key
                    text: key
                    textFormat: Text.PlainText
                    font: root.font
                    color: root.color
                    width: root.isDigit(key) ? root.digitWidth : implicitWidth
                    horizontalAlignment: Text.AlignHCenter
                }
            }
        }
    }
}
