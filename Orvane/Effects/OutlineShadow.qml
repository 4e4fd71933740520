import QtQuick

// The drop shadow of a notch outline (a body with rounded bottom corners and
// flared top corners, or a pill), drawn under it by one fixed shader: radius,
// strength and offset are uniforms, so animating them costs the same every
// frame and creates nothing; at rest it is drawn once. Place it in the outline's parent, before the fill.
//   OutlineShadow { shapeX: fill.x; shapeWidth: w; shapeHeight: h; radius: 20; strength: 0.6; offsetY: 6 }
ShaderEffect {
    id: root

    // The body rectangle, in the parent's coordinates (flares lie outside it).
    property real shapeX: 0
    property real shapeY: 0
    property real shapeWidth: 0
    property real shapeHeight: 0
    property bool pillStyle: false
    property real topCornerRadius: 0
    property real bottomCornerRadius: 0
    // As a view's shadow radius: the blur reaches about this far.
    property real radius: 0
    property real strength: 0
    property color shadowColor: "black"
    property real offsetX: 0
    property real offsetY: 0

    // The radii the outline draws, clamped as NotchShape clamps them.
    readonly property real drawnBottomRadius: pillStyle
        ? Math.max(0, Math.min(bottomCornerRadius, shapeHeight / 2, shapeWidth / 2))
        : Math.max(0, Math.min(bottomCornerRadius, shapeWidth / 2, shapeHeight))
    readonly property real drawnTopRadius: pillStyle ? 0
        : Math.max(0, Math.min(topCornerRadius, Math.max(0, Math.min(24, shapeHeight - drawnBottomRadius))))
    // The Gaussian's deviation for this radius, as the usual drop shadow derives it in device pixels.
    readonly property real dpr: Screen.devicePixelRatio > 0 ? Screen.devicePixelRatio : 1
    readonly property real deviationPoints: (Math.max(0, radius) * dpr + 1) / 3.3333 / dpr
    readonly property real margin: Math.ceil(3 * deviationPoints) + 1

    visible: strength > 0.001 && shapeWidth > 0 && shapeHeight > 0
    // The shader costs a few dozen exponentials a pixel: it draws into a texture
    // once per change of its inputs, and each frame only copies that texture.
    layer.enabled: visible
    layer.smooth: true
    x: shapeX - drawnTopRadius - margin + offsetX
    y: shapeY - margin + offsetY
    width: shapeWidth + 2 * (drawnTopRadius + margin)
    height: shapeHeight + 2 * margin

    // Uniforms.
    property size size: Qt.size(width, height)
    property vector4d body: Qt.vector4d(margin + drawnTopRadius, margin,
                                        margin + drawnTopRadius + shapeWidth, margin + shapeHeight)
    property real bottomRadius: drawnBottomRadius
    property real topRadius: drawnTopRadius
    property real pill: pillStyle ? 1 : 0
    property real deviation: deviationPoints
    property vector4d color: {
        const a = shadowColor.a * Math.max(0, Math.min(1, strength))
        return Qt.vector4d(shadowColor.r * a, shadowColor.g * a, shadowColor.b * a, a)
    }
    fragmentShader: "qrc:/Orvane/Effects/shaders/outlineshadow.frag.qsb"
}
