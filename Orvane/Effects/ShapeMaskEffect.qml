import QtQuick
import QtQuick.Window
import Orvane

// A layer effect that keeps the layered item inside a rounded rectangle with
// continuous corners (RoundedShape's outline) and can saturate its colour. One
// prebuilt shader; the mask is painted again only when the size or radius changes.
//   layer.enabled: true
//   layer.effect: ShapeMaskEffect { cornerRadius: 30 }
//   layer.effect: ShapeMaskEffect { clips: false; saturation: 1.05 }
ShaderEffect {
    id: root

    property real cornerRadius: 0
    // False: the whole rectangle shows, for a saturation alone.
    property bool clips: true
    property real saturation: 1

    // The shader's inputs.
    property var source
    readonly property real masked: clips ? 1 : 0
    readonly property var mask: maskTexture

    fragmentShader: "qrc:/Orvane/Effects/shaders/shapemask.frag.qsb"

    RoundedShape {
        id: outline
        visible: false
        width: root.width
        height: root.height
        radius: root.cornerRadius
        fillColor: "white"
    }
    ShaderEffectSource {
        id: maskTexture
        visible: false
        sourceItem: outline
        hideSource: true
        readonly property real pixelRatio: Math.max(1, Screen.devicePixelRatio)
        textureSize: Qt.size(Math.ceil(root.width * pixelRatio), Math.ceil(root.height * pixelRatio))
    }
}
