import QtQuick
import Orvane

// One page of the first-launch walk-through: a title, a line of text and the
// button that moves on. The modal window's frame draws the rounded material
// behind it, so the page brings only its margins.
Item {
    id: page
    property QtObject controller
    property string title
    property string detail
    property string actionTitle: qsTrId("app.onboarding.continue")
    property bool darkAppearance: false
    signal action()

    implicitWidth: 460
    implicitHeight: 240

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
            // The frame's material is dark in both appearances.
            color: "white"
        }
        Text {
            width: parent.width
            text: page.detail
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            color: "#c7c7cc"
        }
        DefaultButton {
            objectName: "continue"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(implicitWidth, 180)
            text: page.actionTitle
            onClicked: page.action()
        }
    }
}
