import QtQuick
import QtTest
import Orvane

// The checkbox and rounded toggle styles.
Item {
    id: top
    width: 400
    height: 300

    Component { id: checkbox; CheckboxToggleStyle { text: "Work"; color: "#1e5aa8"; windowIsKey: true } }
    Component { id: toggle; RoundedToggleStyle { x: 20; y: 20; width: 60; height: 40; cornerRadius: 16 } }

    TestCase {
        name: "ToggleStyles"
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

        function test_explicitSizes_data() {
            return [
                { tag: "10 floors the checkmark at 7", size: 10, checkmark: 7 },
                { tag: "20 gives 11.6", size: 20, checkmark: 11.6 },
            ]
        }
        function test_explicitSizes(data) {
            const box = createTemporaryObject(checkbox, top, { size: data.size, cornerRadius: 2 })
            compare(box.metrics.size, data.size)
            fuzzyCompare(box.metrics.checkmarkSize, data.checkmark, 1e-9)
            compare(box.metrics.cornerRadius, 2)
            compare(box.metrics.labelSpacing, 8)
        }

        function test_radiusWithoutSizeIsIgnored() {
            const box = createTemporaryObject(checkbox, top, { cornerRadius: 2, controlSize: StyleRules.Large })
            compare(box.metrics.size, 16)
            compare(box.metrics.cornerRadius, 6)
        }

        function test_checkedBoxInWindowThatIsNotKey() {
            const box = createTemporaryObject(checkbox, top, { isOn: true, windowIsKey: false })
            const mark = find(box, "checkmark")
            verify(!box.isActive)
            verify(mark.visible)
            compare(mark.color, ColorPalette.primary)
            compare(mark.opacity, 1)
            box.windowIsKey = true
            verify(box.isActive)
            compare(mark.opacity, 0.9)
            // A dark colour counts as dark: the white checkmark.
            compare(mark.color, ColorPalette.colors.OrvaneStoneWhiteColor)
        }

        function test_clickingTheGapToggles() {
            const box = createTemporaryObject(checkbox, top)
            testHelper.waitForFrame(box)
            verify(box.width > box.metrics.size + box.metrics.labelSpacing)
            const spacing = box.metrics.labelSpacing
            mouseClick(box, box.metrics.size + spacing / 2, box.height / 2)
            compare(box.isOn, true)
            mouseClick(box, box.metrics.size + spacing / 2, box.height / 2)
            compare(box.isOn, false)
        }

        function test_disabledRowIsDimmed() {
            const box = createTemporaryObject(checkbox, top, { enabled: false })
            compare(box.opacity, 0.5)
            mouseClick(box, 5, box.height / 2)
            compare(box.isOn, false)
        }

        function test_plateRule_data() {
            return [
                { tag: "on, without hover effect", on: true, shows: false, hover: false, enabled: true, plate: 1 },
                { tag: "off, hovered, without hover effect", on: false, shows: false, hover: true, enabled: true, plate: 0 },
                { tag: "off, hovered, with hover effect", on: false, shows: true, hover: true, enabled: true, plate: 1 },
                { tag: "disabled, on and hovered", on: true, shows: true, hover: true, enabled: false, plate: 0 },
            ]
        }
        function test_plateRule(data) {
            const t = createTemporaryObject(toggle, top, { isOn: data.on, showsHoverEffect: data.shows, enabled: data.enabled })
            mouseMove(top, 390, 290)
            if (data.hover) mouseMove(t, 30, 20)
            testHelper.advance(0.01)
            compare(find(t, "plate").opacity, data.plate)
            compare(t.opacity, data.enabled ? 1 : 0.5)
        }

        function test_releaseOutsideTogglesOnce() {
            const t = createTemporaryObject(toggle, top)
            let toggles = 0
            t.toggled.connect(() => ++toggles)
            mousePress(t, 30, 20)
            mouseMove(top, 300, 250)
            mouseRelease(top, 300, 250)
            compare(toggles, 1)
            compare(t.isOn, true)
        }

        function test_disabledTakesNoInput() {
            const t = createTemporaryObject(toggle, top, { enabled: false })
            mouseClick(t, 30, 20)
            compare(t.isOn, false)
        }

        function test_pressShrinks() {
            const t = createTemporaryObject(toggle, top)
            mousePress(t, 30, 20)
            testHelper.advance(1.0)
            fuzzyCompare(t.scale, 0.85, 0.002)
            mouseRelease(t, 30, 20)
            testHelper.advance(1.5)
            fuzzyCompare(t.scale, 1, 0.002)
        }

        function test_hoverPlateFadesOut() {
            const t = createTemporaryObject(toggle, top, { showsHoverEffect: true })
            mouseMove(top, 390, 290)
            mouseMove(t, 30, 20)
            compare(find(t, "plate").opacity, 1)
            mouseMove(top, 390, 290)
            testHelper.advance(0.1)
            const partly = find(t, "plate").opacity
            verify(partly > 0.05 && partly < 1, "fading: " + partly)
            testHelper.advance(1.0)
            compare(find(t, "plate").opacity, 0)
        }
    }
}
