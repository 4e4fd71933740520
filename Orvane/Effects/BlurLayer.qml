import QtQuick
import QtQuick.Window

// The blur used as an item's layer effect, with `blur` in points like a view's
// blur radius. One shader pass whose radius is a uniform: changing the blur
// rebuilds nothing, and switching the layer on makes one effect, no chain of
// offscreen textures, so the first frame already shows the blurred picture.
// The layer must be mipmapped and smooth:
//   layer.enabled: amount > 0.05 && opacity > 0; layer.smooth: true; layer.mipmap: true
//   layer.effect: BlurLayer { blur: amount }
Item {
    id: root
    property real blur: 0
    // Set by the layer: its picture.
    property var source
    // A view's blur radius spans about two deviations of the Gaussian; the blur
    // spreads past the item's edges by three.
    readonly property real sigma: Math.max(0, Math.min(32, blur / 2))
    readonly property real pad: Math.ceil(sigma * 3)

    ShaderEffect {
        x: -root.pad
        y: -root.pad
        width: root.width + 2 * root.pad
        height: root.height + 2 * root.pad
        property var source: root.source
        property real sigma: root.sigma
        property size itemSize: Qt.size(Math.max(1, root.width), Math.max(1, root.height))
        property size pad: Qt.size(root.pad, root.pad)
        property real pixelRatio: Screen.devicePixelRatio > 0 ? Screen.devicePixelRatio : 1
        fragmentShader: "qrc:/Orvane/Effects/shaders/layerblur.frag.qsb"
    }
}
