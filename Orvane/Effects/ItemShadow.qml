import QtQuick

// The soft drop shadow of a sibling item, drawn behind it by one prebuilt
// shader from a picture of the item: radius, offset and colour are uniforms, so
// changing them builds nothing. Declare it before its target, in the same parent.
//   ItemShadow { target: card; radius: 1; offsetY: 1; shadowColor: Qt.rgba(0, 0, 0, 0.2) }
ShaderEffect {
    id: root

    property Item target
    property real radius: 1
    property real offsetX: 0
    property real offsetY: 0
    property color shadowColor: Qt.rgba(0, 0, 0, 0.2)

    readonly property real dpr: Screen.devicePixelRatio > 0 ? Screen.devicePixelRatio : 1
    // The deviation the usual drop shadow derives from a radius in device pixels.
    readonly property real deviationPoints: (Math.max(0, radius) * dpr + 1) / 3.3333 / dpr
    readonly property real margin: Math.ceil(2 * deviationPoints) + 1
    readonly property real targetWidth: target ? target.width : 0
    readonly property real targetHeight: target ? target.height : 0

    visible: target !== null && target.visible && targetWidth > 0 && targetHeight > 0 && shadowColor.a > 0
    x: (target ? target.x : 0) - margin + offsetX
    y: (target ? target.y : 0) - margin + offsetY
    width: targetWidth + 2 * margin
    height: targetHeight + 2 * margin

    // Uniforms.
    property var source: ShaderEffectSource {
        sourceItem: root.visible ? root.target : null
        sourceRect: Qt.rect(-root.margin, -root.margin, root.width, root.height)
        hideSource: false
    }
    property vector2d texel: Qt.vector2d(width > 0 ? 1 / width : 0, height > 0 ? 1 / height : 0)
    property real deviation: deviationPoints
    property vector4d color: Qt.vector4d(shadowColor.r * shadowColor.a, shadowColor.g * shadowColor.a,
                                         shadowColor.b * shadowColor.a, shadowColor.a)
    fragmentShader: "qrc:/Orvane/Effects/shaders/itemshadow.frag.qsb"
}
