import QtQuick
import QtQuick.Controls

// One page of the first-launch walk-through: a title, a line of text and the
// button that moves on.
Rectangle {
    id: page
    property QtObject controller
    property string title
    property string detail
    property string actionTitle: qsTrId("app.onboarding.continue")
    property bool darkAppearance: false
    signal action()

    implicitWidth: 460
    implicitHeight: 240
    radius: 12
    color: darkAppearance ? "#1c1c1e" : "#f5f5f7"

    Column {
        anchors.centerIn: parent
        width: parent.width - 64
        spacing: 14
        Text {
            width: parent.width
            text: page.title
            textFormat: Text.PlainText
            font.pixelSize: 20
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            color: page.darkAppearance ? "white" : "black"
        }
        Text {
            width: parent.width
            text: page.detail
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            color: page.darkAppearance ? "#c7c7cc" : "#3a3a3c"
        }
        Button {
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.actionTitle
            onClicked: page.action()
        }
    }
}
