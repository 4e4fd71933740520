import QtQuick
import QtQuick.Window
import Orvane

// The expanded view of the notch: the media player, the calendar widget, or both
// side by side, by the controller's expanded activity. While the notch opens,
// closes or is closed, the calendar is drawn from a picture made ahead of time and
// the player is handed a picture of its control strip, so the motion never waits
// on live views; pointer input reaches the content only while fully open.
Item {
    id: expanded
    property NotchController controller
    readonly property NotchExpandedModel model: viewModel

    NotchExpandedModel {
        id: viewModel
        objectName: "expandedModel"
        controller: expanded.controller
        displayScale: expanded.Screen.devicePixelRatio
        renderer: snapshotRenderer
    }
    Component.onCompleted: viewModel.appear()

    readonly property var stripImage: viewModel.hasControlStripSnapshot ? viewModel.controlStripSnapshotImage : undefined
    readonly property var stripSize: viewModel.hasControlStripSnapshot ? viewModel.controlStripSnapshotSize : undefined
    readonly property var stripScale: viewModel.hasControlStripSnapshot ? viewModel.controlStripSnapshotScale : undefined

    component CalendarPicture: SnapshotView {
        objectName: "calendarSnapshot"
        image: viewModel.calendarSnapshotImage
        snapshotSize: viewModel.calendarSnapshotSize
        imageScale: viewModel.calendarSnapshotScale
    }

    Item {
        id: stack
        objectName: "expandedStack"
        anchors.fill: parent
        enabled: viewModel.acceptsPointer

        KeyedTransition {
            id: activityContent
            objectName: "activityContent"
            anchors.fill: parent
            key: expanded.controller ? expanded.controller.expandedActivityTransitionNonce : undefined
            transition: viewModel.activityTransition
            contentAlignment: Qt.AlignTop | Qt.AlignLeft
            delegate: Item {
                id: content
                property var key
                implicitWidth: activityContent.width
                implicitHeight: activityContent.height

                // Content on its way out keeps showing what it showed.
                property string activity: viewModel.activity
                property bool presented: viewModel.isPresented
                property bool expandedNow: viewModel.isExpanded
                readonly property bool retired: activityContent.key !== key
                onRetiredChanged: if (retired) {
                    activity = activity
                    presented = presented
                    expandedNow = expandedNow
                }

                // The player, once built, stays while the notch is closed, hidden (a
                // hidden player stands still): building it anew held each opening's
                // first frame by some 45 ms. It is built a piece at a time between
                // frames as soon as an opening draws near, so the first opening finds
                // it ready; an opening that comes first finishes it at once. It goes
                // when the activity changes.
                property bool playerKept: false
                Loader {
                    objectName: "nowPlayingContent"
                    anchors.fill: parent
                    active: content.activity === "nowPlaying"
                            && (content.presented || viewModel.isApproached || content.playerKept)
                    visible: content.presented
                    onLoaded: content.playerKept = true
                    onActiveChanged: if (!active) content.playerKept = false
                    sourceComponent: Loader {
                        asynchronous: !content.presented
                        Component.onCompleted: setSource("ExpandedPlayer.qml", { view: expanded, compactMode: false })
                    }
                }

                Loader {
                    objectName: "calendarPictureContent"
                    active: content.activity === "calendar" && viewModel.showsCalendarSnapshot
                    sourceComponent: CalendarPicture {}
                }
                Loader {
                    objectName: "calendarContent"
                    anchors.fill: parent
                    active: content.activity === "calendar" && !viewModel.showsCalendarSnapshot && content.expandedNow
                    sourceComponent: Loader { Component.onCompleted: setSource("ExpandedCalendar.qml", { view: expanded, compactMode: false }) }
                }

                property bool duoKept: false
                Loader {
                    objectName: "duoContent"
                    anchors.verticalCenter: parent.verticalCenter
                    active: content.activity === "duo"
                            && (content.presented || viewModel.isApproached || content.duoKept)
                    visible: content.presented
                    onLoaded: content.duoKept = true
                    onActiveChanged: if (!active) content.duoKept = false
                    sourceComponent: Row {
                        objectName: "duoRow"
                        spacing: 0
                        Item {
                            objectName: "duoPlayerColumn"
                            width: viewModel.duoColumnWidth
                            height: viewModel.duoColumnHeight
                            Loader {
                                anchors.fill: parent
                                asynchronous: !content.presented
                                Component.onCompleted: setSource("ExpandedPlayer.qml", { view: expanded, compactMode: true })
                            }
                        }
                        Item {
                            objectName: "duoDivider"
                            width: 1
                            height: viewModel.duoColumnHeight
                            Rectangle {
                                objectName: "duoDividerLine"
                                y: viewModel.dividerTopPadding
                                width: 1
                                height: Math.max(0, parent.height - viewModel.dividerTopPadding - 18)
                                color: Qt.rgba(1, 1, 1, 0.075)
                                antialiasing: true
                            }
                        }
                        Item {
                            objectName: "duoCalendarColumn"
                            width: viewModel.duoColumnWidth
                            height: viewModel.duoColumnHeight
                            clip: true
                            Loader {
                                active: viewModel.showsCalendarSnapshot
                                sourceComponent: CalendarPicture {}
                            }
                            Loader {
                                anchors.fill: parent
                                active: !viewModel.showsCalendarSnapshot
                                sourceComponent: Loader {
                                    asynchronous: !content.presented
                                    Component.onCompleted: setSource("ExpandedCalendar.qml", { view: expanded, compactMode: true })
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // The pictures are drawn here: out of sight, and far outside the window, out of
    // the pointer's reach. Not disabled: the controls would be drawn in their
    // disabled look.
    Item {
        id: renderHost
        objectName: "snapshotRenderHost"
        x: -100000
        y: -100000
        opacity: 0
    }
    ExpandedSnapshotRenderer {
        id: snapshotRenderer
        host: renderHost
        calendarContent: Qt.resolvedUrl("ExpandedCalendar.qml")
        controlStripContent: Qt.resolvedUrl("ExpandedControlStrip.qml")
        contentProperties: ({ view: expanded })
    }
}
