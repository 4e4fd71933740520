import QtQuick

// Fills the shape of `sourceItem` (its alpha) with `color`, in one prebuilt shader;
// a translucent colour lets the item's own colour through. The item is drawn into
// a texture of its own size; it is usually hidden.
//   Image { id: glyph; visible: false; source: "glyph.png" }
//   ColorOverlayEffect { anchors.fill: glyph; sourceItem: glyph; color: "white" }
ShaderEffect {
    id: root

    property Item sourceItem: null
    property color color: "transparent"

    // The shader's input.
    readonly property var source: sourceTexture

    fragmentShader: "qrc:/Orvane/Effects/shaders/coloroverlay.frag.qsb"

    ShaderEffectSource {
        id: sourceTexture
        visible: false
        sourceItem: root.sourceItem
    }
}
