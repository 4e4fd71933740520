import QtQuick
import QtTest
import Orvane

// The symbol tile: content precedence, padding, forehead and image scales.
Item {
    id: top
    width: 300
    height: 300

    Component {
        id: tile
        SymbolRectangle {
            color: "#2e9bea"
            highlightColor: "transparent"
            symbolColor: "white"
            size: 22
            imageScale: SymbolRectangleMetrics.Medium
            radiusMultiplier: 0.225
        }
    }

    TestCase {
        name: "SymbolRectangle"
        when: windowShown

        function find(item, name) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.objectName === name) return child
                const found = find(child, name)
                if (found) return found
            }
            return null
        }

        function test_precedence_data() {
            return [
                { tag: "text over symbol", props: { text: "9", name: "gearshape.fill" }, shown: "text" },
                { tag: "image over private symbol", props: { imageName: "TrayIcon", internalSystemName: "checkmark" }, shown: "image" },
                { tag: "private over public", props: { internalSystemName: "checkmark", name: "xmark" }, shown: "privateSymbol" },
                { tag: "unknown private symbol draws nothing", props: { internalSystemName: "no.such.symbol", name: "xmark" }, shown: "" },
                { tag: "symbol", props: { name: "xmark" }, shown: "symbol" },
                { tag: "nothing", props: {}, shown: "" },
            ]
        }
        function test_precedence(data) {
            const t = createTemporaryObject(tile, top, data.props)
            for (const name of ["text", "image", "privateSymbol", "symbol"])
                compare(find(t, name).visible, name === data.shown, name)
        }

        function test_appIconPadding() {
            const t = createTemporaryObject(tile, top, { size: 60, usesAppIconPadding: true, foreheadColor: "red" })
            compare(t.width, 60)
            const face = find(t, "tile")
            fuzzyCompare(face.width, 50, 1e-9)
            fuzzyCompare(face.x, 5, 1e-9)
            fuzzyCompare(t.radius, 50 * 0.225, 1e-9)
            fuzzyCompare(find(t, "forehead").height, 50 * 0.275, 1e-9)
            compare(find(t, "forehead").children[0].bottomLeftRadius, 0)
        }

        function test_imageSize() {
            const t = createTemporaryObject(tile, top, { imageName: "TrayIcon" })
            fuzzyCompare(find(t, "image").width, 13.2, 1e-9)
            const fixed = createTemporaryObject(tile, top, { imageName: "TrayIcon", imageSize: 20, size: 60, usesAppIconPadding: true })
            compare(find(fixed, "image").width, 20)
        }

        function test_noForeheadWithoutColour() {
            const t = createTemporaryObject(tile, top)
            verify(!find(t, "forehead").visible)
        }

        function test_symbolOffsetMovesSymbolsNotText() {
            const t = createTemporaryObject(tile, top, { name: "xmark", symbolOffset: Qt.size(0, 0.05), size: 100 })
            const symbol = find(t, "symbol")
            fuzzyCompare(symbol.y + symbol.height / 2, 50 + 5, 1e-6)
        }

        function test_imageScales() {
            compare(SymbolRectangleMetrics.imageScaleFromRaw(0.7), undefined)
            compare(SymbolRectangleMetrics.imageScaleFromRaw(0.675), SymbolRectangleMetrics.ExtraLarge)
            compare(SymbolRectangleMetrics.rawValue(SymbolRectangleMetrics.ExtraHuge), 0.775)
        }

        function test_radiusMultiplierKeptAsGiven() {
            testHelper.setSystemVersion(26)
            const t = createTemporaryObject(tile, top, { radiusMultiplier: 0 })
            compare(t.radius, 0)
            testHelper.setSystemVersion(15)
        }
    }
}
