import QtQuick
import QtTest
import Orvane

// The row button styles: the lit rule, disabled looks and the system-26 radii.
Item {
    id: top
    width: 400
    height: 300

    Component { id: defaultButton; DefaultButtonStyle { text: "OK"; width: 200 } }
    Component { id: popoverButton; PopoverButtonStyle { text: "OK"; topLeftCornerRadius: 4.5; topRightCornerRadius: 4.5; bottomLeftCornerRadius: 5.5; bottomRightCornerRadius: 5.5 } }
    Component { id: nestedButton; BottomNestedButtonStyle { text: "OK" } }
    Component { id: borderedButton; BorderedButtonStyle { text: "x"; cornerRadius: 8 } }

    TestCase {
        name: "RowButtonStyles"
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

        function test_litRule_data() {
            return [
                { tag: "primary in the key window", primary: true, key: true, press: false, lit: true },
                { tag: "primary in a window that is not key", primary: true, key: false, press: false, lit: false },
                { tag: "non-primary pressed", primary: false, key: false, press: true, lit: true },
                { tag: "non-primary at rest", primary: false, key: true, press: false, lit: false },
            ]
        }
        function test_litRule(data) {
            const button = createTemporaryObject(defaultButton, top, { isPrimary: data.primary, windowIsKey: data.key })
            verify(button)
            if (data.press) mousePress(button, button.width / 2, button.height / 2)
            compare(button.lit, data.lit)
            compare(button.labelColor, data.lit ? Qt.color("white") : ColorPalette.primary)
            compare(find(button.background, "accentFill").visible, data.lit)
            compare(find(button.background, "highlight").opacity, data.lit ? 0.3 : 1)
            // The white press fill needs primary, key and pressed together.
            compare(find(button.background, "pressFill").opacity, data.primary && data.key && data.press ? 0.2 : 0)
            if (data.press) mouseRelease(button, button.width / 2, button.height / 2)
        }

        function test_primaryLosesKeyAtOnce() {
            const button = createTemporaryObject(defaultButton, top, { isPrimary: true, windowIsKey: true })
            verify(button.lit)
            button.windowIsKey = false
            verify(!button.lit)
            verify(find(button.background, "restFill").visible)
        }

        function test_disabledPrimaryKeepsItsLook() {
            const button = createTemporaryObject(defaultButton, top, { isPrimary: true, windowIsKey: true, enabled: false })
            compare(button.opacity, 0.5)
            verify(find(button.background, "accentFill").visible)
            compare(button.labelColor, Qt.color("white"))
        }

        function test_minimumHeights() {
            compare(createTemporaryObject(defaultButton, top).height, 40)
            compare(createTemporaryObject(popoverButton, top).height, 36)
            compare(createTemporaryObject(nestedButton, top).height, 34)
            compare(createTemporaryObject(borderedButton, top).height, 23)
        }

        function test_disabledNestedAndBorderedHaveNoFill() {
            const nested = createTemporaryObject(nestedButton, top, { enabled: false })
            verify(!find(nested.background, "restFill").visible)
            verify(!find(nested.background, "accentFill").visible)
            verify(find(nested.background, "border").visible)
            compare(nested.opacity, 0.5)
            const bordered = createTemporaryObject(borderedButton, top, { enabled: false })
            verify(!find(bordered.background, "fill").visible)
            verify(find(bordered.background, "innerBorder").visible)
            compare(bordered.opacity, 0.5)
        }

        function test_radiiBySystem_data() {
            return [
                { tag: "default before 26", version: 15, component: defaultButton, radii: [9, 9, 9, 9] },
                { tag: "default on 26", version: 26, component: defaultButton, radii: [10.5, 10.5, 10.5, 10.5] },
                { tag: "popover before 26", version: 15, component: popoverButton, radii: [4.5, 4.5, 5.5, 5.5] },
                { tag: "popover on 26", version: 26, component: popoverButton, radii: [8.5, 8.5, 8.5, 8.5] },
                { tag: "bordered before 26", version: 15, component: borderedButton, radii: [8, 8, 8, 8] },
                { tag: "bordered on 26", version: 26, component: borderedButton, radii: [12, 12, 12, 12] },
            ]
        }
        function test_radiiBySystem(data) {
            testHelper.setSystemVersion(data.version)
            const button = createTemporaryObject(data.component, top)
            const radii = button.storedCorners !== undefined ? button.storedCorners
                : [button.storedCornerRadius, button.storedCornerRadius, button.storedCornerRadius, button.storedCornerRadius]
            compare(radii.length, 4)
            for (let i = 0; i < 4; ++i) compare(radii[i], data.radii[i])
        }

        function test_fieldsAsGivenIgnoreTheSystem() {
            testHelper.setSystemVersion(26)
            const nested = createTemporaryObject(nestedButton, top, { adjustsForSystem: false,
                topLeftCornerRadius: 5, topRightCornerRadius: 5, bottomLeftCornerRadius: 13, bottomRightCornerRadius: 5 })
            compare(nested.storedCorners[2], 13)
            compare(nested.storedCorners[0], 5)
        }
    }
}
