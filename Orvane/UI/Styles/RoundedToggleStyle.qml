import QtQuick
import Orvane

// An on/off control drawn as a borderless rounded plate: the label fills the
// offered space; the plate shows while on or, with `showsHoverEffect`, while
// hovered (at once on entering, fading with a 0.25 spring on leaving); the
// control shrinks to 0.85 while pressed. Every press end toggles `isOn` once,
// also when the pointer was released outside. Disabled it shows no plate and
// takes no input.
Item {
    id: root
    property bool isOn: false
    property real cornerRadius: 16
    property bool showsHoverEffect: false
    // The appearance the plate is drawn for; a host with a scheme of its own sets it.
    property bool isDark: ColorPalette.dark
    // Off: presses and hovers pass to whatever lies beneath, and the look stays.
    property bool allowsHitTesting: true
    default property alias label: holder.data
    readonly property bool isHovering: area.containsMouse
    readonly property bool isPressed: area.pressed
    readonly property bool plateShown: StyleRules.togglePlateShows(enabled, isOn, isHovering, showsHoverEffect)
    signal toggled()

    opacity: enabled ? 1 : 0.5
    containmentMask: hitShape

    RoundedShape {
        id: hitShape
        anchors.fill: parent
        radius: root.cornerRadius
    }
    RoundedShape {
        objectName: "plate"
        anchors.fill: parent
        radius: root.cornerRadius
        fillColor: ColorPalette.colorFor("QuaternaryLabel", root.isDark)
        ModelAnimation on opacity { id: plateMotion; to: 0 }
    }
    Item {
        id: holder
        anchors.fill: parent
    }

    // The press spring carries every change that comes with the press or its end
    // (the plate on release); leaving the hover fades the plate; anything else
    // shows or hides it at once.
    property bool pressChanging: false
    property bool plateWasShown: false
    function refreshPlate(cause) {
        const shown = StyleRules.togglePlateShows(enabled, isOn, area.containsMouse, showsHoverEffect)
        if (shown === plateWasShown) return
        plateWasShown = shown
        if (cause === "press") plateMotion.animateTo(shown ? 1 : 0, Motion.springDuration(0.35, 0.3))
        else if (cause === "hover" && !shown) plateMotion.animateTo(0, Motion.spring(0.25, 1.0))
        else plateMotion.snapTo(shown ? 1 : 0)
    }
    Component.onCompleted: { plateWasShown = plateShown; plateMotion.snapTo(plateShown ? 1 : 0) }
    onIsHoveringChanged: refreshPlate("hover")
    onIsOnChanged: refreshPlate(pressChanging ? "press" : "")
    onEnabledChanged: refreshPlate("")
    onShowsHoverEffectChanged: refreshPlate("")

    ModelAnimation on scale { to: root.isPressed ? 0.85 : 1; animation: Motion.springDuration(0.35, 0.3) }

    MouseArea {
        id: area
        anchors.fill: parent
        enabled: root.enabled && root.allowsHitTesting
        hoverEnabled: true
        onReleased: {
            root.pressChanging = true
            root.isOn = !root.isOn
            root.toggled()
            root.pressChanging = false
        }
    }
}
