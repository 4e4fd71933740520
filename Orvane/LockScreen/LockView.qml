import QtQuick
import QtQuick.Window
import Orvane

// The widget layer over the lock screen: a row of small widgets under the
// system's clock and the now-playing card above its account area. The panel
// that hosts it gives it the screen's size; the model gives the numbers.
Item {
    id: root

    // The hosting panel's size in points.
    property size lockScreenSize: Qt.size(0, 0)
    readonly property alias model: vm

    implicitWidth: lockScreenSize.width
    implicitHeight: lockScreenSize.height

    LockViewModel { id: vm }

    // Hiding fades the layer with the lock model's own motion; a layer fed by
    // hand has none, so its opacity jumps.
    ModelAnimation on opacity {
        to: vm.isVisible ? 1 : 0
        model: vm.followsServices ? LockManager : null
        modelProperty: "isVisible"
    }

    // On screen while the hosting window shows; the layer's media poll and its
    // report follow it.
    readonly property bool isOnScreen: root.Window.window !== null && root.Window.window.visible
    onIsOnScreenChanged: isOnScreen ? vm.handleAppear() : vm.handleDisappear()
    Component.onCompleted: if (isOnScreen) vm.handleAppear()
    Component.onDestruction: if (vm.hasAppeared) vm.handleDisappear()

    // Top row: the widget strip below the system clock.
    KeyedTransition {
        id: strip
        objectName: "widgetStrip"
        x: Math.round((root.width - width) / 2) - 1.5
        y: vm.topPadding
        width: implicitWidth
        height: 22
        key: vm.showsStrip ? "strip" : null
        animation: Motion.spring(0.25, 1.0)
        transition: Transitions.asymmetric(
            Transitions.modifier({ blur: 4, opacity: 0, offsetY: -22 }, Transitions.neutral()),
            Transitions.modifier({ blur: 4, opacity: 0, offsetY: 22 }, Transitions.neutral()))
        delegate: VibrancyEffectView {
            property var key
            LockScreenWidgetRow {
                objectName: "widgetRow"
                model: vm
                height: 22
            }
        }
    }

    // Bottom row: the now-playing card above the system's account area.
    KeyedTransition {
        id: nowPlaying
        objectName: "nowPlayingSlot"
        x: Math.round((root.width - width) / 2)
        y: root.height - vm.bottomInset - height
        width: implicitWidth
        height: implicitHeight
        key: vm.showsNowPlaying ? "card" : null
        animation: vm.nowPlayingMotion
        transition: Transitions.asymmetric(
            Transitions.modifier(Transitions.scaleAndFade(0.25, 0), Transitions.scaleAndFade(1, 1)),
            Transitions.modifier(Transitions.scaleAndFade(0.95, 0), Transitions.scaleAndFade(1, 1)))
        delegate: LockNowPlayingCard {
            property var key
            model: vm
        }
    }
}
