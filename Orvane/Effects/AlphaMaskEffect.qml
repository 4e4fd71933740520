import QtQuick

// Shows `source` only as far as the mask is opaque, in one prebuilt shader.
// `maskSource` is any item, drawn into a texture of its own size; a view that
// already holds the mask as a texture provider sets `mask` instead. With `invert`
// at 1 the source shows where the mask is clear instead.
//   layer.enabled: true
//   layer.effect: AlphaMaskEffect { maskSource: Rectangle { width: w; height: h; radius: 4 } }
ShaderEffect {
    id: root

    property Item maskSource: null
    property real invert: 0

    // The shader's inputs: the layer (or another texture provider), and the mask.
    property var source
    property var mask: maskTexture

    fragmentShader: "qrc:/Orvane/Effects/shaders/alphamask.frag.qsb"

    ShaderEffectSource {
        id: maskTexture
        visible: false
        sourceItem: root.maskSource
    }
}
