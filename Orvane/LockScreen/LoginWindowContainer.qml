import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Orvane

// Hosts the login window's own elements: the large clock with the date under it,
// the status area with the Focus symbol, and the authentication hint. Where the
// system offers no elements it stays empty. Clicking a shown hint line calls
// `authHintTextClicked` (the owner decides what it does).
Item {
    id: container
    readonly property alias model: elements
    signal authHintTextClicked()

    LoginWindowContainerModel {
        id: elements
        inWindow: container.Window.window !== null && container.Window.window.visible
        onAuthHintTextClicked: container.authHintTextClicked()
    }

    Item {
        id: background
        objectName: "loginBackground"
        anchors.fill: parent
        visible: elements.isLoaded

        Text {
            id: clock
            objectName: "loginClock"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 180
            text: elements.clockText
            textFormat: Text.PlainText
            font.family: "Inter"
            font.pixelSize: 96
            font.weight: Font.DemiBold
            color: "white"
        }
        Text {
            objectName: "loginDate"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: clock.bottom
            anchors.topMargin: 6
            text: elements.dateText
            textFormat: Text.PlainText
            font.family: "Inter"
            font.pixelSize: 22
            font.weight: Font.DemiBold
            color: "white"
        }

        // The status area: the Focus symbol first.
        Row {
            objectName: "loginStatus"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 8
            visible: elements.hasStatusArea
            Item {
                objectName: "focusSymbolContainer"
                width: 18
                height: 22
                visible: elements.hasFocusSymbolContainer && !elements.focusSymbolHidden
                ModelAnimation on opacity { to: elements.focusSymbolOpacity; animation: Motion.easeInOut(0.2) }
                SymbolImage {
                    anchors.centerIn: parent
                    name: elements.focusSymbol
                    pointSize: 13
                    weight: "bold"
                    color: "white"
                }
                HoverHandler { id: focusHover }
                ToolTip.visible: focusHover.hovered && elements.focusTooltip.length > 0
                ToolTip.text: elements.focusTooltip
            }
        }

        // The authentication hint below the user's picture.
        Column {
            id: hint
            objectName: "authHint"
            visible: elements.hasHint
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: parent.height * 0.12
            spacing: 4
            Text {
                id: mainLine
                objectName: "mainHintLine"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: elements.hasMainHintLine && elements.mainHintShown
                opacity: elements.mainHintShown ? 1 : 0
                text: elements.mainHintText
                textFormat: Text.PlainText
                font.family: "Inter"
                font.pixelSize: 13
                color: "white"
            }
            Text {
                id: subLine
                objectName: "subHintLine"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: elements.hasSubHintLine
                text: elements.subHintText
                textFormat: Text.PlainText
                font.family: "Inter"
                font.pixelSize: 13
                color: Qt.rgba(1, 1, 1, 0.7)
            }
            function lineOf(item, exists) {
                return { exists: exists, hidden: !item.visible, alpha: item.opacity,
                         bounds: Qt.rect(item.x, item.y, item.width, item.height) }
            }
            TapHandler {
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: (point) => elements.handleAuthHintClick(3, point.position,
                    hint.lineOf(mainLine, elements.hasMainHintLine), hint.lineOf(subLine, elements.hasSubHintLine))
            }
        }
    }
}
