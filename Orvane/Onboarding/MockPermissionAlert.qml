import QtQuick
import Orvane

// The mock permission alert of the permission pages: an icon with its badge,
// two placeholder lines and two buttons that do nothing.
Item {
    id: card

    property Component icon
    property Component badge
    property point badgeOffset: Qt.point(18, 18)
    property real spacing: 18
    property real mockButtonsTopPadding: 0
    property bool windowIsKey: true
    readonly property real radius: StyleRules.isAtLeast26() ? 22 : 12

    width: 184
    height: stack.implicitHeight + 30

    // Shadowed as one group.
    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 1
        anchors.bottomMargin: -1
        radius: card.radius
        color: ColorPalette.color("ModalShadow")
    }
    RoundedShape {
        anchors.fill: parent
        radius: card.radius
        fillColor: ColorPalette.color("ModalBackground")
        strokeWidth: 1
        strokePlacement: RoundedShape.Centred
        strokeColor: ColorPalette.color("ModalBorder")
    }
    RoundedShape {
        anchors.fill: parent
        anchors.margins: 0.5
        radius: card.radius - 0.5
        strokeWidth: 1
        strokeColor: ColorPalette.color("ModalHighlight")
    }

    Column {
        id: stack
        x: 15
        y: 15
        width: parent.width - 30
        spacing: card.spacing

        // The icon group, its badge on the lower-right corner.
        Item {
            width: parent.width
            height: iconLoader.height + 10
            Loader {
                id: iconLoader
                y: 5
                anchors.horizontalCenter: parent.horizontalCenter
                sourceComponent: card.icon
            }
            Loader {
                anchors.centerIn: iconLoader
                anchors.horizontalCenterOffset: card.badgeOffset.x
                anchors.verticalCenterOffset: card.badgeOffset.y
                sourceComponent: card.badge
            }
        }
        Column {
            width: parent.width
            spacing: 8
            Rectangle {
                x: 24
                width: parent.width - 48
                height: 6.5
                radius: height / 2
                color: ColorPalette.tertiary
            }
            Rectangle {
                x: 48
                width: parent.width - 96
                height: 6
                radius: height / 2
                color: ColorPalette.quaternary
            }
        }
        Item {
            width: parent.width
            height: buttons.height + card.mockButtonsTopPadding
            Row {
                id: buttons
                y: card.mockButtonsTopPadding
                width: parent.width
                spacing: 8
                // The bordered mock button: blank, as wide as it may be.
                Rectangle {
                    width: parent.width - allow.width - parent.spacing
                    height: 24
                    radius: 6
                    color: ColorPalette.color("BorderedButtonBackground")
                    border.width: 0.5
                    border.color: ColorPalette.color("ButtonBorder")
                }
                // The prominent mock button: brighter while the window is key.
                Rectangle {
                    id: allow
                    width: 58
                    height: 24
                    radius: 6
                    color: card.windowIsKey ? ColorPalette.accent : ColorPalette.systemGray
                    Rectangle {
                        anchors.centerIn: parent
                        width: parent.width - 14
                        height: 5
                        radius: 2.5
                        color: Qt.rgba(1, 1, 1, card.windowIsKey ? 0.4 : 0.15)
                    }
                }
            }
        }
    }
}
