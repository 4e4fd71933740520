import QtQuick

// Adjusts the colours of its source in one prebuilt shader: `brightness` and
// `contrast`, then `hue`, `saturation` and `lightness` shifted in HSL, then
// `desaturation` toward grey. Each is neutral at 0. As a layer effect the layer
// is the source; otherwise `source` is any texture provider (a ShaderEffectSource).
//   layer.enabled: true
//   layer.effect: ColorAdjustEffect { desaturation: 1 }
// `opaque` at 1 draws whatever shows fully opaque: for a blurred opaque picture,
// whose blur faded at the edges.
ShaderEffect {
    property var source
    property real brightness: 0     // -1 .. 1
    property real contrast: 0       // -1 .. 1
    property real hue: 0            // -1 .. 1, a whole turn
    property real saturation: 0     // -1 .. 1: 1 doubles it, -1 takes it away
    property real lightness: 0      // -1 .. 1: toward black or white
    property real desaturation: 0   // 0 .. 1
    property real opaque: 0

    fragmentShader: "qrc:/Orvane/Effects/shaders/coloradjust.frag.qsb"
}
