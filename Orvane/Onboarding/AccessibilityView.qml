import QtQuick
import Orvane

// The last permission page: key access for the volume and brightness displays,
// shown live by a demonstration of the notch's display over the wallpaper.
PermissionPageFrame {
    id: view
    property QtObject controller
    property AccessibilityViewModel page
    readonly property bool waiting: page ? page.isWaitingForAccessibilityReturn : false

    glowColor: ColorPalette.color("OrvaneAmberColor")
    descriptionKey: "onboarding.accessibility.permissionDescription"
    hintKey: "onboarding.permission.open"
    cardSpacing: 6
    badgeOffset: Qt.point(18, 16.5)
    mockButtonsTopPadding: 12
    continueTakesClicks: page ? page.acceptsClicks : true
    cardIcon: Component {
        Item {
            width: 64
            height: 64
            SymbolImage {
                anchors.centerIn: parent
                anchors.verticalCenterOffset: -5
                name: "lock.fill"
                pointSize: 56
                color: ColorPalette.color("OrvaneStoneColor")
            }
        }
    }
    badge: Component {
        SymbolRectangle {
            name: "accessibility"
            color: ColorPalette.color("OrvaneSkyDarkColor")
            highlightColor: "transparent"
            symbolColor: "white"
            size: 23
            imageScale: SymbolRectangleMetrics.ExtraLarge
            symbolWeight: "medium"
            internalSymbolWeight: "medium"
            radiusMultiplier: StyleRules.isAtLeast26() ? 0.26875 : 0.25
        }
    }
    rowContainer: Component {
        PreviewContainer {
            objectName: "preview"
            width: 358
            frameHeight: 120
            cornerRadius: 16
            innerPadding: 0
            usesWallpaper: true
            isLight: false
            alignment: Qt.AlignTop
            wallpaper: Component {
                PreviewWallpaperBackground {
                    blurRadius: 6
                    pictureScale: 1.06
                    pictureWidth: 427
                    offset: Qt.size(0, 24)
                }
            }
            Item {
                width: 358
                height: 120
                DummyNotch {
                    objectName: "demoNotch"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: view.page && view.page.hasNotch ? 0 : 8
                    kind: view.page ? view.page.demoKind : "brightness"
                    progress: view.page ? view.page.demoProgress : 0.72
                    isMuted: view.page ? view.page.demoIsMuted : false
                    usesNotchPresentation: view.page ? view.page.hasNotch : true
                    hasNotification: view.page ? view.page.hasDemoNotification : true
                    showsLabel: true
                }
            }
        }
    }
    continueLabel: Component {
        Item {
            implicitHeight: continueText.implicitHeight
            Text {
                id: continueText
                anchors.fill: parent
                text: qsTrId("common.continue")
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 14
                color: view.continueButton.labelColor
                opacity: view.waiting ? 0 : 1
            }
            Text {
                id: waitingText
                anchors.fill: parent
                text: qsTrId("common.waiting")
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 14
                color: view.continueButton.labelColor
                // Drawn only through the sheen below.
                visible: false
            }
            // The moving sheen over the waiting text, only while waiting.
            MovingSheen {
                anchors.fill: waitingText
                source: waitingText
                visible: view.waiting
                active: view.waiting
                edgeColor: Qt.rgba(waitingText.color.r, waitingText.color.g, waitingText.color.b, 0.9)
            }
        }
    }
    onContinueClicked: if (page) page.continueAction()
    Component.onCompleted: if (page) page.startDemo()
    Component.onDestruction: if (page) page.stopDemo()
}
