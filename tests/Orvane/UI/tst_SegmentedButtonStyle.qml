import QtQuick
import QtTest
import Orvane

// The segmented button style.
Item {
    id: top
    width: 400
    height: 300

    Component { id: segment; SegmentedButtonStyle { width: 100; text: "One"; cornerRadius: 9; windowIsKey: true } }

    TestCase {
        name: "SegmentedButtonStyle"
        when: windowShown

        function init() { testHelper.setSystemVersion(15) }
        function cleanup() { testHelper.setSystemVersion(15) }

        function find(item, name) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.objectName === name) return child
                const found = find(child, name)
                if (found) return found
            }
            return null
        }

        function test_radiiBySystem_data() {
            return [ { tag: "before 26", version: 15, inner: 9, outer: 9.5 }, { tag: "on 26", version: 26, inner: 10, outer: 10.5 } ]
        }
        function test_radiiBySystem(data) {
            testHelper.setSystemVersion(data.version)
            const s = createTemporaryObject(segment, top)
            compare(find(s, "innerBorder").radius, data.inner)
            compare(find(s, "outerBorder").radius, data.outer)
            compare(s.height, 35)   // 34 and the half-point ring on both sides
        }

        function test_pressedLookFollowsTheEnvironment() {
            const s = createTemporaryObject(segment, top, { segmentedButtonShowsPressedState: false })
            mousePress(s, 50, 10)
            verify(!find(s, "pressedFill").visible)
            verify(find(s, "restFill").visible)
            mouseRelease(s, 50, 10)
            s.segmentedButtonShowsPressedState = true
            mousePress(s, 50, 10)
            verify(find(s, "pressedFill").visible)
            verify(!find(s, "restFill").visible)
            mouseRelease(s, 50, 10)
        }

        function test_selectionTint() {
            const s = createTemporaryObject(segment, top, { segmentedButtonIsSelected: true })
            const tint = find(s, "selectionTintBlend")
            compare(tint.blendMode, "plusLighter")
            compare(tint.opacity, 0.075)
            s.windowIsKey = false
            compare(tint.opacity, 0)
            verify(!tint.visible)
            const plain = createTemporaryObject(segment, top, { showsSelectionHighlight: false })
            compare(find(plain, "selectionTintShape"), null)
        }

        function test_disabledHasNoFill() {
            const s = createTemporaryObject(segment, top, { enabled: false })
            verify(!find(s, "restFill").visible)
            verify(!find(s, "pressedFill").visible)
            compare(s.opacity, 0.5)
        }
    }
}
