import QtQuick
import QtQuick.Templates as T
import Orvane

// The settings window's view: the application's commands in the menu bar, then
// the sidebar of grouped tabs (224 wide), a divider and the pane area (395
// wide), at least 621 high. The pane area shows the effective tab's pane in a
// scrolling column, keyed by the tab so a new tab starts at the top, under a
// 50-point header with the tab's tile and title, and a fade.
Rectangle {
    id: root
    property QtObject commands
    property real sectionSpacing: 16
    // Whether a new tab's pane is built a slice at a time (else at once, as the first one is).
    property bool buildsPanesInSlices: false
    property bool windowIsKey: Window.active
    readonly property string effectiveTab: SettingsWindowModel.effectiveTab
    readonly property var headerTab: SettingsWindowModel.tabInfo(effectiveTab, SettingsWindowModel.sidebar)
    readonly property bool atLeast26: StyleRules.isAtLeast26()
    readonly property alias header: header

    color: "transparent"
    implicitWidth: 224 + 1 + 395
    implicitHeight: menuBar.height + 621

    // Drawn by our own controls: a Qt Quick Controls style would be loaded for these
    // alone, and its libraries and types stay in memory after the window closes.
    WindowMenuBar {
        id: menuBar
        objectName: "menuBar"
        width: parent.width
        WindowMenu {
            objectName: "appMenu"
            title: "Orvane"
            WindowMenuItem {
                objectName: "about"
                text: root.commands ? root.commands.aboutTitle : ""
                onTriggered: root.commands.about()
            }
            WindowMenuItem {
                objectName: "settings"
                readonly property bool shown: root.commands !== null && root.commands.showsSettings
                text: root.commands ? root.commands.settingsTitle : ""
                visible: shown
                // The arrow keys pass over disabled items only.
                enabled: shown
                height: shown ? implicitHeight : 0
                onTriggered: root.commands.settings()
            }
        }
        WindowMenu {
            objectName: "helpMenu"
            title: qsTrId("app.menu.help")
            WindowMenuItem {
                objectName: "resetPermissions"
                text: qsTrId("menu.resetPermissions")
                onTriggered: root.commands.resetPermissions()
            }
            WindowMenuItem {
                objectName: "resetOnboarding"
                text: qsTrId("menu.resetOnboarding")
                onTriggered: root.commands.resetOnboarding()
            }
            WindowMenuSeparator {}
            WindowMenuItem {
                objectName: "sendFeedback"
                text: root.commands ? root.commands.sendFeedbackTitle : ""
                onTriggered: root.commands.sendFeedback()
            }
        }
    }
    Shortcut {
        sequence: "Ctrl+,"
        enabled: root.commands && root.commands.showsSettings
        onActivated: root.commands.settings()
    }

    Item {
        id: main
        y: menuBar.height
        width: root.width
        height: root.height - menuBar.height

        GlassEffectView {
            id: backdrop
            anchors.fill: parent
            material: Materials.Menu
            blendingMode: 0
            materialState: 0
            frosted: true
            cornerRadius: 0
            dark: ColorPalette.dark
        }
        WindowBackgroundDragArea { anchors.fill: parent }

        // The sidebar.
        Column {
            id: sidebar
            objectName: "sidebar"
            x: 12
            y: 3
            width: 224 - 24
            opacity: root.windowIsKey ? 1 : 0.5
            Item { width: 1; height: 50 }
            // One section per group, kept while the groups change in place.
            Repeater {
                model: SettingsWindowModel.sidebar.length
                delegate: SettingsSection {
                    required property int index
                    readonly property var modelData: SettingsWindowModel.sidebar[index]
                    width: sidebar.width
                    title: modelData.title
                    tabs: modelData.tabs
                    titlePadding: 6
                    windowIsKey: root.windowIsKey
                }
            }
        }

        Rectangle {
            x: 224
            width: 1
            height: parent.height
            color: ColorPalette.quaternary
        }

        // The pane area.
        Item {
            id: paneArea
            objectName: "paneArea"
            x: 225
            width: 395
            height: parent.height
            clip: true

            // One scroll view per effective tab: a new tab's pane is built across frames,
            // off screen, while the one shown stays; once whole it takes the old one's place
            // in a single frame, and the old one goes. Building a pane in one go would hold
            // up the interface for as long as it takes.
            ListModel { id: panes }
            // Panes are numbered as they are asked for; the one shown is the newest built.
            property int nextSerial: 0
            property int shownSerial: 0
            function addPane(tab) { panes.append({ tab: tab, serial: nextSerial++ }) }
            // The panes a newer built one replaced, on the next turn (not while the
            // list is still making that one).
            function dropReplaced() {
                while (panes.count > 1 && panes.get(0).serial < shownSerial) panes.remove(0)
            }
            Connections {
                target: root
                function onEffectiveTabChanged() { paneArea.addPane(root.effectiveTab) }
            }
            Component.onCompleted: addPane(root.effectiveTab)
            Repeater {
                id: paneColumns
                model: panes
                delegate: Flickable {
                    id: paneColumnFlick
                    required property string tab
                    required property int serial
                    readonly property bool built: paneLoader.status === Loader.Ready
                    // Shown once built, in place of the one before; until a newer one is built
                    // this one stays, though it is no longer the effective tab's.
                    readonly property bool settingsLeaving: serial !== paneArea.nextSerial - 1
                    visible: built && serial === paneArea.shownSerial
                    onBuiltChanged: {
                        if (!built || serial <= paneArea.shownSerial) return
                        paneArea.shownSerial = serial
                        Qt.callLater(paneArea.dropReplaced)
                    }
                    y: 50
                    width: paneArea.width
                    height: paneArea.height - 50
                    contentWidth: width
                    contentHeight: stack.height
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    T.ScrollBar.vertical: OverlayScrollBar { objectName: "paneScrollBar"; policy: T.ScrollBar.AsNeeded }
                    Column {
                        id: stack
                        readonly property real sidePadding: root.atLeast26 ? 16 : 14
                        x: sidePadding
                        y: 3
                        width: paneColumnFlick.width - 2 * sidePadding
                        height: implicitHeight + 3 + sidePadding
                        spacing: root.sectionSpacing
                        Loader {
                            id: paneLoader
                            objectName: "pane"
                            width: stack.width
                            // The first pane of a window is built with it, so it opens whole.
                            asynchronous: root.buildsPanesInSlices && paneColumnFlick.serial > 0
                            source: SettingsWindowModel.paneUrl(paneColumnFlick.tab)
                            onLoaded: if (item.spacing !== undefined) item.spacing = root.sectionSpacing
                        }
                    }
                }
            }
            // Content scrolled up under the header fades out through the top 64 points of the
            // pane area (clear at 0.1, 0.15 at 0.35, whole at 0.85 of them). The backdrop there is
            // one plain colour, so it is drawn over the content with the opposite alpha: the same
            // picture as masking the content, without a texture of the whole pane. The blur band
            // of the top 56 points is left out: it reaches the column (from 50) at under a quarter
            // of a point, which no pixel shows.
            Rectangle {
                id: fade
                readonly property color backdropColor: Qt.tint(root.Window.window ? root.Window.window.color : "white",
                                                               Materials.fillFor(backdrop.resolvedMaterial,
                                                                                 backdrop.resolvedState, true, backdrop.dark))
                width: parent.width
                height: 64
                gradient: Gradient {
                    GradientStop { position: 0.1; color: fade.backdropColor }
                    GradientStop { position: 0.35; color: Qt.rgba(fade.backdropColor.r, fade.backdropColor.g,
                                                                  fade.backdropColor.b, 0.85) }
                    GradientStop { position: 0.85; color: Qt.rgba(fade.backdropColor.r, fade.backdropColor.g,
                                                                  fade.backdropColor.b, 0) }
                }
            }

            Item {
                id: header
                objectName: "header"
                width: parent.width
                height: 50
                opacity: root.windowIsKey ? 1 : 0.5
                SymbolRectangle {
                    id: headerTile
                    objectName: "headerTile"
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    name: root.headerTab.symbol || ""
                    text: root.headerTab.isCalendar ? SettingsWindowModel.dayNumber : undefined
                    color: ColorPalette.color(root.headerTab.color || "OrvaneStoneColor")
                    highlightColor: "transparent"
                    symbolColor: root.headerTab.isCalendar ? ColorPalette.color("OrvaneStoneDarkColor") : "white"
                    foreheadColor: root.headerTab.isCalendar ? ColorPalette.color("OrvaneRoseColor") : undefined
                    size: 22
                    imageScale: root.headerTab.mediumScale ? SymbolRectangleMetrics.Medium : SymbolRectangleMetrics.Small
                    // Given explicitly: the tile keeps the multiplier as given.
                    radiusMultiplier: root.atLeast26 ? 0.33375 : 0.315
                    layer.enabled: !root.windowIsKey
                    layer.effect: ColorAdjustEffect { desaturation: 1 }
                }
                Text {
                    objectName: "headerTitle"
                    x: headerTile.x + headerTile.width + 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.headerTab.title || ""
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: ColorPalette.primary
                }
            }
        }
    }
}
