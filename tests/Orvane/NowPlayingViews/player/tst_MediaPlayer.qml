import QtQuick
import QtTest
import Orvane

// The media player's three forms: which rows they hold and their sizes.
Item {
    id: top
    width: 500
    height: 400

    Component {
        id: fullScene
        MediaPlayer { width: 420; height: 240; hasExpand: true; compensatesForNotch: true }
    }
    Component {
        id: compactScene
        MediaPlayer { width: 210; height: 240; hasExpand: true; compactMode: true }
    }
    Component {
        id: translucentScene
        MediaPlayer {
            width: 360; height: 240; hasExpand: false; hasTranslucency: true; blendMode: "plusDarker"
            fixedProgressSectionWidth: 303; showsControlHoverEffect: false; allowsArtworkFlip: false
        }
    }

    Component {
        id: overSomethingScene
        Item {
            width: 420; height: 240
            property int pressesBeneath: 0
            MouseArea { anchors.fill: parent; onClicked: parent.pressesBeneath += 1 }
            MediaPlayer { objectName: "player"; width: 420; height: 240; hasExpand: false }
        }
    }

    TestCase {
        name: "MediaPlayer"
        when: windowShown

        function shown(item) { return item.visible && item.width > 0 }

        function test_fullForm() {
            const player = createTemporaryObject(fullScene, top)
            testHelper.runPending()
            const rows = findChild(player, "rows")
            compare(rows.x, 18)
            compare(rows.y, 18)
            compare(rows.width, 420 - 36)
            compare(rows.spacing, 8)
            const art = findChild(player, "artworkSlot")
            compare(art.width, 56)
            compare(art.height, 56)
            verify(findChild(player, "titlesBeside").visible)
            verify(!findChild(player, "titlesBelow").visible)
            const slot = findChild(player, "waveformSlot")
            verify(slot.visible)
            compare(slot.implicitHeight, 16 + 24)     // the housing moves it down
            compare(slot.implicitWidth, 4 + 24 + 6)
            verify(findChild(player, "progressSection").visible)
            const strip = findChild(player, "stripSlot")
            compare(strip.height, 46 + 4)
            compare(findChild(player, "controlStrip").height, 46)
            // The expanded notch places the volume row; without the output pane it is empty.
            const volume = findChild(player, "volumeRow")
            verify(volume.visible)
            compare(volume.height, 4)
            compare(findChild(player, "previous").width, 48)
            compare(findChild(player, "playPause").width, 48)
            compare(findChild(player, "leading").width, 48)
            verify(findChild(player, "output").visible)
            compare(player.buttonCornerRadius, 16)
            // Titles sit 23 below the row's top with a camera housing.
            compare(findChild(player, "titlesBeside").topPadding, 23)
            compare(player.model.titles.titleRow, "notPlaying")
            compare(findChild(player, "titlePlaceholder").text, qsTrId("media.notPlaying"))
        }

        function test_compactForm() {
            const player = createTemporaryObject(compactScene, top)
            testHelper.runPending()
            const rows = findChild(player, "rows")
            compare(rows.spacing, 2.5)
            compare(rows.width, 210 - 18 - 16)
            compare(findChild(player, "artworkSlot").width, 55)
            verify(!findChild(player, "titlesBeside").visible)
            verify(!findChild(player, "waveformSlot").visible)
            verify(!findChild(player, "progressSection").visible)
            const below = findChild(player, "titlesBelow")
            verify(below.visible)
            compare(below.topPadding, 7)
            compare(below.offsetX, -2)
            compare(below.lineSpacing, 1.5)
            verify(!findChild(player, "volumeRow").visible)
            // The slot stays 46 high; the compact row is 40, centred in it.
            compare(findChild(player, "stripSlot").height, 46)
            const strip = findChild(player, "controlStrip")
            compare(strip.height, 40)
            compare(strip.y, 3)
            compare(findChild(player, "playPause").height, 40)
            verify(!findChild(player, "leading").visible)
            verify(!findChild(player, "output").visible)
            compare(player.buttonCornerRadius, 13.5)
            compare(player.model.form, "compact")
        }

        // The strip's buttons sit on whole points with equal gaps, filling its row.
        function test_stripSpacesItsButtonsEvenly_data() {
            return [
                { tag: "full", scene: fullScene, names: ["leading", "previous", "playPause", "next", "output"] },
                { tag: "compact", scene: compactScene, names: ["previous", "playPause", "next"] }
            ]
        }
        function test_stripSpacesItsButtonsEvenly(data) {
            const player = createTemporaryObject(data.scene, top)
            testHelper.runPending()
            const buttons = data.names.map(name => findChild(player, name))
            const row = buttons[0].parent
            compare(buttons[0].x, 0)
            fuzzyCompare(buttons[buttons.length - 1].x + 48, row.width, 1)
            const gap = (row.width - 48 * buttons.length) / (buttons.length - 1)
            verify(gap > 2.5, "the row leaves room: " + gap)
            for (let i = 0; i < buttons.length; ++i) {
                compare(buttons[i].width, 48)
                verify(Number.isInteger(buttons[i].x), data.names[i] + " at " + buttons[i].x)
                if (i > 0) fuzzyCompare(buttons[i].x - buttons[i - 1].x - 48, gap, 1)
            }
        }

        function test_translucentForm() {
            const player = createTemporaryObject(translucentScene, top)
            testHelper.runPending()
            const rows = findChild(player, "rows")
            compare(rows.y, 16)
            compare(player.bottomPadding, 14)
            // No volume row without the setting; no gap above the strip.
            verify(!findChild(player, "volumeRow").visible)
            compare(findChild(player, "stripSlot").height, 46)
            compare(findChild(player, "progressSection").width, 303)
            compare(player.model.form, "translucent")
            compare(player.model.artwork.isTransitionEnabled, false)
            // The placeholder for a darker lock screen: white, lifted by 0.16.
            compare(player.model.artwork.contentRevision, "false")
            compare(player.model.artwork.blendMode, "plusDarker")
            compare(findChild(player, "titlesBeside").topPadding, 11)
            // Without the expanded notch the title block is no button.
            verify(!findChild(player, "titleButton").enabled)
        }

        function test_outputToggleLetsPressesThroughOutsideTheNotch() {
            const scene = createTemporaryObject(overSomethingScene, top)
            testHelper.runPending()
            const output = findChild(scene, "output")
            verify(output.visible)
            mouseClick(output)
            compare(scene.pressesBeneath, 1)
            verify(!output.isOn)
            // In the expanded notch the toggle takes the press itself.
            findChild(scene, "player").hasExpand = true
            testHelper.runPending()
            mouseClick(output)
            compare(scene.pressesBeneath, 1)
        }

        function test_copyLinkPartsTheLinksAndSnapsBack() {
            Settings.controlChoice = "copyLink"
            const player = createTemporaryObject(fullScene, top)
            testHelper.runPending()
            const links = findChild(player, "links")
            verify(links !== null)
            player.model.pressExtraControl()
            compare(player.model.strip.copyLinkPhase, 1)
            testHelper.advance(0.29)
            verify(links.apart > 0.4)
            const shift = findChild(player, "linkTop").transform[0]
            compare(shift.x, links.apart)
            compare(shift.y, -links.apart)
            testHelper.advance(0.02)
            compare(player.model.strip.copyLinkPhase, 2)
            // The step back waits 0.05 s before its spring starts.
            testHelper.advance(0.03)
            verify(links.apart > 0.4)
            testHelper.advance(1)
            compare(player.model.strip.copyLinkPhase, 0)
            fuzzyCompare(links.apart, 0, 0.005)
            Settings.controlChoice = "shuffle"
        }

        // A forced scheme colours every row in place of the system appearance;
        // without one (the notch's players) the system's stands.
        function test_colorSchemeReachesEveryRow_data() {
            return [
                { tag: "light forced", scheme: "light", systemDark: true, dark: false },
                { tag: "dark forced", scheme: "dark", systemDark: false, dark: true },
                { tag: "system dark", scheme: "", systemDark: true, dark: true },
                { tag: "system light", scheme: "", systemDark: false, dark: false },
            ]
        }
        function test_colorSchemeReachesEveryRow(data) {
            const wasDark = ColorPalette.dark
            testHelper.setDark(data.systemDark)
            const player = createTemporaryObject(translucentScene, top, { colorScheme: data.scheme })
            testHelper.runPending()
            compare(player.model.dark, data.dark)
            const primary = ColorPalette.colorFor("OrvanePrimaryColor", data.dark)
            compare(findChild(player, "titlesBeside").dark, data.dark)
            compare(player.model.primaryColor, primary)
            compare(findChild(player, "progressSlider").accentColor, primary)
            for (const name of ["previous", "next", "playPause", "speedButton", "extraButton", "output"])
                compare(findChild(player, name).isDark, data.dark, name)
            compare(findChild(findChild(player, "output"), "plate").fillColor,
                    ColorPalette.colorFor("QuaternaryLabel", data.dark))
            testHelper.setDark(wasDark)
        }

        // From one Focus mode to another the symbols swap with a spring that
        // does not overshoot; the waveform gives way to a symbol with a bouncy one.
        function test_focusSymbolSwapMotion() {
            Settings.enableFocus = true
            Settings.replaceWaveformDuringFocus = true
            testHelper.setFocusMode("com.apple.focus.work")
            const player = createTemporaryObject(fullScene, top)
            testHelper.advance(1.5)
            const content = findChild(player, "slotContent")
            compare(content.currentItem.key, "focus:com.apple.focus.work")

            const largest = function() {
                let most = 0
                for (let i = 0; i < 12; ++i) {
                    testHelper.advance(0.05)
                    most = Math.max(most, content.current.fxScaleX)
                }
                return most
            }
            testHelper.setFocusMode("com.apple.focus.reading")
            testHelper.runPending()
            compare(content.currentItem.key, "focus:com.apple.focus.reading")
            const betweenModes = largest()
            verify(betweenModes <= 1.0005, "between modes the symbol grows to " + betweenModes)
            fuzzyCompare(content.current.fxScaleX, 1, 0.01)

            testHelper.setFocusMode("")
            testHelper.runPending()
            compare(content.currentItem.key, "waveform")
            const backToWaveform = largest()
            verify(backToWaveform > 1.05, "the waveform comes back to " + backToWaveform)

            testHelper.advance(1.5)
            Settings.replaceWaveformDuringFocus = false
        }

        function test_progressWidthFollowsTheInput() {
            const player = createTemporaryObject(translucentScene, top)
            player.fixedProgressSectionWidth = 0
            testHelper.runPending()
            compare(findChild(player, "progressSection").width, 1)
            player.fixedProgressSectionWidth = undefined
            testHelper.runPending()
            // No notch: the expanded width counts as 0, and the row keeps 1.
            compare(findChild(player, "progressSection").width, 1)
        }
    }
}
