import QtQuick
import QtTest
import Orvane

// The Focus pane: rows under its switches, the second card kept in place while
// Focus is off, and the mode picker over the known modes.
Rectangle {
    id: top
    width: 520
    height: 760
    color: ColorPalette.dark ? "#1e1e1e" : "#f5f5f7"

    Component { id: paneComponent; FocusSettingsView { x: 20; y: 20; width: 480 } }

    TestCase {
        name: "FocusPane"
        when: windowShown

        function init() {
            testHelper.setSystemVersion(26)
            testHelper.setDark(false)
            Settings.enableFocus = true
            Settings.replaceWaveformDuringFocus = false
            Settings.replaceWaveformDuringFocusModeIdentifier = null
        }
        function make() {
            const pane = createTemporaryObject(paneComponent, top)
            verify(pane)
            testHelper.runPending()
            return pane
        }
        function shown(pane, name) {
            const row = findChild(pane, name)
            return row !== null && row.visible && row.height > 0
        }
        // Rows open and close with the pane spring; let it finish before measuring.
        function settle() { testHelper.advance(0.4) }

        function test_rowsUnderTheSwitches() {
            const pane = make()
            for (const r of ["row.focusDuration", "row.playSoundOnSleepFocus", "row.replaceWaveformDuringFocus", "row.hideLabel"])
                verify(shown(pane, r), r)
            verify(!shown(pane, "row.replaceWaveformDuringFocusModeIdentifier"))
            Settings.replaceWaveformDuringFocus = true
            settle()
            verify(shown(pane, "row.replaceWaveformDuringFocusModeIdentifier"))
            const mode = findChild(pane, "row.replaceWaveformDuringFocusModeIdentifier")
            tryVerify(() => mode.y > findChild(pane, "row.replaceWaveformDuringFocus").y
                            && mode.y < findChild(pane, "row.hideLabel").y)
        }

        // The sleep row's preview plays the Focus monitor's sound, whatever the switch.
        function test_sleepSoundPreview() {
            Settings.playSoundOnSleepFocus = false
            const pane = make()
            const preview = findChild(pane, "sleepPreview")
            verify(preview)
            compare(preview.resources, "sleep")
            compare(findChild(pane, "row.playSoundOnSleepFocus").accessoryKind, "soundPreview")
        }

        function test_secondCardStaysButIsInert() {
            const pane = make()
            const allowed = findChild(pane, "allowedSection")
            testHelper.waitForFrame(pane)
            const placeOn = allowed.y
            Settings.enableFocus = false
            settle()
            verify(!shown(pane, "row.focusDuration"))
            compare(allowed.opacity, 0)
            verify(allowed.visible)
            verify(!allowed.enabled)
            verify(allowed.height > 0)
            tryVerify(() => allowed.y < placeOn)
        }

        function test_modePicker() {
            Settings.replaceWaveformDuringFocus = true
            Settings.replaceWaveformDuringFocusModeIdentifier = "not.known.yet"
            const pane = make()
            // An unknown mode reads as any and stays stored.
            compare(pane.waveformSelection, "any")
            compare(Settings.replaceWaveformDuringFocusModeIdentifier, "not.known.yet")
            const dropdown = findChild(pane, "modeDropdown")
            compare(dropdown.menuItems.length, 1 + (FocusManager.focusModes.length > 0 ? 1 + FocusManager.focusModes.length : 0))
            dropdown.edited("any")
            compare(Settings.replaceWaveformDuringFocusModeIdentifier, null)
            dropdown.edited("mode:work")
            compare(Settings.replaceWaveformDuringFocusModeIdentifier, "work")
        }

        function test_screenshots_data() { return [{ tag: "light", dark: false }, { tag: "dark", dark: true }] }
        function test_screenshots(data) {
            testHelper.setDark(data.dark)
            Settings.replaceWaveformDuringFocus = true
            const pane = make()
            testHelper.waitForFrame(pane)
            grabImage(top).save(testHelper.artifactsDir + "/focus-" + data.tag + ".png")
            testHelper.setDark(false)
        }
    }
}
