import QtQuick
import Orvane

// A material backdrop: our glass on system 26 or later unless `frosted` asks for
// the material look, otherwise a drawn material in a rounded, clipping container.
// The path is chosen once, when the view is made; later changes only update it.
//   GlassEffectView { anchors.fill: parent; cornerRadius: 16; variant: 7 }
//   GlassEffectView { material: Materials.HudWindow; frosted: true; cornerRadius: 10 }
Item {
    id: root

    property var material        // absent: menu
    property var blendingMode    // absent: behind-window
    property var materialState   // absent: active
    property var variant         // absent: 18; clamped to 0...19
    property var frosted
    property real cornerRadius: 0
    // The material's appearance when drawn (not glass): dark unless told.
    property bool dark: true

    readonly property int resolvedMaterial: Materials.resolvedMaterial(material)
    readonly property int resolvedBlendingMode: Materials.resolvedBlendingMode(blendingMode)
    readonly property int resolvedState: Materials.resolvedState(materialState)
    readonly property int resolvedVariant: Materials.resolvedVariant(variant)
    readonly property bool usesGlass: chosen === 1
    property int chosen: 0
    Component.onCompleted: chosen = (Materials.isGlassAvailable() && frosted !== true) ? 1 : 2

    Loader {
        anchors.fill: parent
        sourceComponent: root.chosen === 1 ? glass : root.chosen === 2 ? materialView : null
    }

    Component {
        id: glass
        ShaderEffect {
            property size size: Qt.size(width, height)
            property real cornerRadius: root.cornerRadius
            // Higher variants read as a milkier glass.
            property real tint: root.resolvedVariant / 19
            fragmentShader: "qrc:/Orvane/Effects/shaders/glass.frag.qsb"
        }
    }

    Component {
        id: materialView
        VisualEffectMaterial {
            material: root.resolvedMaterial
            blendingMode: root.resolvedBlendingMode
            materialState: root.resolvedState
            emphasized: true
            cornerRadius: root.cornerRadius
            dark: root.dark
        }
    }
}
