import QtQuick
import QtQuick.Templates as T
import Orvane

// A drop-down menu of a WindowMenuBar: its items in a column on the base colour,
// with an outline and a slight shadow. Qt's menu template keeps the keyboard and
// pointer handling (arrows, Return, Escape, closing on a click elsewhere).
T.Menu {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    margins: 0
    padding: 1
    overlap: 2

    delegate: WindowMenuItem {}

    contentItem: ListView {
        implicitHeight: contentHeight
        model: control.contentModel
        // Scrolls only where the menu is taller than its window.
        interactive: Window.window ? contentHeight + control.topPadding + control.bottomPadding > Window.window.height
                                   : false
        clip: true
        currentIndex: control.currentIndex
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 20
        color: control.palette.base
        border.color: Qt.darker(control.palette.window, 1.4)
        Rectangle {
            z: -1
            x: 1
            y: 1
            width: parent.width
            height: parent.height
            color: control.palette.shadow
            opacity: 0.2
        }
    }
}
