import QtQuick
import Orvane

// The first row of a feature card: the feature's symbol, white tinted by the
// accent while the feature is on and the window is key (else secondary at 0.6),
// beside the feature's switch row.
Item {
    id: root
    property string symbol
    property alias key: toggle.key
    property alias title: toggle.title
    property alias accessory: toggle.accessory
    property alias alignment: toggle.alignment
    property alias gated: toggle.gated
    property alias allowed: toggle.allowed
    property alias accessoryKind: toggle.accessoryKind
    property bool windowIsKey: Window.active
    readonly property alias toggle: toggle
    signal disabledTapped()

    readonly property bool lit: toggle.value && windowIsKey
    readonly property color tint: lit ? ColorPalette.accent
                                      : Qt.rgba(ColorPalette.secondary.r, ColorPalette.secondary.g, ColorPalette.secondary.b,
                                                ColorPalette.secondary.a * 0.6)

    implicitHeight: toggle.implicitHeight
    width: parent ? parent.width : implicitWidth

    SymbolImage {
        id: icon
        objectName: "featureSymbol"
        x: 3.5 + 9
        anchors.verticalCenter: parent.verticalCenter
        name: root.symbol
        weight: "medium"
        // The size of the text around it, as in the feature panes' headers.
        pointSize: 13
        color: root.tint
    }
    SettingsToggleRow {
        id: toggle
        x: icon.x + icon.width + 1 - 3.5
        width: root.width - x
        onDisabledTapped: root.disabledTapped()
    }
}
