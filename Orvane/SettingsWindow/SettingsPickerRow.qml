import QtQuick
import Orvane

// A segmented picker row of a settings pane bound to one settings key (an
// enumeration by case name): framed to `frameHeight`, padded 8 at the top and
// sides and 7.5 at the bottom.
Item {
    id: root
    property string key
    property real frameHeight: 68
    property alias elements: picker.elements
    property alias content: picker.content
    property alias background: picker.background
    property alias textProvider: picker.textProvider
    property alias titled: picker.titled
    property alias showsSelectionHighlight: picker.showsSelectionHighlight
    readonly property alias picker: picker
    readonly property Item controlItem: picker

    readonly property string settingsRowKind: "picker"
    readonly property string title: ""
    readonly property var value: Settings[key]
    readonly property bool rowEnabled: true

    width: parent ? parent.width : implicitWidth
    implicitHeight: frameHeight + 8 + 7.5

    SegmentedPicker {
        id: picker
        x: 8
        y: 8
        width: root.width - 16
        height: root.frameHeight
        selectedItem: root.value
        onEdited: v => Settings[root.key] = v
    }
}
