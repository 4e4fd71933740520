import QtQuick
import Orvane

// The expanded view of the notch: its media player and calendar arrive with the
// now-playing and calendar views; until then the open notch is empty.
Item {
    id: expanded
    property NotchController controller
}
