import QtQuick
import Orvane

// The first row of a feature card: a symbol, tinted with the accent while its
// switch is on and the window is key (else secondary at 0.6), then the switch.
//   PaneHeaderRow { symbol: "moon.fill"; title: qsTrId("common.focus"); value: Settings.enableFocus
//                   onEdited: v => Settings.enableFocus = v }
Item {
    id: root
    property string symbol
    property string title
    property bool value: false
    property bool lit: value
    property bool disabled: false
    property Component accessory
    property int alignment: ListToggle.ViewAlignment.Leading
    property real symbolSize: 13
    property real symbolWidth: 0          // 0: the symbol's own width
    property real symbolLeading: 9
    property bool windowIsKey: Window.active
    readonly property color tint: lit && windowIsKey ? ColorPalette.accent
                                                     : Qt.rgba(ColorPalette.secondary.r, ColorPalette.secondary.g,
                                                               ColorPalette.secondary.b, ColorPalette.secondary.a * 0.6)
    readonly property alias toggle: toggle
    readonly property alias symbolItem: symbolImage
    // The switch, where a click acts.
    readonly property Item controlItem: toggle.toggle

    signal edited(bool value)
    signal disabledTapped()

    implicitHeight: toggle.implicitHeight
    implicitWidth: symbolImage.width + symbolLeading + 1 + toggle.implicitWidth

    SymbolImage {
        id: symbolImage
        objectName: "headerSymbol"
        x: root.symbolLeading + (root.symbolWidth > 0 ? (root.symbolWidth - width) / 2 : 0)
        anchors.verticalCenter: parent.verticalCenter
        name: root.symbol
        pointSize: root.symbolSize
        weight: "medium"
        color: root.tint
    }
    ListToggle {
        id: toggle
        x: root.symbolLeading + (root.symbolWidth > 0 ? root.symbolWidth : symbolImage.width) + 1
        width: root.width - x
        anchors.verticalCenter: parent.verticalCenter
        title: root.title
        value: root.value
        disabled: root.disabled
        accessory: root.accessory
        alignment: root.alignment
        onEdited: v => root.edited(v)
        onDisabledTapped: root.disabledTapped()
    }
}
