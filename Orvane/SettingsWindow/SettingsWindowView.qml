import QtQuick
import QtQuick.Controls

// The settings window's frame: the application's commands in its menu bar.
// The panes arrive with the settings subsystems.
Rectangle {
    id: root
    property QtObject commands
    color: "#f5f5f7"

    MenuBar {
        id: menuBar
        width: parent.width
        Menu {
            title: "Orvane"
            MenuItem { text: root.commands ? root.commands.aboutTitle : ""; onTriggered: root.commands.about() }
            MenuItem {
                text: root.commands ? root.commands.settingsTitle : ""
                visible: root.commands && root.commands.showsSettings
                height: visible ? implicitHeight : 0
                onTriggered: root.commands.settings()
            }
        }
        Menu {
            title: qsTrId("app.menu.help")
            MenuItem { text: qsTrId("menu.resetPermissions"); onTriggered: root.commands.resetPermissions() }
            MenuItem { text: qsTrId("menu.resetOnboarding"); onTriggered: root.commands.resetOnboarding() }
            MenuSeparator {}
            MenuItem { text: root.commands ? root.commands.sendFeedbackTitle : ""; onTriggered: root.commands.sendFeedback() }
        }
    }
    Shortcut {
        sequence: "Ctrl+,"
        enabled: root.commands && root.commands.showsSettings
        onActivated: root.commands.settings()
    }
}
