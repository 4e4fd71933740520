import QtQuick
import Orvane

// Draws its content with a blend mode: "normal" draws it as it is;
// "plusLighter" and "plusDarker" draw it through one texture with the
// matching blend state (see BlendModeTexture).
//   BlendModeItem { blendMode: "plusLighter"; Text { ... } }
Item {
    id: root
    property string blendMode: "normal"
    default property alias content: holder.data
    readonly property bool blends: blendMode === "plusLighter" || blendMode === "plusDarker"

    Item {
        id: holder
        anchors.fill: parent
    }
    ShaderEffectSource {
        id: capture
        anchors.fill: parent
        sourceItem: root.blends ? holder : null
        hideSource: root.blends
        live: true
        visible: false
    }
    BlendModeTexture {
        anchors.fill: parent
        visible: root.blends
        source: root.blends ? capture : null
        blendMode: root.blendMode
    }
}
