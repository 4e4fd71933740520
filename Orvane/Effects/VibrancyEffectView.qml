import QtQuick

// Hosts content so that it renders with vibrancy. No vibrancy container exists
// here, so the content is shown plainly in a holder that takes exactly the
// content's size: it neither grows nor shrinks against it.
//   VibrancyEffectView { Text { text: qsTrId("lockscreen.title"); color: "white" } }
Item {
    id: root
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    width: implicitWidth
    height: implicitHeight

    Item {
        id: holder
        anchors.fill: parent
    }
}
