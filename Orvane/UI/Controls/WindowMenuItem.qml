import QtQuick
import QtQuick.Templates as T
import Orvane

// One command of a WindowMenu: its title, highlighted under the pointer or the
// keyboard. The arrow keys pass over a disabled item but not over a hidden one:
// an item that is hidden should be disabled too (and given no height).
T.MenuItem {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 6
    spacing: 6

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        color: control.down || control.highlighted ? control.palette.highlightedText : control.palette.text
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 20
        color: control.palette.highlight
        visible: control.down || control.highlighted
    }
}
