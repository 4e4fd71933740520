import QtQuick
import Orvane

// A switch row of a settings pane bound to one settings key, padded 3.5 on
// every side. With `gated`, the row follows `allowed` (a permission): while it
// is missing the switch reads off, drops writes and is disabled, the stored
// value untouched. A setting this platform cannot honour is shown the same way,
// with an information button giving the reason.
Item {
    id: root
    property string key
    property string title
    property Component accessory
    property int alignment: ListToggle.ViewAlignment.Leading
    property bool gated: false
    property bool allowed: true
    // What the accessory is, for the simulator: none, info, soundPreview,
    // permissionMissing, permissionGranted.
    property string accessoryKind: unavailable ? "info" : "none"
    signal disabledTapped()

    readonly property string settingsRowKind: "toggle"
    readonly property string unavailableReason: SettingsPaneServices.unavailableReason(key)
    readonly property bool unavailable: unavailableReason.length > 0
    readonly property bool open: !unavailable && (!gated || allowed)
    readonly property bool value: gate.value
    readonly property bool rowEnabled: open
    readonly property alias toggleRow: row
    // What a click acts on.
    readonly property Item controlItem: row.toggle

    implicitWidth: row.implicitWidth + 7
    implicitHeight: row.implicitHeight + 7
    width: parent ? parent.width : implicitWidth

    GatedToggleBinding {
        id: gate
        condition: root.open
        target: Settings
        propertyName: root.key
    }

    Component {
        id: reasonButton
        InfoView {
            symbol: "info.circle.fill"
            symbolWeight: "medium"
            size: 13
            padding: 10
            hasHover: true
            description: root.unavailableReason
        }
    }

    ListToggle {
        id: row
        x: 3.5
        y: 3.5
        width: root.width - 7
        title: root.title
        accessory: root.unavailable ? reasonButton : root.accessory
        alignment: root.unavailable ? ListToggle.ViewAlignment.Leading : root.alignment
        minHeight: 34
        size: StyleRules.Small
        disabled: !root.open
        value: gate.value
        onEdited: v => gate.value = v
        onDisabledTapped: root.disabledTapped()
    }
}
