import QtQuick
import QtQuick.Templates as T
import Orvane

// A thin line between groups of a WindowMenu's items; the arrow keys pass over it.
T.MenuSeparator {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 5
    verticalPadding: 1

    contentItem: Rectangle {
        implicitWidth: 188
        implicitHeight: 1
        color: Qt.rgba(0, 0, 0, 60 / 255)
    }
}
