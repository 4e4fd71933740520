import QtQuick
import QtQuick.Templates as T
import Orvane

// A settings row with its content on the left and a small bordered close button
// at the right end. The button starts the owner's `action` once: from the press
// on it shows a spinner and ignores further presses for as long as the row lives.
//   ListButton { minHeight: 36; action: () => model.remove(entry); Text { text: entry.name } }
Item {
    id: root
    readonly property real horizontalPadding: 12
    property real minHeight: 36
    property bool disabled: false
    property var action
    property bool isLoading: false
    default property alias content: contentRow.data
    readonly property alias closeButton: closeButton

    function startAction() {
        if (isLoading) return
        isLoading = true
        // The action runs on a later turn of the main thread, as a task would.
        const work = action
        if (typeof work === "function") Qt.callLater(work)
    }

    implicitWidth: contentRow.implicitWidth + closeButton.implicitWidth + 2 + 12 + 2 * horizontalPadding
    implicitHeight: Math.max(minHeight, contentRow.implicitHeight, closeButton.implicitHeight)

    Row {
        id: contentRow
        x: root.horizontalPadding
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
    }
    BorderedButtonStyle {
        id: closeButton
        objectName: "closeButton"
        anchors.right: parent.right
        anchors.rightMargin: root.horizontalPadding + 2
        anchors.verticalCenter: parent.verticalCenter
        adjustsForSystem: false
        cornerRadius: StyleRules.isAtLeast26() ? 9 : 8
        elementMinHeight: 23
        innerPadding: 3.5
        enabled: !root.disabled
        onClicked: root.startAction()
        contentItem: Item {
            implicitWidth: 16
            implicitHeight: 16
            property real loadingLevel: 0
            ModelAnimation on loadingLevel { to: root.isLoading ? 1 : 0; animation: Motion.easeOut(0.1) }
            SymbolImage {
                objectName: "cross"
                anchors.centerIn: parent
                name: "xmark"
                weight: "bold"
                pointSize: 10
                color: ColorPalette.secondary
                opacity: 1 - parent.loadingLevel
            }
            Item {
                objectName: "spinner"
                anchors.centerIn: parent
                width: 16
                height: 16
                scale: 0.75
                opacity: parent.loadingLevel
                visible: root.isLoading
                Repeater {
                    model: 8
                    Rectangle {
                        required property int index
                        x: 7
                        y: 1
                        width: 2
                        height: 4.5
                        radius: 1
                        color: ColorPalette.secondary
                        opacity: 0.25 + 0.75 * index / 7
                        transform: Rotation { origin.x: 1; origin.y: 7; angle: index * 45 }
                    }
                }
                RotationAnimation on rotation {
                    running: root.isLoading && root.visible
                    from: 0; to: 360; duration: 1000
                    loops: Animation.Infinite
                }
            }
        }
    }
}
