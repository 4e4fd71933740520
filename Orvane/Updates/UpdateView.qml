import QtQuick
import Qt5Compat.GraphicalEffects
import Orvane

// The update window's content: the icon in its glow, the version badge
// (current → new), the change log as a column of cards, and the footer with
// Remind Me Later and the main button, which becomes a progress bar while the
// update is fetched and then offers the restart in a shorter window.
Item {
    id: view
    property QtObject controller
    // The window keeps the system's appearance.
    property bool darkAppearance: ColorPalette.dark
    // The view model; a test may give its own.
    property UpdateViewModel model: UpdateViewModel {}
    readonly property QtObject manager: model ? model.manager : null
    readonly property bool installing: model ? model.isInstalling : false
    readonly property bool restartLayout: model ? model.showsRestartState : false
    readonly property var release: manager ? manager.targetRelease : null
    readonly property bool hasRelease: release !== null && release !== undefined
    readonly property bool atLeast26: StyleRules.isAtLeast26()
    readonly property color pink: ColorPalette.color("OrvanePinkColor")
    readonly property color violet: ColorPalette.color("OrvaneVioletColor")
    readonly property color primary: ColorPalette.colorFor("PrimaryLabel", darkAppearance)
    readonly property color secondary: ColorPalette.colorFor("SecondaryLabel", darkAppearance)

    // 0 in the offer, 1 in the restart layout, on the 0.35-s spring with a bounce of 0.3.
    property real restartIn: 0
    ModelAnimation on restartIn { to: view.restartLayout ? 1 : 0; animation: Motion.springDuration(0.35, 0.3) }

    implicitWidth: 464
    implicitHeight: restartLayout ? 312 : 560
    width: implicitWidth
    height: implicitHeight
    clip: true

    // The header: icon, glows, particles and the version badge.
    Item {
        id: header
        objectName: "header"
        y: 12
        width: parent.width
        height: 10 + 140 + 5 + badge.height + 10

        RadialGradient {
            width: 440 + 2 * 124
            height: width
            x: (header.width - width) / 2
            y: 10 + 70 - height / 2 - 160
            opacity: 0.15
            gradient: Gradient {
                GradientStop { position: 0.0; color: view.pink }
                GradientStop { position: 0.45; color: view.pink }
                GradientStop { position: 0.5; color: Qt.rgba(view.pink.r, view.pink.g, view.pink.b, 0) }
            }
        }
        RadialGradient {
            width: 160 + 2 * 52
            height: width
            x: (header.width - width) / 2
            y: 10 + 70 - height / 2 + 6
            opacity: 0.15
            gradient: Gradient {
                GradientStop { position: 0.0; color: Qt.lighter(view.violet, 1.15) }
                GradientStop { position: 0.4; color: Qt.lighter(view.pink, 1.15) }
                GradientStop { position: 0.5; color: Qt.rgba(view.pink.r, view.pink.g, view.pink.b, 0) }
            }
        }
        IntroAppIcon {
            id: icon
            objectName: "appIcon"
            size: 140
            x: (header.width - width) / 2
            y: 10
        }
        // Only in the dark appearance of the key window: otherwise the emitter is not there at all.
        Loader {
            active: view.darkAppearance && view.Window.active
            width: 440
            height: 440
            x: (header.width - width) / 2
            y: 10 + 70 - height / 2 - 32
            sourceComponent: AmbianceParticles {
                objectName: "particles"
                birthRate: 8.5
                lifespan: 3.5
                enabled: false
            }
        }
        Container {
            id: badge
            objectName: "badge"
            x: (header.width - width) / 2
            y: 10 + 140 + 5
            width: implicitWidth
            height: implicitHeight
            cornerRadius: view.atLeast26 ? 11.5 : 10
            innerPadding: 10
            Row {
                leftPadding: 5
                rightPadding: 5
                height: Math.max(current.height, next.height)
                Row {
                    id: current
                    spacing: 8
                    // Blurs, fades and collapses into the restart layout.
                    width: (implicitWidth + 10) * (1 - view.restartIn)
                    opacity: 1 - view.restartIn
                    clip: true
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        objectName: "currentVersion"
                        text: view.model ? view.model.currentVersion : ""
                        textFormat: Text.PlainText
                        font.family: "monospace"
                        font.weight: Font.Medium
                        font.pixelSize: 13
                        color: view.primary
                        opacity: 0.95
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    SymbolImage {
                        name: "arrow.right"
                        pointSize: 11
                        weight: "semibold"
                        color: view.primary
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                Item {
                    id: next
                    width: view.hasRelease ? newVersion.implicitWidth : spinner.width
                    height: Math.max(newVersion.implicitHeight, spinner.height)
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        id: newVersion
                        objectName: "newVersion"
                        visible: view.hasRelease
                        text: !view.hasRelease ? ""
                              : (view.model && view.model.earlyBirdUpdates ? view.release.displayVersionWithBuild
                                                                          : view.release.displayVersion)
                        textFormat: Text.PlainText
                        font.family: "monospace"
                        font.weight: Font.Medium
                        font.pixelSize: 13
                        color: view.primary
                        opacity: 0.95
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    // A small spinner while no release is known.
                    Item {
                        id: spinner
                        objectName: "spinner"
                        visible: !view.hasRelease
                        width: 12
                        height: 12
                        anchors.verticalCenter: parent.verticalCenter
                        Rectangle {
                            anchors.fill: parent
                            radius: width / 2
                            color: "transparent"
                            border.width: 1.5
                            border.color: view.secondary
                        }
                    }
                }
            }
        }
    }

    // The change log.
    Flickable {
        id: changelog
        objectName: "changelog"
        y: header.y + header.height - 12 * view.restartIn
        width: parent.width
        height: Math.max(0, footerArea.y - y)
        contentHeight: cards.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        opacity: 1 - view.restartIn
        visible: opacity > 0
        layer.enabled: true
        layer.effect: OpacityMask {
            maskSource: LinearGradient {
                width: changelog.width
                height: changelog.height
                gradient: Gradient {
                    GradientStop { position: 0.0; color: "transparent" }
                    GradientStop { position: 0.1; color: "black" }
                }
            }
        }
        Column {
            id: cards
            x: 24
            y: 24
            width: changelog.width - 48
            spacing: 10
            Repeater {
                model: view.manager ? view.manager.changelog : []
                delegate: ChangelogSectionView {
                    required property var modelData
                    required property int index
                    objectName: "card" + index
                    width: cards.width
                    item: modelData
                    visible: modelData.notes.length > 0
                    showsSymbol: modelData.symbol !== "megaphone.fill"
                    isExpanded: view.model ? view.model.expanded[index] === true : false
                    darkAppearance: view.darkAppearance
                    onToggled: if (view.model) view.model.toggleExpanded(index)
                }
            }
        }
    }

    // The footer. A failure shows no text: the window returns to its offer.
    Item {
        id: footerArea
        width: parent.width
        height: footer.height
        y: view.height - height

        Item {
            id: footer
            width: parent.width
            height: 2 + 24 + 40 + 24
            Rectangle {
                width: parent.width
                height: 1
                color: view.primary
                opacity: 0.1
            }
            Row {
                x: 24
                y: 2 + 24
                spacing: 12
                DefaultButtonStyle {
                    id: remindLater
                    objectName: "remindLater"
                    width: (footer.width - 48 - 12) / 2
                    text: qsTrId("update.action.remindLater")
                    enabled: !view.installing && !view.restartLayout
                    onClicked: if (view.model) view.model.remindLater()
                }
                DefaultButtonStyle {
                    id: mainButton
                    objectName: view.restartLayout ? "restart" : "install"
                    width: (footer.width - 48 - 12) / 2
                    text: view.restartLayout && view.model ? view.model.restartTitle : qsTrId("common.install")
                    contentItem.opacity: view.installing ? 0 : 1
                    onClicked: if (view.model && !view.installing) view.model.mainAction()
                    // The bar: a track and the accent fill growing from the leading edge.
                    Item {
                        id: bar
                        objectName: "progressBar"
                        x: 12 + 4
                        width: mainButton.width - 2 * (12 + 4)
                        height: 5
                        anchors.verticalCenter: parent.verticalCenter
                        opacity: view.installing ? 1 : 0
                        enabled: false
                        property real fraction: 0
                        ModelAnimation on fraction {
                            to: view.manager ? view.manager.progressBar : 0
                            animation: Motion.spring(0.8, 1.0)
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: height / 2
                            color: ColorPalette.quinary
                        }
                        Rectangle {
                            objectName: "progressFill"
                            width: bar.width * Math.max(0, Math.min(1, bar.fraction))
                            height: parent.height
                            radius: height / 2
                            color: ColorPalette.accent
                        }
                    }
                }
            }
        }
    }
}
