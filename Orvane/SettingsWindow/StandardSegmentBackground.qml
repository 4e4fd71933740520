import QtQuick
import Orvane

// The background the settings panes give their segmented pickers: black, inset
// 1 on every edge, its corners 0.5 tighter than the segment's. Only the
// context's corner radius matters.
//   SegmentedPicker { background: Component { StandardSegmentBackground {} } }
Item {
    property var context
    readonly property real innerCornerRadius: context ? context.cornerRadius - 0.5 : 0
    RoundedShape {
        objectName: "standardSegmentFill"
        anchors.fill: parent
        anchors.margins: 1
        radius: parent.innerCornerRadius
        fillColor: "black"
    }
}
