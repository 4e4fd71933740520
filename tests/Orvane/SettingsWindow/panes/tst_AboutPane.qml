import QtQuick
import QtTest
import Orvane

// The About pane over a release fetch the test picks: an update, nothing, a
// failure, offline, and a press while a check runs.
Rectangle {
    id: top
    width: 520
    height: 420
    color: ColorPalette.dark ? "#1e1e1e" : "#f5f5f7"

    Component { id: paneComponent; AboutSettingsView { x: 20; y: 20; width: 480 } }

    TestCase {
        name: "AboutPane"
        when: windowShown

        function init() {
            testHelper.setSystemVersion(26)
            testHelper.setDark(false)
            testHelper.setNetwork(true)
            testHelper.setReleaseFetch("same")
            Settings.enableHaptics = true
            Settings.earlyBirdUpdates = false
        }
        function make() {
            const pane = createTemporaryObject(paneComponent, top)
            verify(pane)
            testHelper.runPending()
            return pane
        }
        function title(pane) { return findChild(pane, "updateTitle").text }
        function version(pane) { return findChild(pane, "versionText").text }

        function test_nothingFoundTicksAfterHalfASecond() {
            const pane = make()
            const before = testHelper.hapticCount()
            pane.updateButton.clicked()
            testHelper.runPending()
            verify(pane.check.isLoading)
            testHelper.advance(0.45)
            verify(pane.check.isLoading)
            testHelper.advance(0.1)
            verify(!pane.check.isLoading)
            compare(testHelper.hapticCount(), before + 1)
            compare(title(pane), qsTrId("settings.about.checkUpdates"))
            compare(version(pane), PaneServices.appVersion)
            Settings.earlyBirdUpdates = true
            compare(version(pane), PaneServices.appVersionWithBuild)
        }

        // A failed check shows no error: the title and the running version after half a second,
        // and the tick, as after a check that found nothing.
        function test_failureReadsAsNothingFound_data() {
            return [{ tag: "service", online: true, fetch: "fail", reason: "The release feed answered 503." },
                    { tag: "offline", online: false, fetch: "same", reason: "The network is not reachable." },
                    { tag: "unconfigured", online: true, fetch: "none", reason: "No update service is configured." }]
        }
        function test_failureReadsAsNothingFound(data) {
            testHelper.setNetwork(data.online)
            testHelper.setReleaseFetch(data.fetch)
            const pane = make()
            const before = testHelper.hapticCount()
            if (data.online) ignoreWarning("Error fetching release: " + data.reason)
            pane.updateButton.clicked()
            testHelper.runPending()
            testHelper.advance(0.45)
            verify(pane.check.isLoading)
            compare(testHelper.hapticCount(), before)
            testHelper.advance(0.1)
            verify(!pane.check.isLoading)
            compare(testHelper.hapticCount(), before + 1)
            compare(title(pane), qsTrId("settings.about.checkUpdates"))
            compare(version(pane), PaneServices.appVersion)
            if (data.tag === "offline") {
                testHelper.waitForFrame(pane)
                grabImage(top).save(testHelper.artifactsDir + "/about-offline.png")
            }
        }

        function test_findsAnUpdate() {
            testHelper.setReleaseFetch("newer")
            const pane = make()
            const before = testHelper.hapticCount()
            verify(!findChild(pane, "updateSheen").visible)
            pane.updateButton.clicked()
            testHelper.runPending()
            verify(!pane.check.isLoading)
            compare(testHelper.hapticCount(), before)
            compare(title(pane), qsTrId("common.updateNow"))
            compare(version(pane), "99.0")
            Settings.earlyBirdUpdates = true
            compare(version(pane), "99.0 (7)")
            // Still offered but no longer available: the title without the sheen.
            testHelper.resetUpdates()
            compare(title(pane), qsTrId("common.updateNow"))
            verify(findChild(pane, "updateTitle").visible)
            verify(!findChild(pane, "updateSheen").visible)
        }

        // While an update waits the title is drawn through the sheen: after a quarter
        // second the band crosses it at an even pace in 1.5 s, and again after the
        // next pause, never coming back; the title itself does not fade.
        function test_updateTitleCarriesTheSheen() {
            testHelper.setReleaseFetch("newer")
            const pane = make()
            pane.updateButton.clicked()
            testHelper.runPending()
            const sheen = findChild(pane, "updateSheen")
            const text = findChild(pane, "updateTitle")
            verify(sheen.visible)
            verify(!text.visible)
            compare(text.opacity, 1)
            compare(sheen.source, text)
            compare([sheen.width, sheen.height], [text.width, text.height])
            compare(sheen.bandSize, 0.5)
            verify(Qt.colorEqual(sheen.edgeColor, Qt.rgba(ColorPalette.primary.r, ColorPalette.primary.g, ColorPalette.primary.b, 0.9)))
            verify(Qt.colorEqual(sheen.bandColor, "white"))
            testHelper.advance(0.15)
            compare(sheen.phase, 0)
            const seen = []
            let now = 0.15
            for (const t of [0.625, 1.0, 1.375, 2.375]) {
                testHelper.advance(t - now)
                now = t
                seen.push(sheen.phase)
            }
            // Even steps; a round of pause and sweep is 1.75 s, and the next one sweeps the same way.
            fuzzyCompare(seen[0], 0.25, 0.05)
            fuzzyCompare(seen[1] - seen[0], 0.25, 0.02)
            fuzzyCompare(seen[2] - seen[1], 0.25, 0.02)
            fuzzyCompare(seen[3], seen[0], 0.04)
            compare(text.opacity, 1)
            testHelper.waitForFrame(pane)
            grabImage(top).save(testHelper.artifactsDir + "/about-update-sheen.png")
            testHelper.resetUpdates()
            verify(!sheen.visible)
        }

        function test_aPressWhileLoadingStartsNothing() {
            const pane = make()
            pane.updateButton.clicked()
            testHelper.runPending()
            verify(pane.check.isLoading)
            pane.check.run()
            testHelper.advance(0.55)
            verify(!pane.check.isLoading)
        }

        function test_feedbackLinks() {
            const pane = make()
            const before = testHelper.openedUrls().length
            mouseClick(findChild(pane, "sendFeedback"))
            mouseClick(findChild(pane, "joinCommunity"))
            const opened = testHelper.openedUrls().slice(before)
            compare(opened.length, 2)
            for (const url of opened) verify(url.startsWith("https://"), url)
        }

        // The link buttons take their corners as given, per system: the outer
        // bottom corner rounder, the others as the group's inner ones.
        function test_linkCorners_data() {
            return [
                { tag: "26", v: 26, send: [5, 5, 13, 5], join: [5, 5, 5, 13] },
                { tag: "15", v: 15, send: [4, 4, 9, 4], join: [4, 4, 4, 9] },
            ]
        }
        function test_linkCorners(data) {
            testHelper.setSystemVersion(data.v)
            const pane = make()
            const corners = name => {
                const b = findChild(pane, name).background
                return [b.topLeftRadius, b.topRightRadius, b.bottomLeftRadius, b.bottomRightRadius]
            }
            compare(corners("sendFeedback"), data.send)
            compare(corners("joinCommunity"), data.join)
        }

        // The version text is added onto the button in the dark appearance and
        // multiplied onto it in the light one.
        function test_versionBlendsWithTheButton_data() {
            return [{ tag: "dark", dark: true, mode: "plusLighter" }, { tag: "light", dark: false, mode: "plusDarker" }]
        }
        function test_versionBlendsWithTheButton(data) {
            testHelper.setDark(data.dark)
            const pane = make()
            compare(findChild(pane, "versionBlend").blendMode, data.mode)
            testHelper.setDark(false)
        }

        function test_screenshots_data() { return [{ tag: "light", dark: false }, { tag: "dark", dark: true }] }
        function test_screenshots(data) {
            testHelper.setDark(data.dark)
            const pane = make()
            pane.check.run()
            testHelper.advance(0.6)
            testHelper.waitForFrame(pane)
            grabImage(top).save(testHelper.artifactsDir + "/about-" + data.tag + ".png")
            testHelper.setDark(false)
        }
    }
}
