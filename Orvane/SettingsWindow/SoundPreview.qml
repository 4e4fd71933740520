import QtQuick
import Orvane

// The play button beside a row that switches an alert sound on. The sound is
// loaded when the button shows and played once at touch-down, through the
// sound service's alert sounds; a sound that could not be loaded is silent.
//   SoundPreview { resources: "low-power"; type: "caf"; symbol: "play.circle.fill"; padding: 10 }
Item {
    id: root
    property string resources
    property string type: "caf"
    property string symbol: "play.circle.fill"
    property real padding: 10   // kept for callers; the inset is always 6
    property bool isPressed: false
    readonly property string settingsAccessory: "soundPreview"

    implicitWidth: icon.width + 12
    implicitHeight: icon.height

    Component.onCompleted: SettingsPaneServices.loadAlertSound(resources, type)

    SymbolImage {
        id: icon
        x: 6
        anchors.verticalCenter: parent.verticalCenter
        name: root.symbol
        weight: "medium"
        pointSize: 14
        opacity: 0.75
        color: root.isPressed ? ColorPalette.primary : ColorPalette.secondary
        Behavior on color { ColorAnimation { duration: 100; easing.type: Easing.OutQuad } }
    }
    MouseArea {
        anchors.fill: parent
        // Once at touch-down, however long the press is held or moved.
        onPressed: {
            if (root.isPressed) return
            root.isPressed = true
            SettingsPaneServices.playAlertSound(root.resources)
        }
        onReleased: root.isPressed = false
        onCanceled: root.isPressed = false
    }
    WindowBackgroundDragExclusion { anchors.fill: parent; z: -1 }
}
