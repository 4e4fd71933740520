import QtQuick
import QtTest
import Orvane

// The segmented picker: element capabilities, the selection both ways, the
// selection check, the detail popover and the ring's radius.
Item {
    id: top
    width: 420
    height: 300

    QtObject {
        id: owner
        property var choice: "b"
        property int writes: 0
    }

    QtObject {
        id: fixture
        // Picker data as SettingsPickerData gives it.
        readonly property var dataElements: [
        { value: "a", title: "A", isEnabled: true, isVisible: true, detail: null },
        { value: "hidden", title: "Hidden", isEnabled: true, isVisible: false, detail: null },
        { value: "b", title: "B", isEnabled: true, isVisible: true, detail: null },
        { value: "off", title: "Off", isEnabled: false, isVisible: true, detail: null },
        { value: "why", title: "Why", isEnabled: false, isVisible: true, detail: "Needs a notch" },
        ]
    }

    Component {
        id: picker
        SegmentedPicker {
            y: 80
            width: 400
            elements: fixture.dataElements
            selectedItem: owner.choice
            titled: true
            windowIsKey: true
            onEdited: v => { owner.choice = v; owner.writes += 1 }
        }
    }
    Component {
        id: plainPicker
        SegmentedPicker {
            y: 80
            width: 400
            elements: ["x", "y"]
            selectedItem: owner.choice
            onEdited: v => { owner.choice = v; owner.writes += 1 }
        }
    }

    TestCase {
        name: "SegmentedPicker"
        when: windowShown

        function init() {
            owner.choice = "b"
            owner.writes = 0
            testHelper.setSystemVersion(15)
        }
        function column(p, i) { return p.segments.itemAt(i) }
        function centre(item) { return item.mapToItem(top, item.width / 2, item.height / 2) }

        function test_capabilities() {
            const p = createTemporaryObject(picker, top)
            compare(p.segments.count, 4)   // the hidden element gets no column
            compare(column(p, 1).selected, true)
            compare(column(p, 2).opacity, 0.5)
            compare(column(p, 2).hitTestable, false)
            compare(findChild(column(p, 0), "caption").text, "A")
            // A click on a disabled segment without detail does nothing.
            const c = centre(column(p, 2).button)
            mouseClick(top, c.x, c.y)
            compare(owner.choice, "b")
            const a = centre(column(p, 0).button)
            mouseClick(top, a.x, a.y)
            compare(owner.choice, "a")
            // Clicking the selected segment does nothing more.
            mouseClick(top, a.x, a.y)
            compare(owner.writes, 1)
        }

        function test_plainElements() {
            owner.choice = "y"
            const p = createTemporaryObject(plainPicker, top)
            compare(p.segments.count, 2)
            compare(column(p, 0).disabled, false)
            compare(findChild(column(p, 0), "caption").visible, false)
        }

        function test_outsideChangeMovesTheRingAndClosesThePopover() {
            const p = createTemporaryObject(picker, top)
            p.disabledPopoverColumn = 3
            owner.choice = "a"
            compare(p.internalSelection, "a")
            compare(p.disabledPopoverColumn, -1)
            testHelper.advance(0.5)
            compare(column(p, 0).ring.opacity, 1)
            compare(column(p, 1).ring.opacity, 0)
            // A value that is not among the elements: no ring, no correction.
            owner.choice = "elsewhere"
            testHelper.advance(0.5)
            compare(column(p, 0).ring.opacity, 0)
            compare(owner.choice, "elsewhere")
        }

        function test_selectionCheckOnShow_data() {
            return [ { tag: "hidden selection", choice: "hidden", expected: "a" },
                     { tag: "kept", choice: "b", expected: "b" } ]
        }
        function test_selectionCheckOnShow(data) {
            owner.choice = data.choice
            createTemporaryObject(picker, top)
            compare(owner.choice, data.expected)
        }

        function test_allDisabledTakesTheFirst() {
            owner.choice = "none"
            createTemporaryObject(picker, top, { elements: [
                { value: "p", title: "P", isEnabled: false, isVisible: true, detail: null },
                { value: "q", title: "Q", isEnabled: false, isVisible: true, detail: null } ] })
            compare(owner.choice, "p")
        }

        function test_emptyElementsNeverWrite() {
            owner.choice = "none"
            const p = createTemporaryObject(picker, top, { elements: [] })
            compare(owner.writes, 0)
            verify(p.implicitHeight >= 34)
        }

        function test_detailPopover_data() {
            return [ { tag: "left at 0.2 s", rest: 0.2, opens: false },
                     { tag: "rested 0.3 s", rest: 0.3, opens: true } ]
        }
        function test_detailPopover(data) {
            const p = createTemporaryObject(picker, top)
            mouseMove(top, 5, 5)
            const w = centre(column(p, 3).button)
            mouseMove(top, w.x, w.y)
            testHelper.advance(data.rest)
            compare(p.disabledPopoverColumn === 3, data.opens)
            mouseMove(top, 5, 5)
            compare(p.disabledPopoverColumn, -1)
            testHelper.advance(0.5)
            compare(p.disabledPopoverColumn, -1)
        }

        function test_detailClickOpensAtOnce() {
            const p = createTemporaryObject(picker, top)
            const w = centre(column(p, 3).button)
            mouseClick(top, w.x, w.y)
            compare(p.disabledPopoverColumn, 3)
            compare(owner.choice, "b")
        }

        function test_ringRadius_data() {
            return [ { tag: "before 26", version: 15, radius: 13 }, { tag: "26", version: 26, radius: 14 } ]
        }
        function test_ringRadius(data) {
            testHelper.setSystemVersion(data.version)
            const p = createTemporaryObject(picker, top)
            compare(column(p, 0).ring.radius, data.radius)
            compare(column(p, 1).ring.border.width, 3)
            compare(column(p, 0).ring.border.width, 0.5)
        }

        function test_windowFocus() {
            const p = createTemporaryObject(picker, top, { windowIsKey: false })
            compare(column(p, 1).ring.border.color, ColorPalette.tertiary)
            p.windowIsKey = true
            compare(column(p, 1).ring.border.color, ColorPalette.accent)
        }
    }
}
