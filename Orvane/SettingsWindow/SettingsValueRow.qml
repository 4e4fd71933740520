import QtQuick
import Orvane

// A value row of a settings pane bound to one settings key (a number), padded
// 3.5 on every side.
Item {
    id: root
    property string key
    property string title
    property real lower: 0
    property real upper: 1
    property real step: 1
    property var suffix
    property int decimalPlaces: 0
    signal editingChanged(bool editing)
    signal valueEdited(real value)

    readonly property string settingsRowKind: "value"
    readonly property real value: Number(Settings[key])
    readonly property bool rowEnabled: true
    readonly property alias adjuster: adjuster
    readonly property Item controlItem: adjuster.slider

    implicitWidth: adjuster.implicitWidth + 7
    implicitHeight: adjuster.implicitHeight + 7
    width: parent ? parent.width : implicitWidth

    ValueAdjuster {
        id: adjuster
        x: 3.5
        y: 3.5
        width: root.width - 7
        title: root.title
        value: root.value
        lower: root.lower
        upper: root.upper
        step: root.step
        suffix: root.suffix
        decimalPlaces: root.decimalPlaces
        lowerClamp: true
        upperClamp: true
        controlSize: ValueAdjuster.ControlSize.Regular
        onEdited: v => { Settings[root.key] = v; root.valueEdited(v) }
        onEditingChanged: editing => root.editingChanged(editing)
    }
}
