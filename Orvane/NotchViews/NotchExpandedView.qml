import QtQuick
import Orvane

// The expanded view of the notch. The calendar widget shows while the calendar
// is the expanded activity, the media player while now playing is and the notch
// is expanded, expanding or collapsing.
Item {
    id: expanded
    property NotchController controller

    property bool showsCalendar: false
    function refreshActivity() { showsCalendar = CalendarViewRules.showsCalendar(expanded.controller) }
    onControllerChanged: refreshActivity()
    Component.onCompleted: refreshActivity()
    Connections {
        target: expanded.controller
        function onExpandedActivityChanged() { expanded.refreshActivity() }
    }

    Item {
        id: playerPlacement
        anchors.fill: parent
        property bool showsPlayer: false
        property bool compensatesForNotch: false
        function refresh() {
            showsPlayer = MediaPlayerPlacement.showsPlayer(expanded.controller)
            compensatesForNotch = MediaPlayerPlacement.screenHasNotch(expanded.controller)
        }
        Component.onCompleted: refresh()
        Connections {
            target: expanded
            function onControllerChanged() { playerPlacement.refresh() }
        }
        Connections {
            target: expanded.controller
            function onExpandedActivityChanged() { playerPlacement.refresh() }
            function onIsExpandedChanged() { playerPlacement.refresh() }
            function onIsExpandingChanged() { playerPlacement.refresh() }
            function onIsCollapsingChanged() { playerPlacement.refresh() }
        }

        Loader {
            objectName: "mediaPlayerLoader"
            anchors.fill: parent
            active: playerPlacement.showsPlayer
            sourceComponent: MediaPlayer {
                notchController: expanded.controller
                compensatesForNotch: playerPlacement.compensatesForNotch
                hasExpand: true
                hasTranslucency: false
                blendMode: "normal"
                centerMarqueeText: false
                compactMode: false
                titleSymbolColor: Qt.rgba(ColorPalette.systemGray.r, ColorPalette.systemGray.g, ColorPalette.systemGray.b, 0.85)
                fixedProgressSectionWidth: undefined
                showsControlHoverEffect: true
                allowsArtworkFlip: true
                artworkTapAction: null
            }
        }
    }

    Loader {
        objectName: "calendarLoader"
        anchors.fill: parent
        active: expanded.showsCalendar
        sourceComponent: CalendarView { controller: expanded.controller }
    }
}
