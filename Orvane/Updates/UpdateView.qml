import QtQuick

// The update window's content. The change log and the download arrive with the updater.
Rectangle {
    id: update
    property QtObject controller
    property bool darkAppearance: false
    implicitWidth: 420
    implicitHeight: 200
    radius: 12
    color: darkAppearance ? "#1c1c1e" : "#f5f5f7"
    Text {
        anchors.centerIn: parent
        text: qsTrId("app.update.available")
        textFormat: Text.PlainText
        color: update.darkAppearance ? "white" : "black"
    }
}
