import QtQuick
import QtQuick.Templates as T
import Orvane

// A window's menu bar: one title per menu on the window's colour with a line
// under it. Drawn by us on Qt's menu bar template, which keeps its keyboard and
// pointer handling (arrows between titles and items, Escape, moving across the
// titles while a menu is open), without loading a Qt Quick Controls style.
//   WindowMenuBar { WindowMenu { title: "File"; WindowMenuItem { text: "Open"; onTriggered: owner.open() } } }
T.MenuBar {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    delegate: WindowMenuBarItem {}

    contentItem: Row {
        spacing: control.spacing
        Repeater { model: control.contentModel }
    }

    background: Rectangle {
        implicitHeight: 20
        color: control.palette.window
        // The line under the titles: 60 % of the window's colour darkened, 40 % of its outline
        // lightened, each channel rounded down as the desktop style mixes them.
        Rectangle {
            readonly property color dark: Qt.darker(control.palette.window, 1.2)
            readonly property color outline: Qt.lighter(Qt.darker(control.palette.window, 1.4), 1.4)
            function mixed(a, b) { return (Math.floor(a * 255 * 0.6) + Math.floor(b * 255 * 0.4)) / 255 }
            y: parent.height - height
            width: parent.width
            height: 1
            color: Qt.rgba(mixed(dark.r, outline.r), mixed(dark.g, outline.g), mixed(dark.b, outline.b), 1)
        }
    }
}
