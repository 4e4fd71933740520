import QtQuick
import Orvane

// The About tab: the update check and its two switches, and the two feedback
// links. The pane shows no error: a check that failed reads as one that found
// nothing, with the running version and the tick.
Item {
    id: pane
    objectName: "aboutPane"
    property bool windowIsKey: Window.active
    readonly property bool atLeast26: StyleRules.isAtLeast26()
    readonly property QtObject updates: PaneServices.updates
    readonly property bool available: updates.updateState === 1
    readonly property bool offered: updates.targetRelease !== null && updates.targetRelease !== undefined
    readonly property bool earlyBird: Settings.earlyBirdUpdates === true
    readonly property string titleKey: offered || available ? "common.updateNow" : "settings.about.checkUpdates"
    readonly property string versionText: {
        if (offered) {
            const release = updates.targetRelease
            const build = release.build_number
            return earlyBird && build !== null && build !== undefined && String(build).length > 0
                   ? release.tag_name + " (" + build + ")" : release.tag_name
        }
        return earlyBird ? PaneServices.appVersionWithBuild : PaneServices.appVersion
    }
    readonly property alias check: check
    readonly property alias updateButton: updateButton

    implicitWidth: 480
    implicitHeight: cards.implicitHeight

    AboutCheck { id: check }

    Column {
        id: cards
        width: parent.width
        spacing: 16

        Section {
            objectName: "updateSection"
            property string cardName: "update"
            width: parent.width
            // Larger than the other panes' cards; the section adds 4 on system 26.
            topCornerRadius: 14
            bottomCornerRadius: 14

            Item {
                objectName: "row.checkForUpdates"
                implicitHeight: updateButton.implicitHeight + 12
                height: implicitHeight
                TopNestedButtonStyle {
                    id: updateButton
                    objectName: "updateButton"
                    // For the simulator: the title and the version it shows.
                    readonly property string settingsRowKind: "button"
                    readonly property string key: "checkForUpdates"
                    readonly property string title: check.isLoading ? "" : qsTrId(pane.titleKey)
                    readonly property string value: check.isLoading ? "" : pane.versionText
                    readonly property bool rowEnabled: enabled
                    readonly property Item controlItem: updateButton
                    x: 6; y: 6
                    width: parent.width - 12
                    topLeftCornerRadius: 9; topRightCornerRadius: 9
                    bottomLeftCornerRadius: 4; bottomRightCornerRadius: 4
                    elementMinHeight: 34
                    font.pixelSize: 14
                    enabled: !check.isLoading
                    onClicked: check.run()
                    contentItem: Item {
                        implicitHeight: 20
                        ActivityIndicator {
                            objectName: "progress"
                            anchors.centerIn: parent
                            width: 16; height: 16
                            running: check.isLoading
                            visible: check.isLoading
                        }
                        Row {
                            anchors.fill: parent
                            visible: !check.isLoading
                            spacing: 4
                            Item {
                                anchors.verticalCenter: parent.verticalCenter
                                width: title.width
                                height: title.height
                                Text {
                                    id: title
                                    objectName: "updateTitle"
                                    text: qsTrId(pane.titleKey)
                                    textFormat: Text.PlainText
                                    font.pixelSize: 14
                                    color: ColorPalette.primary
                                    // While an update waits, drawn only through the sheen.
                                    visible: !pane.available
                                }
                                MovingSheen {
                                    objectName: "updateSheen"
                                    anchors.fill: title
                                    source: title
                                    visible: pane.available
                                    active: pane.available
                                    edgeColor: Qt.rgba(title.color.r, title.color.g, title.color.b, 0.9)
                                }
                            }
                            Item { width: Math.max(0, parent.width - title.width - version.width - 8); height: 1 }
                            // Lighter than the button in the dark appearance, darker in the light one.
                            BlendModeItem {
                                objectName: "versionBlend"
                                anchors.verticalCenter: parent.verticalCenter
                                width: version.width
                                height: version.height
                                blendMode: ColorPalette.dark ? "plusLighter" : "plusDarker"
                                Text {
                                    id: version
                                    objectName: "versionText"
                                    width: Math.max(0, Math.min(implicitWidth, updateButton.availableWidth - title.width - 8))
                                    elide: Text.ElideRight
                                    text: pane.versionText
                                    textFormat: Text.PlainText
                                    font.family: "monospace"
                                    font.pixelSize: 13
                                    color: Qt.rgba(ColorPalette.secondary.r, ColorPalette.secondary.g,
                                                   ColorPalette.secondary.b, 0.6)
                                }
                            }
                        }
                    }
                }
            }
            PaneRow {
                objectName: "row.automaticallyCheckForUpdates"
                PaneHeaderRow {
                    symbol: "gear.badge"
                    title: qsTrId("settings.about.automaticallyCheckForUpdates")
                    value: Settings.automaticallyCheckForUpdates === true
                    windowIsKey: pane.windowIsKey
                    onEdited: v => Settings.automaticallyCheckForUpdates = v
                }
            }
            PaneRow {
                objectName: "row.earlyBirdUpdates"
                PaneHeaderRow {
                    symbol: "bird.fill"
                    title: qsTrId("settings.about.earlyBirdUpdates")
                    value: pane.earlyBird
                    windowIsKey: pane.windowIsKey
                    onEdited: v => Settings.earlyBirdUpdates = v
                }
            }
        }

        Section {
            objectName: "feedbackSection"
            property string cardName: "feedback"
            width: parent.width
            topCornerRadius: 12
            bottomCornerRadius: 14

            Item {
                objectName: "row.feedbackNote"
                implicitHeight: note.implicitHeight + 26
                height: implicitHeight
                Column {
                    id: note
                    x: 13; y: 13
                    width: parent.width - 26
                    spacing: 12
                    Text {
                        width: parent.width
                        text: qsTrId("settings.about.feedback.description")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: ColorPalette.primary
                    }
                    Row {
                        spacing: 4
                        SymbolImage {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "hourglass.tophalf.filled"
                            pointSize: 12
                            color: ColorPalette.secondary
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTrId("settings.about.feedback.estimatedReply")
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: ColorPalette.secondary
                        }
                    }
                }
            }
            Item {
                objectName: "row.links"
                implicitHeight: sendFeedback.implicitHeight + 11
                height: implicitHeight
                BottomNestedButtonStyle {
                    id: sendFeedback
                    objectName: "sendFeedback"
                    readonly property string settingsRowKind: "button"
                    readonly property string key: "sendFeedback"
                    readonly property string title: text
                    readonly property bool rowEnabled: enabled
                    readonly property Item controlItem: sendFeedback
                    x: 6; y: 5
                    width: (parent.width - 12 - 6) / 2
                    // Radii chosen per system, taken as they are: the outer corner rounder.
                    adjustsForSystem: false
                    topLeftCornerRadius: pane.atLeast26 ? 5 : 4; topRightCornerRadius: pane.atLeast26 ? 5 : 4
                    bottomLeftCornerRadius: pane.atLeast26 ? 13 : 9; bottomRightCornerRadius: pane.atLeast26 ? 5 : 4
                    elementMinHeight: 34
                    font.pixelSize: 14
                    text: qsTrId("settings.about.feedback.sendFeedback")
                    onClicked: PaneServices.openFeedback(false)
                }
                BottomNestedButtonStyle {
                    id: joinCommunity
                    objectName: "joinCommunity"
                    readonly property string settingsRowKind: "button"
                    readonly property string key: "joinCommunity"
                    readonly property string title: text
                    readonly property bool rowEnabled: enabled
                    readonly property Item controlItem: joinCommunity
                    x: sendFeedback.x + sendFeedback.width + 6; y: 5
                    width: sendFeedback.width
                    adjustsForSystem: false
                    topLeftCornerRadius: pane.atLeast26 ? 5 : 4; topRightCornerRadius: pane.atLeast26 ? 5 : 4
                    bottomLeftCornerRadius: pane.atLeast26 ? 5 : 4; bottomRightCornerRadius: pane.atLeast26 ? 13 : 9
                    elementMinHeight: 34
                    font.pixelSize: 14
                    text: qsTrId("settings.about.feedback.joinDiscord")
                    onClicked: PaneServices.openFeedback(true)
                }
            }
        }
    }
}
