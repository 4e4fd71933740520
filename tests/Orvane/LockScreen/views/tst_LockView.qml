import QtQuick
import QtTest
import Orvane

// The lock-screen layer at 1512 x 982 points, fed by a fixture: where its rows
// sit, which widgets stand, and a picture of a full layer for review by eye.
Rectangle {
    id: top
    width: 1512
    height: 982
    gradient: Gradient {
        GradientStop { position: 0; color: "#2b3a67" }
        GradientStop { position: 1; color: "#8a4f7d" }
    }

    Component {
        id: layerScene
        LockView { lockScreenSize: Qt.size(1512, 982); width: 1512; height: 982 }
    }

    TestCase {
        name: "LockView"
        when: windowShown

        function make(state) {
            const view = createTemporaryObject(layerScene, top)
            const base = { screenHeight: 982, systemMajor: 26 }
            for (const k in state) base[k] = state[k]
            testHelper.apply(view.model, base)
            testHelper.advance(1.5)
            testHelper.waitForFrame(view)   // the rows are laid out and those of the state before are gone
            return view
        }

        function test_rowsFollowTheLoginWindow_data() {
            return [
                { tag: "clock", state: { hasClock: true, remainingTime: 45 }, top: 260.23 },
                { tag: "no clock", state: { hasClock: false, remainingTime: 45 }, top: 85.925 },
            ]
        }
        function test_rowsFollowTheLoginWindow(data) {
            const view = make(data.state)
            const strip = findChild(view, "widgetStrip")
            fuzzyCompare(strip.y, data.top, 0.001)
            compare(strip.height, 22)
        }

        function test_cardInset_data() {
            return [
                { tag: "no offset", offset: 0, inset: 206.22 },
                { tag: "raised", offset: 40, inset: 246.22 },
                { tag: "lowered", offset: -40, inset: 166.22 },
            ]
        }
        function test_cardInset(data) {
            testHelper.setTrack("Evening Tide", "The Stand-ins")
            const view = make({ mediaIsHidden: false, offset: data.offset })
            const slot = findChild(view, "nowPlayingSlot")
            verify(slot.currentItem !== null)
            compare(slot.currentItem.objectName, "nowPlayingCard")
            fuzzyCompare(view.height - (slot.y + slot.height), data.inset, 0.001)
            // Locked, the player opens nothing: no expand, no artwork tap.
            const player = findChild(slot.currentItem, "lockPlayer")
            verify(!player.hasExpand)
            compare(player.artworkTapAction, null)
        }

        function test_noStripWithoutAnyAllowedWidget() {
            const view = make({ allowBattery: false, allowConnectivity: false, allowFocus: false,
                                allowCalendar: true, calendarAuthorization: 2 })
            compare(findChild(view, "widgetStrip").currentItem, null)
        }

        function test_emptyStripStands() {
            const view = make({ allowConnectivity: false, allowFocus: false })
            const strip = findChild(view, "widgetStrip")
            verify(strip.currentItem !== null)
            compare(strip.height, 22)
            verify(!view.model.hasWidgetContent)
        }

        function test_outsideTextsArePlain() {
            const view = make({ isFocus: true, focusMode: { identifier: "x", symbol: "moon.fill", rawName: "<b>Deep</b> work" } })
            const slot = findChild(view, "widget-focus")
            const label = findChild(slot.currentItem, "label")
            compare(label.text, "<b>Deep</b> work")
            compare(label.textFormat, Text.PlainText)
        }

        function test_orderLeavesOutUnlistedKinds() {
            const view = make({ order: ["focus", "battery"], remainingTime: 30, isFocus: true,
                                allowWeather: true, weatherAuthorization: 3, hasWeather: true,
                                conditionSymbol: "sun.max.fill", temperature: 20 })
            compare(findChild(view, "slot-weather"), null)
            const focus = findChild(view, "slot-focus")
            const battery = findChild(view, "slot-battery")
            // Laid out at the next frame's polish.
            tryVerify(() => focus.x < battery.x, 5000, "focus " + focus.x + "/" + focus.width + " battery " + battery.x + "/" + battery.width)
        }

        // A slot's width moves with the row's spring when a key of the row
        // changed (the battery's time), else with the slot's own (the event's
        // title), and at once when no key changed (the Focus mode's name).
        function test_slotWidthMovesWithTheSpringOfItsKeys_data() {
            const base = { allowCalendar: true, calendarAuthorization: 3, eventInMinutes: 45, remainingTime: 45,
                           isFocus: true }
            const mode = name => ({ identifier: "work", symbol: "briefcase.fill", rawName: name })
            return [
                { tag: "row key", slot: "slot-battery", motion: Motion.spring(0.2, 1.0),
                  from: { remainingTime: 45 }, to: { remainingTime: 134 } },
                { tag: "slot key", slot: "slot-calendar", motion: Motion.spring(0.25, 1.0),
                  from: { eventTitle: "Review" }, to: { eventTitle: "Review of the quarter" } },
                { tag: "no key", slot: "slot-focus", motion: Motion.none(),
                  from: { focusMode: mode("Work") }, to: { focusMode: mode("Deep work for the quarter") } },
            ].map(row => {
                for (const k in base) {
                    if (row.from[k] === undefined) row.from[k] = base[k]
                    if (row.to[k] === undefined) row.to[k] = base[k]
                }
                if (row.from.focusMode === undefined) row.from.focusMode = row.to.focusMode = mode("Work")
                return row
            })
        }
        function test_slotWidthMovesWithTheSpringOfItsKeys(data) {
            const view = make(data.from)
            const slot = findChild(view, data.slot)
            const before = slot.width
            const feed = state => {
                const all = { screenHeight: 982, systemMajor: 26 }
                for (const k in state) all[k] = state[k]
                testHelper.apply(view.model, all)
            }
            feed(data.to)
            testHelper.waitForFrame(top)   // the widget's row lays out its new content
            testHelper.advance(0.1)
            const during = slot.width
            testHelper.advance(1.5)
            const after = slot.width
            verify(Math.abs(after - before) > 10, "the width changes: " + before + " -> " + after)
            const expected = before + (after - before) * Motion.progressAt(data.motion, 0.1)
            verify(Math.abs(during - expected) < 0.04 * Math.abs(after - before),
                   "after 0.1 s: " + during + ", expected " + expected + " (" + before + " -> " + after + ")")
        }

        function test_hidingFadesTheLayer() {
            const view = make({ remainingTime: 30 })
            compare(view.opacity, 1)
            testHelper.apply(view.model, { screenHeight: 982, remainingTime: 30, isVisible: false })
            compare(view.opacity, 0)
        }

        // Each look's layers: the glass look clips the whole card to its continuous
        // rounded outline, the frosted one its backdrop; legacy, clear and frosted
        // saturate the backdrop. A white sheet laid on the backdrop shows where
        // the outline cuts: a corner pixel shows the wallpaper, the middle of
        // the top edge is white.
        function test_lookLayers_data() {
            return [
                { tag: "legacy", state: { systemMajor: 15 }, cornerClear: false, saturates: true },
                { tag: "glass", state: { style: "glass" }, cornerClear: true, saturates: false },
                { tag: "clear", state: { style: "clear" }, cornerClear: false, saturates: true },
                { tag: "frosted", state: { style: "frosted" }, cornerClear: true, saturates: true },
            ]
        }
        function test_lookLayers(data) {
            testHelper.setTrack("Evening Tide", "The Stand-ins")
            const state = { mediaIsHidden: false }
            for (const k in data.state) state[k] = data.state[k]
            const view = make(state)
            const card = findChild(view, "nowPlayingSlot").currentItem
            compare(card.look.kind, data.tag)
            const body = findChild(card, "cardBody")
            const backdrop = findChild(card, "cardBackdrop")
            compare(body.layer.enabled, data.tag === "glass")
            compare(backdrop.layer.enabled, data.saturates)
            compare(backdrop.saturation, data.saturates ? 1.05 : 1)

            createTemporaryQmlObject("import QtQuick; Rectangle { anchors.fill: parent; color: \"white\" }", backdrop)
            testHelper.advance(0.1)
            testHelper.waitForFrame(top)
            const image = grabImage(top)
            const origin = body.mapToItem(top, 0, 0)
            const x0 = Math.round(origin.x), y0 = Math.round(origin.y)
            const outside = [image.red(x0 - 4, y0 + 2), image.green(x0 - 4, y0 + 2), image.blue(x0 - 4, y0 + 2)]
            const corner = [image.red(x0 + 2, y0 + 2), image.green(x0 + 2, y0 + 2), image.blue(x0 + 2, y0 + 2)]
            const cornerIsWallpaper = corner.every((c, i) => Math.abs(c - outside[i]) <= 3)
            compare(cornerIsWallpaper, data.cornerClear, "corner " + corner + " wallpaper " + outside)
            const mid = Math.round(x0 + body.width / 2)
            verify(image.red(mid, y0 + 2) > 0xe0 && image.blue(mid, y0 + 2) > 0xe0,
                   "edge " + image.red(mid, y0 + 2) + "," + image.blue(mid, y0 + 2))
        }

        // The glass and clear looks force the wallpaper's scheme on the whole
        // player, whatever the system appearance.
        function test_lookSchemeColoursThePlayer_data() {
            return [
                { tag: "light over a dark appearance", style: "glass", nearlyWhite: true, systemDark: true },
                { tag: "dark over a light appearance", style: "clear", nearlyWhite: false, systemDark: false },
            ]
        }
        function test_lookSchemeColoursThePlayer(data) {
            const wasDark = ColorPalette.dark
            testHelper.setDark(data.systemDark)
            testHelper.setTrack("Evening Tide", "The Stand-ins")
            const view = make({ mediaIsHidden: false, style: data.style, nearlyWhite: data.nearlyWhite })
            const card = findChild(view, "nowPlayingSlot").currentItem
            const player = findChild(card, "lockPlayer")
            const dark = !data.nearlyWhite
            compare(player.colorScheme, dark ? "dark" : "light")
            compare(player.dark, dark)
            compare(findChild(player, "titleMarquee").textColor, ColorPalette.colorFor("OrvanePrimaryColor", dark))
            compare(player.titleSymbolColor, ColorPalette.colorFor("OrvanePrimaryColor", dark))
            compare(findChild(player, "progressSlider").accentColor, ColorPalette.colorFor("OrvanePrimaryColor", dark))
            compare(findChild(findChild(player, "output"), "plate").fillColor, ColorPalette.colorFor("QuaternaryLabel", dark))
            testHelper.setDark(wasDark)
        }

        function test_picture() {
            testHelper.setTrack("Evening Tide", "The Stand-ins")
            const view = make({
                remainingTime: 134,
                isAirPods: true, stateSymbolName: "airpodspro", headphoneBattery: 0.8,
                isFocus: true, focusMode: { identifier: "work", symbol: "briefcase.fill", rawName: "Work" },
                allowCalendar: true, calendarAuthorization: 3, eventInMinutes: 45, eventTitle: "Design review",
                mediaIsHidden: false,
            })
            testHelper.advance(1.0)
            testHelper.waitForFrame(top)
            const image = grabImage(top)
            image.save(testHelper.lockArtifactsDir() + "/lock-view.png")
            verify(findChild(view, "widget-calendar").currentItem !== null)
            verify(findChild(view, "widget-connectivity").currentItem !== null)
            // The player draws its titles and controls through its blend onto the card.
            const slot = findChild(view, "nowPlayingSlot")
            let lit = 0
            for (let x = slot.x + 80; x < slot.x + slot.width - 10; x += 2)
                for (let y = slot.y + 10; y < slot.y + slot.height - 10; y += 2)
                    if (image.red(x, y) > 0xd0 && image.green(x, y) > 0xd0) ++lit
            verify(lit > 50, "bright pixels on the card: " + lit)
        }
    }
}
