import QtQuick

// The About window's content: the application's name and version.
Rectangle {
    id: about
    property QtObject controller
    property bool darkAppearance: true
    property string versionText
    implicitWidth: 300
    implicitHeight: 180
    radius: 6
    color: darkAppearance ? "#1c1c1e" : "#f5f5f7"
    Column {
        anchors.centerIn: parent
        spacing: 8
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Orvane"
            textFormat: Text.PlainText
            font.pixelSize: 22
            font.weight: Font.DemiBold
            color: about.darkAppearance ? "white" : "black"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: about.versionText
            textFormat: Text.PlainText
            color: about.darkAppearance ? "#c7c7cc" : "#3a3a3c"
        }
    }
}
