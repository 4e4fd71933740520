import QtQuick

// The update window's content. The change log and the download arrive with the
// updater; the modal window's frame draws the rounded material behind it.
Item {
    id: update
    property QtObject controller
    property bool darkAppearance: false
    implicitWidth: 420
    implicitHeight: 200
    Text {
        anchors.centerIn: parent
        text: qsTrId("app.update.available")
        textFormat: Text.PlainText
        color: "white"
    }
}
