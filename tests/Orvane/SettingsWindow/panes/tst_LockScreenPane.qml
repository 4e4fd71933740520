import QtQuick
import QtTest
import Orvane

// The Lock Screen pane: rows under its switches, the style pickers by system,
// the gated calendar and weather widgets, and location granted while it is open.
Rectangle {
    id: top
    width: 520
    height: 1600
    color: ColorPalette.dark ? "#1e1e1e" : "#f5f5f7"

    Component { id: paneComponent; LockScreenSettingsView { x: 20; y: 20; width: 480 } }

    TestCase {
        name: "LockScreenPane"
        when: windowShown

        function init() {
            testHelper.setSystemVersion(26)
            testHelper.setDark(false)
            testHelper.setWallpaper("#3a6073", "#f2a65a")
            verify(testHelper.setCalendarStore(JSON.stringify({ status: "fullAccess", calendars: [] })))
            testHelper.setLocation("authorizedAlways")
            Settings.enableLockScreen = true
            Settings.allowNowPlayingWidgetWhenLocked = true
            Settings.allowWeatherWidgetWhenLocked = false
            Settings.allowCalendarWidgetWhenLocked = false
            Settings.pendingLocationPermissionTarget = null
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
            for (const s of ["widgetsSection", "nowPlayingWidgetSection", "weatherWidgetSection", "allowedSection"])
                verify(findChild(pane, s).visible, s)
            verify(shown(pane, "row.keepAwake"))
            verify(shown(pane, "row.nowPlayingWidgetOffset"))
            Settings.allowNowPlayingWidgetWhenLocked = false
            settle()
            verify(!shown(pane, "row.nowPlayingWidgetOffset"))
            verify(!shown(pane, "row.nowPlayingStyle"))
            Settings.enableLockScreen = false
            settle()
            verify(!shown(pane, "row.keepAwake"))
            for (const s of ["widgetsSection", "nowPlayingWidgetSection", "weatherWidgetSection", "allowedSection"])
                verify(!findChild(pane, s).visible, s)
        }

        function test_lockAndUnlockSoundPreviews() {
            const pane = make()
            for (const sound of ["lock", "unlock"]) {
                const preview = findChild(pane, sound + "Preview")
                verify(preview, sound)
                compare(preview.resources, sound)
            }
            compare(findChild(pane, "row.showOnScreenSaver").accessoryKind, "none")
        }

        function test_styleSegmentsBySystem_data() {
            return [{ tag: "15", major: 15, segments: -1 }, { tag: "26", major: 26, segments: 3 },
                    { tag: "27", major: 27, segments: 2 }]
        }
        function test_styleSegmentsBySystem(data) {
            testHelper.setSystemVersion(data.major)
            const pane = make()
            if (data.segments < 0) {
                verify(!shown(pane, "row.nowPlayingStyle"))
                return
            }
            const picker = findChild(pane, "nowPlayingStylePicker")
            compare(picker.shownElements.length, data.segments)
        }

        function test_calendarWidgetIsGated() {
            verify(testHelper.setCalendarStore(JSON.stringify({ status: "notDetermined", calendars: [] })))
            Settings.allowCalendarWidgetWhenLocked = true
            const pane = make()
            const row = findChild(pane, "row.allowCalendarWidgetWhenLocked").item
            compare(row.toggle.value, false)
            verify(row.toggle.disabled)
            row.toggle.edited(false)
            compare(Settings.allowCalendarWidgetWhenLocked, true)
            verify(testHelper.setCalendarStore(JSON.stringify({ status: "fullAccess", calendars: [] })))
            compare(row.toggle.value, true)
        }

        function test_locationGrantedWhileOpen() {
            testHelper.setLocation("notDetermined")
            Settings.hasPromptedLocationPermission = false
            const pane = make()
            const row = findChild(pane, "row.allowWeatherWidgetWhenLocked").item
            verify(row.toggle.disabled)
            verify(!shown(pane, "row.weatherStyle"))
            row.toggle.disabledTapped()
            verify(pane.isShowingWeatherPermission)
            const card = findChild(top, "locationCard")
            compare(card.button.text, qsTrId("settings.permissions.askPermission"))
            card.press()
            testHelper.runPending()
            // The simulated service grants; the weather service turns the widget on.
            compare(PaneServices.locationStatus, 3)
            compare(Settings.allowWeatherWidgetWhenLocked, true)
            verify(!row.toggle.disabled)
            compare(row.toggle.value, true)
            // The style picker opens under the pane spring, from no height to its own.
            testHelper.advance(0.05)
            const opening = findChild(pane, "row.weatherStyle")
            verify(opening.visible)
            verify(opening.height > 0 && opening.height < opening.fullHeight, opening.height)
            settle()
            compare(opening.height, opening.fullHeight)
            verify(shown(pane, "row.weatherStyle"))
            compare(findChild(pane, "weatherStylePicker").shownElements.map(e => e.value),
                    ["conditions", "sun", "precipitation"])
        }

        function test_wallpaperChangeIsTakenAgain() {
            const pane = make()
            tryVerify(() => pane.wallpaper.source.toString().length > 0)
            const first = pane.wallpaper.source.toString()
            testHelper.setWallpaper("#000000", "#ffffff")
            tryVerify(() => pane.wallpaper.source.toString() !== first)
        }

        function test_screenshots_data() { return [{ tag: "light", dark: false }, { tag: "dark", dark: true }] }
        function test_screenshots(data) {
            testHelper.setDark(data.dark)
            Settings.allowWeatherWidgetWhenLocked = true
            const pane = make()
            tryVerify(() => pane.wallpaper.source.toString().length > 0)
            testHelper.waitForFrame(pane)
            grabImage(top).save(testHelper.artifactsDir + "/lockScreen-" + data.tag + ".png")
            testHelper.setDark(false)
        }
    }
}
