import QtQuick
import Orvane

// The calendar of the expanded notch, live or drawn into its picture. The
// expanded view loads it by address, so the calendar's views are loaded with the
// first one shown or drawn instead of with the notch at start.
CalendarView {
    // The NotchExpandedView it shows in.
    property var view

    controller: view ? view.controller : null
}
