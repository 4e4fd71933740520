import QtQuick
import QtTest
import Orvane

// The Now Playing pane: rows under its switches, the system branches, the live
// waveform's permission, the preview loop and the media source.
Rectangle {
    id: top
    // Wide enough for the permission card's popover beside the pane.
    width: 760
    height: 1000
    color: ColorPalette.dark ? "#1e1e1e" : "#f5f5f7"

    Component { id: paneComponent; NowPlayingSettingsView { x: 20; y: 20; width: 480 } }

    TestCase {
        id: test
        name: "NowPlayingPane"
        when: windowShown

        function init() {
            testHelper.setSystemVersion(26)
            testHelper.setDark(false)
            testHelper.setAudio("authorized")
            Settings.enableNowPlaying = true
            Settings.forceSimulatedNotch = true
            Settings.automaticMusicApp = true
            Settings.musicApp = "music"
            Settings.useLiveWaveform = false
            Settings.hasPromptedAudioPermission = false
            Settings.enableQuickPeek = true
            Settings.whenSongChanges = true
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
        function shot(pane, name) {
            testHelper.waitForFrame(pane)
            grabImage(top).save(testHelper.artifactsDir + "/" + name + ".png")
        }

        function test_rowsUnderTheSwitch() {
            const pane = make()
            const rows = ["row.idleDuration", "row.songTitleBadge", "row.progressStyle", "row.useLiveWaveform",
                          "row.disableWaveform", "row.hideSongTitleExtras", "row.controlChoice"]
            for (const r of rows) verify(shown(pane, r), r)
            verify(findChild(pane, "sourceSection").visible)
            verify(findChild(pane, "extensionSection").visible)
            Settings.enableNowPlaying = false
            settle()
            for (const r of rows) verify(!shown(pane, r), r)
            verify(shown(pane, "row.enableNowPlaying"))
            verify(!findChild(pane, "sourceSection").visible)
            verify(!findChild(pane, "extensionSection").visible)
        }

        function test_systemBranches_data() {
            return [{ tag: "15", major: 15, badge: false }, { tag: "26", major: 26, badge: true },
                    { tag: "27", major: 27, badge: true }]
        }
        function test_systemBranches(data) {
            testHelper.setSystemVersion(data.major)
            const pane = make()
            compare(shown(pane, "row.songTitleBadge"), data.badge)
            compare(findChild(pane, "mainSection").storedTopCornerRadius, data.major >= 26 ? 13 : 9)
        }

        function test_extensionNeedsAHousingOrTheSimulatedOne() {
            Settings.forceSimulatedNotch = false
            Settings.showOnDisplay = "mainScreen"
            const pane = make()
            const simulatedHasHousing = DisplayOptions.hasNotch("mainScreen")
            compare(findChild(pane, "extensionSection").visible, simulatedHasHousing)
            Settings.forceSimulatedNotch = true
            verify(findChild(pane, "extensionSection").visible)
        }

        function test_liveWaveformWithoutCapture() {
            testHelper.setAudio("denied")
            Settings.useLiveWaveform = true
            const pane = make()
            const row = findChild(pane, "row.useLiveWaveform").item
            compare(row.value, false)
            verify(row.disabled)
            compare(row.alignment, ListToggle.ViewAlignment.Trailing)
            // A click on the disabled row opens the card; it offers the settings page,
            // since the system decided before anyone asked.
            row.disabledTapped()
            verify(pane.isShowingAudioPermission)
            const card = findChild(top, "audioCard")
            verify(card)
            compare(card.button.text, qsTrId("settings.permissions.openSettings"))
            shot(pane, "nowPlaying-permission-card")
            row.disabledTapped()
            verify(!pane.isShowingAudioPermission)
            compare(Settings.useLiveWaveform, true)
            // Granting enables the row and shows the stored value.
            testHelper.setAudio("authorized")
            verify(!row.disabled)
            compare(row.value, true)
            compare(row.alignment, ListToggle.ViewAlignment.Leading)
        }

        function test_theCardAsksOnlyWhileUndecided() {
            testHelper.setAudio("notDetermined", true)
            Settings.useLiveWaveform = true
            const pane = make()
            pane.isShowingAudioPermission = true
            testHelper.runPending()
            const card = findChild(top, "audioCard")
            compare(card.button.text, qsTrId("settings.permissions.askPermission"))
            card.press()
            tryVerify(() => { testHelper.runPending(); return PaneServices.audioStatus === 2 })
            verify(Settings.hasPromptedAudioPermission)
            compare(findChild(pane, "row.useLiveWaveform").item.value, true)
        }

        function test_previewLoopFlipsEveryTwoSeconds() {
            const pane = make()
            testHelper.advance(1.9)
            compare(pane.formatTitleBadgeIndex, 0)
            testHelper.advance(0.15)
            compare(pane.formatTitleBadgeIndex, 1)
            compare(pane.systemControlLikeIndex, 1)
            testHelper.advance(2)
            compare(pane.formatTitleBadgeIndex, 0)
            compare(pane.systemControlLikeIndex, 0)
        }

        function test_previewLoopEndsWithThePane() {
            const pane = make()
            testHelper.advance(1.9)
            verify(pane.previewLoop.pending)
            const waiting = testHelper.pendingTasks()
            pane.destroy()
            wait(0)
            // The pane's removal cancelled its pending step.
            compare(testHelper.pendingTasks(), waiting - 1)
        }

        function test_mediaSource() {
            const pane = make()
            verify(!shown(pane, "row.musicApp"))
            const chosen = findChild(pane, "chosenApp")
            verify(chosen)
            verify(chosen.text.indexOf(qsTrId("settings.nowPlaying.musicApp.music")) >= 0)
            Settings.automaticMusicApp = false
            settle()
            verify(shown(pane, "row.musicApp"))
            tryVerify(() => { const c = findChild(pane, "chosenApp"); return !c || !c.visible })
            // Each source's gradient is added onto its segment.
            compare(findChild(pane, "sourceGradient").blendMode, "plusLighter")
        }

        function test_quickPeekRows() {
            const pane = make()
            verify(shown(pane, "row.peekDuration"))
            Settings.whenSongChanges = false
            settle()
            verify(!shown(pane, "row.peekDuration"))
            Settings.enableQuickPeek = false
            settle()
            verify(!shown(pane, "row.whenSongChanges"))
        }

        // The gradient style's preview uncovers the leading 65 % of a gradient
        // that spans the whole track: at 60 % of the track it shows the colour
        // the full-width gradient has there, not its end colour.
        function test_progressPreviewUncoversAFullWidthGradient() {
            const pane = make()
            const windows = []
            const collect = item => {
                if (item.objectName === "progressFillWindow") windows.push(item)
                for (let i = 0; i < item.children.length; ++i) collect(item.children[i])
            }
            collect(findChild(pane, "row.progressStyle"))
            compare(windows.length, 3)
            const gradientBar = windows[2].parent
            testHelper.waitForFrame(pane)
            const image = grabImage(top)
            const at = gradientBar.mapToItem(top, gradientBar.width * 0.6, gradientBar.height / 2)
            const first = ColorPalette.accent
            const second = ColorPalette.blended(ColorPalette.colors.OrvaneCoralColor, 0.1, "white")
            const t = (0.6 - 0.05) / 0.7
            const expected = [first.r + (second.r - first.r) * t, first.g + (second.g - first.g) * t,
                              first.b + (second.b - first.b) * t].map(c => Math.round(c * 255))
            const x = Math.round(at.x), y = Math.round(at.y)
            const shown = [image.red(x, y), image.green(x, y), image.blue(x, y)]
            verify(shown.every((c, i) => Math.abs(c - expected[i]) <= 14), "at 60 %: " + shown + ", expected " + expected)
        }

        function test_screenshots_data() { return [{ tag: "light", dark: false }, { tag: "dark", dark: true }] }
        function test_screenshots(data) {
            testHelper.setDark(data.dark)
            Settings.automaticMusicApp = false
            Settings.musicApp = "system"
            const pane = make()
            shot(pane, "nowPlaying-" + data.tag)
            testHelper.setDark(false)
        }
    }
}
