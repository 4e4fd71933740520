import QtQuick
import QtTest
import Orvane

// The rounded shape as the scene graph draws it, on a mid-grey ground: its fill,
// gradient, strokes inside and on the outline, corners, inset and soft edge. The
// offscreen platform's fallback renderer draws no custom geometry, so these run on
// the X server only.
Rectangle {
    id: top
    width: 120
    height: 100
    color: Qt.rgba(0.5, 0.5, 0.5, 1)

    Component {
        id: shapeOf
        RoundedShape { x: 20; y: 20; width: 60; height: 40; radius: 10 }
    }

    TestCase {
        name: "RoundedShape"
        when: windowShown

        // The red channel of the window's pixel at the shape's (x, y), 0 to 255.
        function red(shape, x, y) {
            const shot = grabImage(top)
            return shot.pixel(shape.x + x, shape.y + y).r * 255
        }
        function init() {
            if (Qt.platform.pluginName === "offscreen") skip("custom geometry renders only on a real X server")
        }
        function shown(properties) {
            const shape = createTemporaryObject(shapeOf, top, properties)
            waitForRendering(top)
            return shape
        }

        // Each row: the shape's properties, then points of the shape and the red
        // value expected there (the ground is 128).
        function test_pixels_data() {
            return [
                { tag: "fill", props: { fillColor: "white" },
                  points: [[30, 20, 255], [30, 0, 255], [30, -1, 128], [0, 0, 128], [59, 39, 128], [0, 20, 255]] },
                { tag: "square corners", props: { fillColor: "white", radius: 0 },
                  points: [[0, 0, 255], [59, 39, 255], [-1, 0, 128]] },
                { tag: "one corner's own radius", props: { fillColor: "white", radius: 0, bottomRightRadius: 12 },
                  points: [[0, 0, 255], [59, 0, 255], [59, 39, 128]] },
                { tag: "gradient", props: { gradient: true, topColor: "white", bottomColor: "black" },
                  points: [[30, 0, 253], [30, 39, 3], [30, 20, 125]] },
                { tag: "inner stroke", props: { strokeWidth: 1, strokeColor: "black" },
                  points: [[30, 0, 0], [30, 1, 128], [30, -1, 128], [30, 20, 128], [0, 20, 0]] },
                { tag: "stroke over fill", props: { fillColor: "white", strokeWidth: 2, strokeColor: "black" },
                  points: [[30, 0, 0], [30, 1, 0], [30, 2, 255], [30, 20, 255]] },
                { tag: "centred stroke", props: { strokeWidth: 2, strokeColor: "black", strokePlacement: RoundedShape.Centred },
                  points: [[30, 0, 0], [30, -1, 0], [30, 1, 128], [30, -2, 128]] },
                { tag: "hairline", props: { strokeWidth: 0.5, strokeColor: "black" },
                  points: [[30, 0, 71], [30, 1, 128], [30, -1, 128]] },
                { tag: "one-unit rule", props: { fillColor: "white", radius: 0, height: 1 },
                  points: [[30, 0, 255], [30, 1, 128], [30, -1, 128]] },
                { tag: "inset", props: { fillColor: "white", inset: 5 },
                  points: [[30, 4, 128], [30, 5, 255], [4, 20, 128], [5, 20, 255]] },
                { tag: "transparent", props: { fillColor: "transparent", strokeWidth: 1, strokeColor: "transparent" },
                  points: [[30, 0, 128], [30, 20, 128]] },
            ]
        }
        function test_pixels(data) {
            const shape = shown(data.props)
            for (const [x, y, expected] of data.points)
                fuzzyCompare(red(shape, x, y), expected, 6, "at " + x + ", " + y)
        }

        // The soft edge: a corner's curve is blended with the ground, and without
        // antialiasing every pixel is either the shape's or the ground's.
        function test_softEdge() {
            const soft = shown({ fillColor: "white", radius: 16 })
            const shot = grabImage(top)
            let between = 0
            for (let i = 0; i < 16; ++i) {
                const r = shot.pixel(soft.x + i, soft.y + 16 - i).r * 255
                if (r > 135 && r < 248) ++between
            }
            verify(between > 0, "no blended pixel on the corner's curve")
            soft.antialiasing = false
            waitForRendering(top)
            const hard = grabImage(top)
            for (let x = 0; x < 20; ++x) {
                for (let y = 0; y < 20; ++y) {
                    const r = hard.pixel(soft.x + x, soft.y + y).r * 255
                    verify(r < 131 || r > 252, "blended pixel " + r + " at " + x + ", " + y)
                }
            }
        }

        // A change of colour, radius or size draws again.
        function test_changesDrawAgain() {
            const shape = shown({ fillColor: "white", radius: 0 })
            compare(red(shape, 0, 0), 255)
            shape.radius = 12
            waitForRendering(top)
            fuzzyCompare(red(shape, 0, 0), 128, 2)
            shape.fillColor = "black"
            waitForRendering(top)
            fuzzyCompare(red(shape, 30, 20), 0, 2)
            shape.width = 80
            waitForRendering(top)
            fuzzyCompare(red(shape, 75, 20), 0, 2)
            shape.width = 0
            waitForRendering(top)
            fuzzyCompare(red(shape, 30, 20), 128, 2)
        }
    }
}
