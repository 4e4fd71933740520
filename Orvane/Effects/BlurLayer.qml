import QtQuick
import QtQuick.Window

// The blur used as an item's layer effect, with `blur` in points like a view's
// blur radius. One shader pass whose radius is a uniform over the layer and a
// pyramid of its halved copies: changing the blur rebuilds nothing, and switching
// the layer on makes one effect and one texture the size of the item, so the
// first frame already shows the blurred picture. The pyramid is drawn by a shader
// of ours (layerpyramid.frag), only when the layer's picture changes. The layer
// must be smooth and not mipmapped:
//   layer.enabled: amount > 0.05 && opacity > 0; layer.smooth: true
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

    readonly property real pixelRatio: Screen.devicePixelRatio > 0 ? Screen.devicePixelRatio : 1
    readonly property size sourcePixels: Qt.size(Math.max(1, Math.ceil(width * pixelRatio)),
                                                 Math.max(1, Math.ceil(height * pixelRatio)))
    // Every level's width side by side, so the texture's size follows the item's
    // alone, whatever the blur.
    readonly property size atlasPixels: {
        let across = 0
        for (let k = 1; k <= 8; ++k)
            across += Math.ceil(sourcePixels.width / Math.pow(2, k))
        return Qt.size(across, Math.ceil(sourcePixels.height / 2))
    }
    readonly property bool blurs: sigma * pixelRatio >= 0.25
    // The deepest level the blur reads: the one whose pixels span twice the taps' reach.
    readonly property int levels: blurs ? Math.max(1, Math.min(8, Math.ceil(Math.log2(7 * sigma * pixelRatio)))) : 1

    ShaderEffect {
        id: halving
        width: root.atlasPixels.width / root.pixelRatio
        height: root.atlasPixels.height / root.pixelRatio
        property var source: root.source
        property size sourcePixels: root.sourcePixels
        property size atlasPixels: root.atlasPixels
        property real levels: root.levels
        fragmentShader: "qrc:/Orvane/Effects/shaders/layerpyramid.frag.qsb"
    }
    ShaderEffectSource {
        id: halvings
        visible: false
        sourceItem: halving
        hideSource: true
        smooth: true
        textureSize: root.atlasPixels
    }

    ShaderEffect {
        x: -root.pad
        y: -root.pad
        width: root.width + 2 * root.pad
        height: root.height + 2 * root.pad
        property var source: root.source
        // Without a blur the pyramid is not read, so it is not drawn.
        property var pyramid: root.blurs ? halvings : root.source
        property real sigma: root.sigma
        property size itemSize: Qt.size(Math.max(1, root.width), Math.max(1, root.height))
        property size pad: Qt.size(root.pad, root.pad)
        property real pixelRatio: root.pixelRatio
        property size sourcePixels: root.sourcePixels
        property size atlasPixels: root.atlasPixels
        property real levels: root.levels
        fragmentShader: "qrc:/Orvane/Effects/shaders/layerblur.frag.qsb"
    }
}
