import QtQuick
import QtTest
import Orvane

// The calendar widget fed by hand: its layout, texts and taps for the agenda,
// the month grid, compact mode and empty days. Monday 5 January 2026, 09:00 UTC.
Item {
    id: stage
    width: 520
    height: 200

    Rectangle { anchors.fill: parent; color: "black" }

    Component {
        id: viewComponent
        CalendarView { width: 480; height: 180; followsCalendar: false }
    }

    readonly property var red: ({ id: "work", color: "#ff385c" })
    readonly property var blue: ({ id: "home", color: "#2e9bea" })
    readonly property var green: ({ id: "gym", color: "#34c759" })

    function timed(id, title, h1, m1, h2, m2, extra) {
        const pad = n => (n < 10 ? "0" : "") + n
        const e = { id: id, title: title, calendar: red,
                    start: "2026-01-05T" + pad(h1) + ":" + pad(m1) + ":00Z",
                    end: "2026-01-05T" + pad(h2) + ":" + pad(m2) + ":00Z" }
        return Object.assign(e, extra || {})
    }
    function allDay(id, title, extra) {
        return Object.assign({ id: id, title: title, calendar: blue, allDay: true,
                               start: "2026-01-05T00:00:00Z", end: "2026-01-06T00:00:00Z" }, extra || {})
    }
    function weekdays() {
        const symbols = ["M", "T", "W", "T", "F", "S", "S"]
        return symbols.map((s, i) => ({ id: i + 1, symbol: s, isWeekend: i >= 5 }))
    }
    // January 2026 from Monday 29 December: five rows.
    function days(indicators) {
        const list = []
        for (let i = 0; i < 3; ++i) list.push({})
        for (let d = 1; d <= 31; ++d) {
            const weekday = (d + 2) % 7   // 1 January 2026 is a Thursday (index 3)
            list.push({ date: "2026-01-" + (d < 10 ? "0" : "") + d, isWeekend: weekday >= 5,
                        isToday: d === 5, indicators: indicators[d] || [] })
        }
        return list
    }
    function dayState(extra) {
        return Object.assign({ selectedDate: "2026-01-05", weekdays: weekdays(), days: days({}),
                               upcomingSections: [], selectedSection: null }, extra || {})
    }

    TestCase {
        name: "CalendarView"
        when: windowShown

        property var view

        function init() {
            calendarFixture.setSetting("alwaysShowMonthView", false)
            calendarFixture.setSetting("showWeatherOnEmptyDay", false)
            calendarFixture.setSetting("useEventIndicators", false)
            calendarFixture.takeOpenedUrls()
            calendarFixture.takeLaunched()
            calendarFixture.setOptionHeld(false)
            view = createTemporaryObject(viewComponent, stage, { x: 20, y: 10 })
            verify(view)
        }
        function show(state) {
            calendarFixture.apply(view.viewModel, dayState(state))
            calendarFixture.advance(1.0)
        }
        function child(name, parentItem) { return findChild(parentItem || view, name) }
        // Items of that name that show: visible and not faded out (a leaving copy is faded).
        function visibleChildren(parentItem, name) {
            const found = []
            const walk = (item, opacity) => {
                for (let i = 0; i < item.children.length; ++i) {
                    const c = item.children[i]
                    const shown = opacity * c.opacity
                    if (c.objectName === name && c.visible && shown > 0.01) found.push(c)
                    if (c.visible) walk(c, shown)
                }
            }
            walk(parentItem, 1)
            return found
        }
        function texts(name) { return visibleChildren(view, name).map(t => t.text) }
        function shoot(name) {
            calendarFixture.advance(1.0)
            const image = grabImage(stage)
            image.save(calendarFixture.pictureDir() + "/" + name + ".png")
        }

        function test_agenda() {
            show({
                selectedSection: {
                    date: "2026-01-05T00:00:00Z", isFirst: true, detail: ["standup"],
                    visibleAllDay: [allDay("holiday", "Bank holiday", { holiday: true })],
                    visibleRegular: [timed("standup", "Standup", 9, 30, 10, 0,
                                           { meeting: { url: "https://zoom.us/j/42", type: "Zoom" } }),
                                     timed("review", "Review", 14, 0, 15, 30, { location: "\n  Room 4\nsecond floor" })]
                },
                upcomingSections: [
                    { date: "2026-01-06T00:00:00Z", title: "TOMORROW", isFirst: true, detail: ["lunch"],
                      visibleRegular: [timed("lunch", "Lunch with <b>Ana</b>", 12, 0, 13, 0, { location: "Café" })],
                      hiddenRegular: [timed("h1", "A", 15, 0, 16, 0), timed("h2", "B", 16, 0, 17, 0, { calendar: green })] },
                    { date: "2026-01-07T00:00:00Z", title: "WED", hiddenAllDay: [allDay("x", "X"), allDay("y", "Y", { calendar: green, birthday: true }), allDay("z", "Z")] }
                ]
            })
            // Plain screen (no controller): insets 21 / 22 / 22 / 13.
            const dayColumn = child("dayColumn")
            compare(dayColumn.mapToItem(view, 0, 0).x, 22)
            compare(dayColumn.mapToItem(view, 0, 0).y, 21)
            compare(child("weekdayText").text, "Monday")
            compare(child("dayNumber").text, "5")
            compare(texts("allDayTitle"), ["Bank holiday"])
            compare(texts("eventTitle"), ["Standup", "Review", "Lunch with <b>Ana</b>"])
            // The place's first line, and the meeting service where there is no place.
            compare(texts("detailText"), ["Zoom", "Café"])
            const time = texts("timeLabel")[0]
            verify(time.indexOf("\u2009\u2013\u2009") > 0, time)
            // Long headings on a plain screen, aligned leading.
            const headings = visibleChildren(child("sideColumn"), "sectionHeading")
            compare(headings.map(h => h.text), ["Tomorrow", "Wednesday, 7 Jan"])
            compare(headings[0].horizontalAlignment, Text.AlignLeft)
            compare(headings[0].topPadding, 1)
            compare(headings[1].topPadding, 0)
            compare(texts("hiddenEventsText"), ["2 more events"])
            compare(texts("hiddenAllDayText"), ["3 all-day events"])
            compare(visibleChildren(view, "hiddenAllDayBadge").length, 2)
            compare(visibleChildren(view, "hiddenEventsCapsule").length, 2)
            const side = child("sideColumn")
            fuzzyCompare(side.mapToItem(view, 0, 0).x, 22 + (480 - 44 - 16) / 2 + 16, 0.01)
            shoot("agenda")

            // A click on a timed row that is not the next event opens it in the calendar application.
            mouseClick(visibleChildren(view, "eventRow")[1])
            compare(calendarFixture.takeOpenedUrls(), ["ical://ekevent/review?method=show"])
            // With Option it joins the meeting of a row that has one.
            calendarFixture.setOptionHeld(true)
            mouseClick(visibleChildren(view, "eventRow")[0])
            compare(calendarFixture.takeOpenedUrls(), ["https://zoom.us/j/42"])
            calendarFixture.setOptionHeld(false)
            // A desktop calendar application is launched, not shown the event.
            calendarFixture.setDefaultHandler("webcal", "org.gnome.Calendar")
            mouseClick(visibleChildren(view, "allDayRow")[0])
            compare(calendarFixture.takeLaunched(), ["org.gnome.Calendar"])
            mouseClick(child("headerButton"))
            compare(calendarFixture.takeLaunched(), ["org.gnome.Calendar"])
            calendarFixture.setDefaultHandler("webcal", "com.apple.iCal")
            mouseClick(child("headerButton"))
            compare(calendarFixture.takeOpenedUrls(), ["ical://"])
        }

        function test_rowsKeepTheirIdentity() {
            const section = { date: "2026-01-05T00:00:00Z", visibleRegular: [timed("a", "A", 10, 0, 11, 0)] }
            show({ selectedSection: section })
            const row = visibleChildren(view, "eventRow")[0]
            section.visibleRegular = [timed("a", "A renamed", 10, 0, 11, 0), timed("b", "B", 12, 0, 13, 0)]
            show({ selectedSection: section })
            compare(visibleChildren(view, "eventRow")[0], row)
            compare(texts("eventTitle"), ["A renamed", "B"])
        }

        // How opaque an item is drawn: its own opacity and every parent's up to the widget.
        function drawnOpacity(item) {
            let opacity = 1
            for (let i = item; i && i !== view; i = i.parent) opacity *= i.opacity
            return opacity
        }

        function test_summaryCalendarsFadeAndRowsSlide() {
            const section = { date: "2026-01-05T00:00:00Z",
                              visibleRegular: [timed("a", "A", 10, 0, 11, 0), timed("b", "B", 12, 0, 13, 0)],
                              hiddenRegular: [timed("h1", "H1", 15, 0, 16, 0)],
                              hiddenAllDay: [allDay("x", "X")] }
            show({ selectedSection: section })
            compare(visibleChildren(view, "hiddenAllDayBadge").length, 1)
            compare(visibleChildren(view, "hiddenEventsCapsule").length, 1)
            const rowB = visibleChildren(view, "eventRow")[1]
            const before = rowB.mapToItem(view, 0, 0).y
            const summary = visibleChildren(view, "hiddenEventsRow")[0]
            const summaryBefore = summary.mapToItem(view, 0, 0).y

            // A leaves and B takes its place; a second calendar among the hidden
            // events brings a badge and a capsule that fade in.
            section.visibleRegular = [timed("b", "B", 12, 0, 13, 0)]
            section.hiddenAllDay = [allDay("x", "X"), allDay("y", "Y", { calendar: green })]
            section.hiddenRegular = [timed("h1", "H1", 15, 0, 16, 0), timed("h2", "H2", 16, 0, 17, 0, { calendar: green })]
            calendarFixture.apply(view.viewModel, dayState({ selectedSection: section }))
            // The lists lay out on the next frame: step until they have.
            const byX = (a, b) => a.mapToItem(view, 0, 0).x - b.mapToItem(view, 0, 0).x
            let badges = [], capsules = []
            for (let i = 0; i < 50; ++i) {
                calendarFixture.advance(0.01)
                badges = visibleChildren(view, "hiddenAllDayBadge").sort(byX)
                capsules = visibleChildren(view, "hiddenEventsCapsule").sort(byX)
                if (badges.length === 2 && capsules.length === 2 && rowB.mapToItem(view, 0, 0).y !== before) break
            }
            compare(badges.length, 2)
            compare(capsules.length, 2)
            verify(drawnOpacity(badges[1]) < 0.6, drawnOpacity(badges[1]))
            verify(drawnOpacity(capsules[1]) < 0.6, drawnOpacity(capsules[1]))
            verify(drawnOpacity(badges[0]) > 0.99)
            verify(drawnOpacity(capsules[0]) > 0.99)
            const sliding = rowB.mapToItem(view, 0, 0).y
            const summarySliding = summary.mapToItem(view, 0, 0).y

            calendarFixture.advance(1.0)
            const rows = visibleChildren(view, "eventRow")
            compare(rows.length, 1)
            verify(rows[0] === rowB)
            // B moved up, and not at once: it slid from where it was.
            const settled = rowB.mapToItem(view, 0, 0).y
            verify(settled < before - 10, settled + " from " + before)
            verify(sliding > settled + 10, sliding + " to " + settled)
            // What follows the list moves up with it, once the column has been laid out again.
            tryVerify(function() { return summary.mapToItem(view, 0, 0).y < summaryBefore - 10 }, 5000,
                      summary.mapToItem(view, 0, 0).y + " from " + summaryBefore)
            const summarySettled = summary.mapToItem(view, 0, 0).y
            verify(summarySliding > summarySettled + 10, summarySliding + " to " + summarySettled)
            compare(drawnOpacity(badges[1]), 1)
            compare(drawnOpacity(capsules[1]), 1)
            // The badges overlap, the capsules stand 3 points apart.
            compare(badges[1].mapToItem(view, 0, 0).x - badges[0].mapToItem(view, 0, 0).x, 13 - 9)
            compare(capsules[1].mapToItem(view, 0, 0).x - capsules[0].mapToItem(view, 0, 0).x, 2.5 + 3)

            // A calendar whose hidden events are gone takes its badge away with a fade.
            section.hiddenAllDay = [allDay("y", "Y", { calendar: green })]
            calendarFixture.apply(view.viewModel, dayState({ selectedSection: section }))
            let leaving = []
            for (let i = 0; i < 50; ++i) {
                calendarFixture.advance(0.01)
                leaving = visibleChildren(view, "hiddenAllDayBadge")
                if (leaving.some(b => drawnOpacity(b) < 0.99)) break
            }
            compare(leaving.length, 2)
            compare(leaving.filter(b => drawnOpacity(b) < 0.99).length, 1)
            calendarFixture.advance(1.0)
            compare(visibleChildren(view, "hiddenAllDayBadge").length, 1)

            // The last row of a list still shows while it leaves.
            section.visibleRegular = []
            calendarFixture.apply(view.viewModel, dayState({ selectedSection: section }))
            let last = []
            for (let i = 0; i < 50; ++i) {
                calendarFixture.advance(0.01)
                last = visibleChildren(view, "eventRow")
                if (last.length === 0 || drawnOpacity(last[0]) < 0.99) break
            }
            compare(last.length, 1)
            calendarFixture.advance(1.0)
            compare(visibleChildren(view, "eventRow").length, 0)
        }

        function test_monthGrid() {
            calendarFixture.setSetting("alwaysShowMonthView", true)
            calendarFixture.setSetting("useEventIndicators", true)
            show({
                selectedDate: "2026-01-05",
                upcomingSections: [{ date: "2026-01-06T00:00:00Z", title: "TOMORROW",
                                     visibleRegular: [timed("l", "Lunch", 12, 0, 13, 0)] }],
                days: days({ 12: ["#ff385c", "#2e9bea", "#34c759", "#ffcc00"], 19: ["#ff385c"] }),
                monthStarts: { "2026-01-19": "monthStart", "2026-01-29": "newYear" }
            })
            const grid = child("monthGrid")
            verify(grid && grid.visible)
            compare(child("agendaList").visible, false)
            compare(child("monthLabel").text, "January")
            compare(visibleChildren(grid, "weekRow").length, 5)
            const cells = visibleChildren(grid, "dayCell")
            compare(cells.length, 31)
            compare(cells[0].height, 20)
            // Today is selected: a rose disc with the bold number on it.
            const today = cells[4]
            compare(findChild(today, "selectionDisc").opacity, 1)
            compare(findChild(today, "selectionDisc").width, 18)
            compare(findChild(cells[5], "selectionDisc").opacity, 0)
            // At most three dots; a marker hides the dots; a marker's size by its day number and kind.
            compare(visibleChildren(cells[11], "eventDot").length, 3)
            compare(visibleChildren(cells[18], "eventDot").length, 0)
            compare(findChild(cells[18], "monthStartMarker").width, 12)
            compare(findChild(cells[18], "monthStartMarker").height, 1.5)
            compare(findChild(cells[28], "monthStartMarker").height, 2.5)
            shoot("month-grid")

            mouseClick(cells[14])
            compare(calendarFixture.selectedDate(), "2026-01-15")
        }

        function test_compact() {
            view.compactMode = true
            show({ selectedSection: { date: "2026-01-05T00:00:00Z", visibleRegular: [timed("a", "Standup", 9, 30, 10, 0)] },
                   upcomingSections: [{ date: "2026-01-06T00:00:00Z", title: "TOMORROW" }] })
            compare(child("sideColumn").visible, false)
            compare(child("dayColumn").mapToItem(view, 0, 0).x, 16)
            compare(child("dayColumn").mapToItem(view, 0, 0).y, 18)
            compare(child("dayColumn").width, 480 - 16 - 18)
            shoot("compact")
        }

        function test_emptyDays_data() {
            return [
                { tag: "today, nothing earlier", date: "2026-01-05", earlier: false,
                  texts: ["No events today", "Your day is clear"], weather: true },
                { tag: "today, after earlier events", date: "2026-01-05", earlier: true,
                  texts: ["No more events today", "Your day is clear"], weather: true },
                { tag: "another day", date: "2026-01-08", earlier: true,
                  texts: ["No events", "This day is clear"], weather: false }
            ]
        }
        function test_emptyDays(data) {
            calendarFixture.setSetting("showWeatherOnEmptyDay", true)
            calendarFixture.setWeather(view.viewModel, { symbol: "cloud.sun.rain.fill", text: "12° Showers",
                                                         hasSun: true, hasRain: true, hasCloud: true })
            show({ selectedDate: data.date, hasEarlierEventsToday: data.earlier })
            compare([child("emptyFirstText").text, child("emptySecondText").text], data.texts)
            compare(visibleChildren(view, "weatherText").length, data.weather ? 1 : 0)
            shoot("empty-" + data.tag.replace(/[ ,]+/g, "-"))
            if (data.weather) {
                mouseClick(visibleChildren(view, "weatherText")[0])
                calendarFixture.setSetting("showWeatherOnEmptyDay", false)
                calendarFixture.advance(1.0)
                compare(visibleChildren(view, "weatherText").length, 0)
            }
        }
    }
}
