import QtQuick
import Orvane

// Blurs `source` (content of this window: nothing behind another window can be
// read on X11) by an amount that varies across this item: the mask's alpha
// weights `maxBlurRadius`. Place it over its source, as a sibling, covering it.
// Nothing is rendered while the radius is 0 or the item is hidden.
//
//   ProgressiveBlurEffect { anchors.fill: wallpaper; source: wallpaper; maxBlurRadius: 20
//                           maskProvider: BlurMasks.featheredEdges(24, 12, ["bottom", "leading", "trailing"]) }
Item {
    id: root

    property Item source
    property var maskProvider
    property real maxBlurRadius: 0
    // Mask resolution relative to the display's scale.
    property real maskScale: 1

    readonly property bool active: visible && source !== null && maxBlurRadius > 0 && width > 0 && height > 0
    readonly property alias mask: maskItem

    ProgressiveBlurMask {
        id: maskItem
        anchors.fill: parent
        maskProvider: root.maskProvider ? root.maskProvider : ({})
        maskScale: root.maskScale
        maxBlurRadius: root.maxBlurRadius
    }

    ShaderEffectSource {
        id: maskTexture
        sourceItem: maskItem
        hideSource: true
        live: root.active
        visible: false
    }

    ShaderEffectSource {
        id: sourceTexture
        sourceItem: root.active ? root.source : null
        live: root.active
        visible: false
    }

    ShaderEffect {
        id: across
        width: root.width
        height: root.height
        visible: root.active
        property variant source: sourceTexture
        property variant mask: maskTexture
        property size texelStep: Qt.size(1 / Math.max(1, root.width), 0)
        property real radius: root.maxBlurRadius
        fragmentShader: "qrc:/Orvane/Effects/shaders/variableblur.frag.qsb"
    }

    ShaderEffectSource {
        id: acrossTexture
        sourceItem: root.active ? across : null
        hideSource: true
        live: root.active
        visible: false
    }

    ShaderEffect {
        anchors.fill: parent
        visible: root.active
        property variant source: acrossTexture
        property variant mask: maskTexture
        property size texelStep: Qt.size(0, 1 / Math.max(1, root.height))
        property real radius: root.maxBlurRadius
        fragmentShader: "qrc:/Orvane/Effects/shaders/variableblur.frag.qsb"
    }
}
