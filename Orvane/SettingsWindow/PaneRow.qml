import QtQuick

// One row of a feature pane's card: its content inset 3.5 on every edge, as
// high as the content asks. A row whose `shown` is false is not built at all.
//   PaneRow { shown: Settings.enableFocus; ListToggle { ... } }
Item {
    id: root
    property bool shown: true
    property real padding: 3.5
    default property Component content
    readonly property alias item: loader.item

    visible: shown
    implicitWidth: (loader.item ? loader.item.implicitWidth : 0) + 2 * padding
    implicitHeight: shown && loader.item ? loader.item.implicitHeight + 2 * padding : 0
    height: implicitHeight

    Loader {
        id: loader
        active: root.shown
        x: root.padding
        y: root.padding
        width: root.width - 2 * root.padding
        sourceComponent: root.content
    }
}
