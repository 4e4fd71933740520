import QtQuick
import Orvane

// The expanded view of the notch. The calendar widget shows while the calendar
// is the expanded activity; the media player and the shared layout arrive with
// the now-playing views.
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

    Loader {
        objectName: "calendarLoader"
        anchors.fill: parent
        active: expanded.showsCalendar
        sourceComponent: CalendarView { controller: expanded.controller }
    }
}
