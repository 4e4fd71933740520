import QtQuick
import Orvane

// One row of a feature pane's card: its content inset 3.5 on every edge, as
// high as the content asks. A row whose `shown` is false is not built at all.
// The row also tells the simulator's settings walker what it is: the bound
// setting (from its name `row.<setting>` unless given), the kind, title, value,
// whether it takes input, the control a click acts on and its accessory. The
// kind follows the content: a picker (an item with `picker`), a value adjuster
// (one with `slider`), a drop-down (one with `dropdown`), else a switch. An
// empty `kind` leaves the row unnamed, so the walker reads the rows inside it.
//   PaneRow { shown: Settings.enableFocus; ListToggle { ... } }
Item {
    id: root
    property bool shown: true
    property real padding: 3.5
    default property Component content
    readonly property alias item: loader.item

    property string key: objectName.indexOf("row.") === 0 ? objectName.substring(4) : ""
    property string kind: !item ? ""
                        : item.picker ? "picker"
                        : item.slider ? "value"
                        : item.dropdown ? "dropdown"
                        : "toggle"
    // none, info, soundPreview, permissionMissing or permissionGranted.
    property string accessoryKind: "none"
    readonly property string settingsRowKind: shown ? kind : ""
    readonly property string title: item && typeof item.title === "string" ? item.title : ""
    readonly property var value: item && item.value !== undefined ? item.value : Settings[key]
    readonly property bool rowEnabled: enabled && !(item && item.disabled === true)
    readonly property Item picker: item && item.picker ? item.picker : null
    readonly property Item controlItem: !item ? null
                                      : item.controlItem ? item.controlItem
                                      : item.picker ? item.picker
                                      : item.slider ? item.slider
                                      : item.dropdown ? item.dropdown
                                      : item.toggle ? item.toggle : item

    // Rows come and go with the pane spring (response 0.2, damping 1): the row
    // opens from no height as its content fades in, and a leaving row keeps its
    // content until it has closed. A row built shown starts open.
    property real reveal: 1
    ModelAnimation on reveal { to: root.shown ? 1 : 0; animation: Motion.spring(0.2, 1.0) }
    readonly property bool present: shown || reveal > 0.001
    readonly property real fullHeight: loader.item ? loader.item.implicitHeight + 2 * padding : 0

    visible: present
    opacity: Math.max(0, Math.min(1, reveal))
    clip: reveal < 1
    implicitWidth: (loader.item ? loader.item.implicitWidth : 0) + 2 * padding
    implicitHeight: present ? fullHeight * Math.max(0, Math.min(1, reveal)) : 0
    height: implicitHeight

    Loader {
        id: loader
        active: root.present
        x: root.padding
        y: root.padding
        width: root.width - 2 * root.padding
        sourceComponent: root.content
    }
}
