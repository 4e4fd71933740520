import QtQuick
import QtTest
import Orvane

// The Calendar pane: the switch gated by calendar access, the location-gated
// rows and their one-at-a-time cards, the calendar list in the store's order
// with its badges, the excluded set and the display modes.
Rectangle {
    id: top
    width: 520
    height: 1500
    color: ColorPalette.dark ? "#1e1e1e" : "#f5f5f7"

    Component { id: paneComponent; CalendarSettingsView { x: 20; y: 20; width: 480 } }

    readonly property string store: JSON.stringify({
        status: "fullAccess",
        calendars: [
            { id: "web", title: "Holidays <i>feed</i>", color: "#30d158", type: "subscription" },
            { id: "home", title: "Home", color: "#ff9f0a", type: "local" },
            { id: "bdays", title: "Birthdays", color: "#8e8e93", type: "birthday" },
            { id: "work", title: "Work", color: "#0a84ff", type: "calDAV" }
        ]
    })

    TestCase {
        name: "CalendarPane"
        when: windowShown

        function init() {
            testHelper.setSystemVersion(26)
            testHelper.setDark(false)
            verify(testHelper.setCalendarStore(top.store))
            testHelper.setLocation("authorizedAlways")
            Settings.enableCalendar = true
            Settings.forceSimulatedNotch = true
            Settings.excludedCalendars = []
            Settings.calendarDisplayModes = {}
            Settings.showWeatherOnEmptyDay = false
            Settings.notifyWhenTimeToLeave = true
            Settings.enableCalendarQuickPeek = true
            Settings.whenEventIsStarting = true
            Settings.disableActivityDuringEvents = false
            Settings.hasPromptedCalendarPermission = false
            Settings.hasPromptedLocationPermission = false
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
        function calendarRows(pane) {
            const stack = findChild(pane, "calendarsSection")
            const rows = []
            for (const id of ["work", "home", "web", "bdays"]) {
                const row = findChild(stack, "calendar:" + id)
                if (row && row.visible) rows.push(row)
            }
            rows.sort((a, b) => a.y - b.y)
            return rows.map(r => r.objectName.slice("calendar:".length))
        }

        function test_calendarAccessGatesTheSwitch() {
            verify(testHelper.setCalendarStore(JSON.stringify({ status: "denied", calendars: [] })))
            const pane = make()
            const header = findChild(pane, "row.enableCalendar").item
            compare(header.toggle.value, false)
            verify(header.toggle.disabled)
            for (const s of ["timeToLeaveSection", "calendarsSection", "extensionSection"])
                verify(!findChild(pane, s).visible, s)
            verify(!shown(pane, "row.timeBeforeEvent"))
            header.toggle.disabledTapped()
            verify(pane.isShowingCalendarPermission)
            const card = findChild(top, "calendarCard")
            // Refused before it was ever asked: the card offers the settings page.
            compare(card.button.text, qsTrId("settings.permissions.openSettings"))
            compare(card.button.enabled, PaneServices.canOpenCalendarSettings)
            header.toggle.disabledTapped()
            verify(!pane.isShowingCalendarPermission)
            compare(Settings.enableCalendar, true)
        }

        function test_soundPreviews() {
            const pane = make()
            for (const sound of ["event", "chime", "directions"]) {
                const preview = findChild(pane, sound + "Preview")
                verify(preview, sound)
                compare(preview.resources, sound)
            }
        }

        function test_calendarListOrderAndBadges() {
            const pane = make()
            // CalDAV and local calendars first, then the others, each group in the store's order.
            compare(calendarRows(pane), ["home", "work", "web", "bdays"])
            const web = findChild(findChild(pane, "calendar:web"), "kindBadge")
            compare(web.symbol, "radiowaves.right")
            const birthdays = findChild(findChild(pane, "calendar:bdays"), "kindBadge")
            compare(birthdays.symbol, "gift.fill")
            verify(!findChild(findChild(pane, "calendar:home"), "kindBadge"))
            // The title is shown as plain text.
            compare(findChild(findChild(pane, "calendar:web"), "calendarCheckbox").title, "Holidays <i>feed</i>")
        }

        // A calendar's box is lit: in the dark appearance its own colour at the
        // top runs into the lightened fill at the bottom. Its title is 13 regular.
        function test_calendarBoxIsLit() {
            testHelper.setDark(true)
            const pane = make()
            const style = findChild(findChild(pane, "calendar:work"), "calendarCheckbox").checkbox
            compare(style.labelFont.pixelSize, 13)
            compare(style.labelFont.weight, Font.Normal)
            style.windowIsKey = true
            const fill = findChild(style, "fill")
            testHelper.waitForFrame(pane)
            const image = grabImage(top)
            const at = fill.mapToItem(top, 3, 0)
            const x = Math.round(at.x), y0 = Math.round(at.y)
            const sum = y => image.red(x, y) + image.green(x, y) + image.blue(x, y)
            const topLum = sum(y0 + Math.round(fill.height * 0.2)), bottomLum = sum(y0 + Math.round(fill.height * 0.8))
            verify(bottomLum > topLum + 15, "top " + topLum + ", bottom " + bottomLum)
            testHelper.setDark(false)
        }

        function test_untickingWritesTheExcludedSet() {
            const pane = make()
            const home = findChild(findChild(pane, "calendar:home"), "calendarCheckbox")
            home.edited(false)
            compare(Settings.excludedCalendars, ["home"])
            verify(findChild(findChild(pane, "calendar:home"), "modeDropdown").disabled)
            home.edited(true)
            compare(Settings.excludedCalendars, [])
        }

        function test_displayModes() {
            Settings.calendarDisplayModes = { work: "sideways" }
            const pane = make()
            const dropdown = findChild(findChild(pane, "calendar:work"), "modeDropdown")
            compare(dropdown.selection, "both")
            dropdown.edited("liveActivity")
            compare(Settings.calendarDisplayModes.work, "liveActivity")
            dropdown.edited("both")
            verify(!("work" in Settings.calendarDisplayModes))
        }

        function test_locationCardsOneAtATime() {
            testHelper.setLocation("denied")
            const pane = make()
            const emptyDay = findChild(pane, "row.showWeatherOnEmptyDay").item
            const leave = findChild(pane, "row.notifyWhenTimeToLeave").item
            verify(emptyDay.disabled)
            compare(leave.value, false)
            verify(!shown(pane, "row.timeToLeaveBuffer"))
            leave.disabledTapped()
            verify(pane.isShowingTimeToLeaveWeatherPermission)
            emptyDay.disabledTapped()
            verify(pane.isShowingEmptyDayWeatherPermission)
            verify(!pane.isShowingTimeToLeaveWeatherPermission)
            compare(PaneRules.locationTarget(pane.isShowingTimeToLeaveWeatherPermission), "showWeatherOnEmptyDay")
            compare(Settings.notifyWhenTimeToLeave, true)
        }

        function test_quickPeekRows() {
            const pane = make()
            verify(shown(pane, "row.whenEventIsStarting"))
            Settings.disableActivityDuringEvents = true
            settle()
            verify(!shown(pane, "row.whenEventIsStarting"))
            verify(shown(pane, "row.calendarPeekDuration"))
            Settings.whenEventIsStarting = false
            settle()
            verify(!shown(pane, "row.calendarPeekDuration"))
        }

        // A name too long for its row elides before the display-mode drop-down, the badge
        // after it; a short one stays whole.
        function test_longNamesElideBeforeTheDropDown_data() {
            return [{ tag: "birthdays, with its badge", id: "bdays", type: "birthday" },
                    { tag: "plain", id: "home", type: "local" }]
        }
        function test_longNamesElideBeforeTheDropDown(data) {
            const name = "Birthdays & Anniversaries of Everyone in the Whole Family"
            verify(testHelper.setCalendarStore(JSON.stringify({
                status: "fullAccess",
                calendars: [{ id: data.id, title: name, color: "#8e8e93", type: data.type },
                            { id: "work", title: "Work", color: "#0a84ff", type: "calDAV" }]
            })))
            const pane = make()
            settle()
            const row = findChild(pane, "calendar:" + data.id)
            const style = findChild(row, "calendarCheckbox").checkbox
            const label = textOf(style, name)
            verify(label, "the name's text")
            verify(label.truncated, "the name elides")
            const dropdown = findChild(row, "modeDropdown").dropdownGroup
            const controlLeft = dropdown.mapToItem(pane, 0, 0).x
            const nameRight = label.mapToItem(pane, label.width, 0).x
            verify(nameRight < controlLeft, "the name ends at " + nameRight + ", the drop-down starts at " + controlLeft)
            const badge = findChild(row, "kindBadge")
            if (badge) verify(badge.mapToItem(pane, badge.width, 0).x <= controlLeft, "the badge keeps before the drop-down")
            else compare(data.type, "local")
            // A short name is drawn whole.
            const work = textOf(findChild(findChild(pane, "calendar:work"), "calendarCheckbox").checkbox, "Work")
            verify(!work.truncated)
            compare(work.width, work.implicitWidth)
        }
        function textOf(item, text) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.text === text && child.elide !== undefined) return child
                const inner = textOf(child, text)
                if (inner) return inner
            }
            return null
        }

        function test_screenshots_data() { return [{ tag: "light", dark: false }, { tag: "dark", dark: true }] }
        function test_screenshots(data) {
            testHelper.setDark(data.dark)
            Settings.excludedCalendars = ["web"]
            const pane = make()
            testHelper.waitForFrame(pane)
            grabImage(top).save(testHelper.artifactsDir + "/calendar-" + data.tag + ".png")
            testHelper.setDark(false)
        }
        // The calendar list with a name too long for its row.
        function test_longNameScreenshot() {
            verify(testHelper.setCalendarStore(JSON.stringify({
                status: "fullAccess",
                calendars: [{ id: "bdays", title: "Birthdays & Anniversaries of Everyone in the Whole Family",
                              color: "#8e8e93", type: "birthday" },
                            { id: "work", title: "Work", color: "#0a84ff", type: "calDAV" }]
            })))
            const pane = make()
            testHelper.waitForFrame(pane)
            grabImage(top).save(testHelper.artifactsDir + "/calendar-long-name.png")
        }
    }
}
