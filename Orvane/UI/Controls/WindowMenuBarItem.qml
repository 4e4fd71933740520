import QtQuick
import QtQuick.Templates as T
import Orvane

// One menu's title in a WindowMenuBar: highlighted while its menu is open or
// the pointer or the keyboard is on it.
T.MenuBarItem {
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
        verticalAlignment: Text.AlignVCenter
        color: control.down || control.highlighted ? control.palette.highlightedText : control.palette.text
    }

    background: Rectangle {
        implicitWidth: 20
        implicitHeight: 20
        color: control.palette.highlight
        visible: control.down || control.highlighted
    }
}
