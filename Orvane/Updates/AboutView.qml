import QtQuick

// The About window's content: the application's name and version. The modal
// window's frame draws the rounded material behind it.
Item {
    id: about
    property QtObject controller
    property bool darkAppearance: true
    property string versionText
    implicitWidth: 300
    implicitHeight: 180
    Column {
        anchors.centerIn: parent
        spacing: 8
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Orvane"
            textFormat: Text.PlainText
            font.pixelSize: 22
            font.weight: Font.DemiBold
            color: "white"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: about.versionText
            textFormat: Text.PlainText
            color: "#c7c7cc"
        }
    }
}
