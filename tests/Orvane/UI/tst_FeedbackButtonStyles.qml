import QtQuick
import QtTest
import Orvane

// The feedback styles: hover fill, press scale, highlight and coloured labels.
Item {
    id: top
    width: 400
    height: 300

    Component { id: rounded; RoundedButtonStyle { width: 60; height: 40; cornerRadius: 10; text: "R" } }
    Component { id: highlight; HighlightButtonStyle { width: 80; height: 30; text: "H" } }
    Component { id: colored; ColoredButtonStyle { text: "C"; luminanceThreshold: 0.5 } }
    Component { id: sidebar; SidebarButtonStyle { text: "General"; cornerRadius: 6 } }

    TestCase {
        name: "FeedbackButtonStyles"
        when: windowShown

        function fill(button) { return button.background.children[0] }

        function test_hoverFillShowsAtOnceAndFades() {
            const button = createTemporaryObject(rounded, top, { x: 10, y: 10 })
            mouseMove(button, 30, 20)
            compare(button.isHovering, true)
            compare(fill(button).opacity, 1)
            mouseMove(top, 390, 290)
            testHelper.advance(0.1)
            verify(fill(button).opacity > 0.05 && fill(button).opacity < 1, "partly there 0.1 s after leaving: " + fill(button).opacity)
            testHelper.advance(1.0)
            compare(fill(button).opacity, 0)
            mouseMove(button, 30, 20)
            compare(fill(button).opacity, 1)
        }

        function test_noHoverFillWithoutTheSettingOrWhenDisabled_data() {
            return [ { tag: "no hover effect", shows: false, enabled: true }, { tag: "disabled", shows: true, enabled: false } ]
        }
        function test_noHoverFillWithoutTheSettingOrWhenDisabled(data) {
            const button = createTemporaryObject(rounded, top, { x: 10, y: 10, showsHoverEffect: data.shows, enabled: data.enabled })
            mouseMove(top, 390, 290)
            mouseMove(button, 30, 20)
            compare(fill(button).opacity, 0)
            compare(button.opacity, data.enabled ? 1 : 0.5)
        }

        function test_pressScalesWithoutHoverEffect() {
            const button = createTemporaryObject(rounded, top, { x: 10, y: 10, showsHoverEffect: false })
            mousePress(button, 30, 20)
            testHelper.advance(1.0)
            fuzzyCompare(button.scale, 0.85, 0.002)
            mouseRelease(button, 30, 20)
            testHelper.advance(1.5)
            fuzzyCompare(button.scale, 1, 0.002)
        }

        function test_darkenWithoutAnimationIsInstant() {
            const button = createTemporaryObject(highlight, top, { mode: "darken", value: 0.2 })
            mousePress(button, 10, 10)
            compare(button.veilOpacity, 0.2)
            mouseRelease(button, 10, 10)
            compare(button.veilOpacity, 0)
        }

        function test_onlyTheReleaseAnimates() {
            const button = createTemporaryObject(highlight, top, { mode: "opacity", value: 0.2, pressAnimation: Motion.spring(0.25, 1.0) })
            mousePress(button, 10, 10)
            compare(button.labelOpacity, 0.2)
            mouseRelease(button, 10, 10)
            testHelper.advance(0.05)
            verify(button.labelOpacity < 1 && button.labelOpacity > 0.2)
            testHelper.advance(1.0)
            compare(button.labelOpacity, 1)
        }

        function test_coloredLabelByLuminance_data() {
            return [
                { tag: "luminance equal to the threshold", color: Qt.rgba(0.5, 0.5, 0.5, 1), label: "white" },
                { tag: "above", color: Qt.rgba(0.9, 0.9, 0.9, 1), label: "black" },
                { tag: "below", color: Qt.rgba(0.1, 0.2, 0.6, 1), label: "white" },
            ]
        }
        function test_coloredLabelByLuminance(data) {
            const button = createTemporaryObject(colored, top, { color: data.color, luminanceThreshold: ColorPalette.luminance(Qt.rgba(0.5, 0.5, 0.5, 1)) })
            compare(button.coloredButtonIsPressed, false)
            mousePress(button, 5, 5)
            compare(button.coloredButtonIsPressed, true)
            compare(button.labelColor, Qt.color(data.label))
            compare(button.background.opacity, 1)
            mouseRelease(button, 5, 5)
            compare(button.background.opacity, 0.125)
        }

        function test_capsuleIgnoresRadiusAndBoosts() {
            const button = createTemporaryObject(colored, top, { isCapsule: true, cornerRadius: 3, bottomLeadingCornerBoost: 9, width: 80, height: 20 })
            compare(button.background.bottomLeftRadius, 10)
            compare(button.background.topLeftRadius, 10)
        }

        function test_sidebarFillOnlyWhenActive() {
            const row = createTemporaryObject(sidebar, top)
            verify(!row.background.visible)
            row.isActive = true
            verify(row.background.visible)
            compare(row.background.opacity, 0.8)
        }
    }
}
