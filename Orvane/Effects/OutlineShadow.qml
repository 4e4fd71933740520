import QtQuick

// The drop shadow of a notch outline (a body with rounded bottom corners and
// flared top corners, or a pill), drawn under it by one fixed shader: radius,
// strength and offset are uniforms, so animating them costs the same every
// frame and creates nothing; at rest it is drawn once. Place it in the outline's parent, before the fill.
// `hiddenRect` is a part that something opaque covers: the shadow leaves it out,
// so each frame blends the shadow's picture only around it.
//   OutlineShadow { shapeX: fill.x; shapeWidth: w; shapeHeight: h; radius: 20; strength: 0.6; offsetY: 6 }
Item {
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
    // In the parent's coordinates; empty: the whole shadow is drawn.
    property rect hiddenRect: Qt.rect(0, 0, 0, 0)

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
    x: shapeX - drawnTopRadius - margin + offsetX
    y: shapeY - margin + offsetY
    width: shapeWidth + 2 * (drawnTopRadius + margin)
    height: shapeHeight + 2 * margin

    // The body in this item's coordinates.
    readonly property vector4d body: Qt.vector4d(margin + drawnTopRadius, margin,
                                                 margin + drawnTopRadius + shapeWidth, margin + shapeHeight)
    readonly property vector4d premultiplied: {
        const a = shadowColor.a * Math.max(0, Math.min(1, strength))
        return Qt.vector4d(shadowColor.r * a, shadowColor.g * a, shadowColor.b * a, a)
    }

    // The hidden part in this item's coordinates, shrunk to whole points so the
    // pieces around it meet on the grid of one picture of the whole shadow.
    readonly property real holeLeft: Math.max(0, Math.ceil(hiddenRect.x - x))
    readonly property real holeTop: Math.max(0, Math.ceil(hiddenRect.y - y))
    readonly property real holeRight: Math.min(width, Math.floor(hiddenRect.x + hiddenRect.width - x))
    readonly property real holeBottom: Math.min(height, Math.floor(hiddenRect.y + hiddenRect.height - y))
    readonly property bool hasHole: hiddenRect.width > 0 && hiddenRect.height > 0
        && holeRight > holeLeft && holeBottom > holeTop

    // The pieces around the hole (above, below, left, right); without a hole the
    // first is the whole shadow and the others are empty.
    function piece(i) {
        if (!hasHole) return i === 0 ? Qt.rect(0, 0, width, height) : Qt.rect(0, 0, 0, 0)
        switch (i) {
        case 0: return Qt.rect(0, 0, width, holeTop)
        case 1: return Qt.rect(0, holeBottom, width, height - holeBottom)
        case 2: return Qt.rect(0, holeTop, holeLeft, holeBottom - holeTop)
        default: return Qt.rect(holeRight, holeTop, width - holeRight, holeBottom - holeTop)
        }
    }

    // Each piece is the shader over its own rectangle. It draws into a texture
    // once per change of its inputs (the shader costs a few dozen exponentials a
    // pixel), and each frame only copies that texture.
    Repeater {
        model: 4
        delegate: ShaderEffect {
            required property int index
            readonly property rect area: root.piece(index)
            x: area.x
            y: area.y
            width: area.width
            height: area.height
            visible: width > 0 && height > 0
            layer.enabled: visible
            layer.smooth: true

            // Uniforms.
            property size size: Qt.size(width, height)
            property vector4d body: Qt.vector4d(root.body.x - x, root.body.y - y, root.body.z - x, root.body.w - y)
            property real bottomRadius: root.drawnBottomRadius
            property real topRadius: root.drawnTopRadius
            property real pill: root.pillStyle ? 1 : 0
            property real deviation: root.deviationPoints
            property vector4d color: root.premultiplied
            fragmentShader: "qrc:/Orvane/Effects/shaders/outlineshadow.frag.qsb"
        }
    }
}
