import QtQuick
import QtQuick.Window
import Qt5Compat.GraphicalEffects
import Orvane

// The layout every permission page shares: a mock of the desktop's permission
// alert over a soft glow, the description, a rounded container with the
// page's row, the hint and Continue. Pages fill the slots below; the window's
// key state (`Window.active`) brightens the mock Allow button.
//   PermissionPageFrame { glowColor: ColorPalette.accent; descriptionKey: "…"; badge: Component { … }
//                         row: Component { … }; onContinueClicked: controller.continueAction() }
Item {
    id: frame

    property string appName
    property color glowColor: ColorPalette.accent
    property Component badge
    property string descriptionKey
    property string hintKey: "onboarding.permission.allow"
    property Component row
    // Departures of the Accessibility page: its card icon, spacings, row container and label.
    property Component cardIcon: handTile
    property point badgeOffset: Qt.point(18, 18)
    property real cardSpacing: 18
    property real mockButtonsTopPadding: 0
    property Component rowContainer: standardContainer
    property Component continueLabel: standardLabel
    property bool continueTakesClicks: true
    readonly property bool atLeast26: StyleRules.isAtLeast26()
    // The page keeps the system's appearance, as the window's material does.
    readonly property color labelOnMaterial: ColorPalette.primary
    readonly property color secondaryLabelOnMaterial: ColorPalette.secondary
    readonly property bool windowIsKey: Window.active
    readonly property alias continueButton: continueButton
    signal continueClicked()

    implicitWidth: 464
    implicitHeight: column.implicitHeight + 36 + 48

    Column {
        id: column
        x: 24
        y: 36
        width: 416

        // The card zone, the glow rising behind it.
        Item {
            width: parent.width
            height: card.height + 24
            RadialGradient {
                // A 480-wide circle blurred by 124: a soft disc reaching to about 360.
                width: 480 + 2 * 124
                height: width
                x: (parent.width - width) / 2
                y: card.height / 2 - height / 2 - 200
                opacity: 0.1
                gradient: Gradient {
                    GradientStop { position: 0.0; color: frame.glowColor }
                    GradientStop { position: 0.45; color: frame.glowColor }
                    GradientStop { position: 0.5; color: Qt.rgba(frame.glowColor.r, frame.glowColor.g, frame.glowColor.b, 0) }
                }
            }
            MockPermissionAlert {
                id: card
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: frame.cardSpacing
                icon: frame.cardIcon
                badge: frame.badge
                badgeOffset: frame.badgeOffset
                mockButtonsTopPadding: frame.mockButtonsTopPadding
                windowIsKey: frame.windowIsKey
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 288
            text: qsTrId(frame.descriptionKey).arg(frame.appName)
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 15
            font.weight: Font.Medium
            color: frame.labelOnMaterial
        }
        Item {
            width: parent.width
            height: rowLoader.height + 64
            Loader {
                id: rowLoader
                y: 32
                anchors.horizontalCenter: parent.horizontalCenter
                sourceComponent: frame.rowContainer
            }
        }
        PointText {
            objectName: "hint"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 288
            height: 40
            text: qsTrId(frame.hintKey).arg(frame.appName)
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            pointSize: 14.5
            weight: Font.Medium
            color: frame.secondaryLabelOnMaterial
        }
        Item {
            width: parent.width
            height: continueButton.height + 18
            DefaultButton {
                id: continueButton
                objectName: "continue"
                y: 18
                x: 100
                width: parent.width - 200
                font.pixelSize: 14
                font.weight: Font.Normal
                text: qsTrId("common.continue")
                contentItem: Loader { sourceComponent: frame.continueLabel }
                // Hit testing off, as the page asks; the look stays.
                enabled: frame.continueTakesClicks
                opacity: 1
                onClicked: frame.continueClicked()
            }
        }
    }

    Component {
        id: standardLabel
        Text {
            text: qsTrId("common.continue")
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 14
            color: continueButton.labelColor
        }
    }
    Component {
        id: standardContainer
        Container {
            width: 358
            height: 120
            cornerRadius: 16
            innerPadding: 20
            isLight: false
            style: Container.Standard
            Loader { sourceComponent: frame.row }
        }
    }
    Component {
        id: handTile
        SymbolRectangle {
            name: "hand.raised.fill"
            color: ColorPalette.color("OrvaneTealColor")
            highlightColor: "transparent"
            symbolColor: "white"
            size: 52
            imageScale: SymbolRectangleMetrics.Medium
            symbolWeight: "medium"
            internalSymbolWeight: "medium"
            radiusMultiplier: frame.atLeast26 ? 0.26875 : 0.25
        }
    }
}
