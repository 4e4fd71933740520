import QtQuick
import Orvane

// A translucent glass backdrop with a light inner edge and a dark outer edge. On
// system 26 or later it is our own glass; otherwise the heads-up material in a
// rounded, clipping container. The path is chosen once, when the view is made.
//   ClearGlassEffectView { anchors.fill: parent; cornerRadius: 24; samplesWindowServer: true }
Item {
    id: root

    property real cornerRadius: 0
    property bool samplesWindowServer: false

    readonly property bool usesGlass: chosen === 1
    property int chosen: 0   // 0 undecided, 1 glass, 2 material
    Component.onCompleted: chosen = Materials.isGlassAvailable() ? 1 : 2

    Loader {
        anchors.fill: parent
        sourceComponent: root.chosen === 1 ? glass : root.chosen === 2 ? material : null
    }

    Component {
        id: glass
        Item {
            ShaderEffect {
                anchors.fill: parent
                property size size: Qt.size(width, height)
                property real cornerRadius: root.cornerRadius
                property real tint: 0.0
                fragmentShader: "qrc:/Orvane/Effects/shaders/glass.frag.qsb"
            }
            ClearGlassBorderEffectView {
                anchors.fill: parent
                cornerRadius: root.cornerRadius
                showsOuterBorder: true
            }
        }
    }

    Component {
        id: material
        VisualEffectMaterial {
            material: Materials.HudWindow
            // The blending is fixed when the view is made.
            blendingMode: root.samplesWindowServer ? 0 : 1
            Component.onCompleted: blendingMode = blendingMode
            materialState: 1
            emphasized: true
            cornerRadius: root.cornerRadius
        }
    }
}
