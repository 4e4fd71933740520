import QtQuick
import Orvane

// A material drawn by us in a rounded, clipping container. Nothing behind another
// window can be read on X11, so a behind-window material is a translucent fill
// that the compositor lays over the desktop.
//   VisualEffectMaterial { material: Materials.HudWindow; cornerRadius: 12 }
Rectangle {
    property int material: Materials.Menu
    property int blendingMode: 0
    property int materialState: 1
    property bool emphasized: true
    property real cornerRadius: 0
    // The appearance the fill is drawn for; dark unless the window follows the system's.
    property bool dark: true

    radius: cornerRadius
    clip: true
    color: Materials.fillFor(material, materialState, emphasized, dark)
}
