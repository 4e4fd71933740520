import QtQuick
import QtTest
import Orvane

// The divided stack and the cards.
Item {
    id: top
    width: 400
    height: 400

    Component {
        id: stackOf
        DividedVerticalStack {
            id: stack
            property int rows: 0
            property real spacingGiven: 0
            width: 200
            spacing: spacingGiven
            Repeater {
                model: stack.rows
                Rectangle { width: 10; height: 20; color: "red" }
            }
        }
    }
    Component {
        id: stackWithHidden
        DividedVerticalStack {
            width: 200
            Rectangle { height: 20 }
            Rectangle { height: 20; visible: false }
            Rectangle { height: 20 }
        }
    }
    Component {
        id: mixedRows
        DividedVerticalStack {
            width: 200
            Rectangle { objectName: "flexible"; height: 20 }
            Rectangle { objectName: "fixed"; width: 60; height: 20 }
            Item { objectName: "sized"; implicitWidth: 80; height: 20 }
        }
    }
    Component {
        id: section
        Section {
            width: 300
            topCornerRadius: 0
            bottomCornerRadius: 9
            Rectangle { height: 30 }
            Rectangle { height: 30 }
        }
    }
    Component { id: container; Container { width: 200; height: 100; cornerRadius: 12; innerPadding: 10 } }
    Component { id: sidebarSection; SettingsSection { width: 200; windowIsKey: true } }

    TestCase {
        name: "Containers"
        when: windowShown

        function init() { testHelper.setSystemVersion(15); testHelper.setDark(true) }
        function cleanup() { testHelper.setSystemVersion(15); testHelper.setDark(true) }

        function find(item, name) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.objectName === name) return child
                const found = find(child, name)
                if (found) return found
            }
            return null
        }
        function laidOut(stack) { wait(0); testHelper.runPending(); testHelper.waitForFrame(stack) }

        function test_separators_data() {
            return [
                { tag: "empty", rows: 0, separators: 0, height: 0 },
                { tag: "one child", rows: 1, separators: 0, height: 20 },
                { tag: "three children", rows: 3, separators: 2, height: 62 },
            ]
        }
        function test_separators(data) {
            const stack = createTemporaryObject(stackOf, top, { rows: data.rows })
            laidOut(stack)
            compare(stack.separatorCount, data.separators)
            compare(stack.implicitHeight, data.height)
        }

        function test_spacingIsHalvedWithoutDividers() {
            const stack = createTemporaryObject(stackOf, top, { rows: 3, spacingGiven: 10 })
            laidOut(stack)
            // rows of 20, each separator 10 from both neighbours
            compare(stack.implicitHeight, 3 * 20 + 2 * (10 + 1 + 10))
            stack.showDividers = false
            laidOut(stack)
            compare(stack.separatorCount, 0)
            compare(stack.implicitHeight, 3 * 20 + 2 * 5)
        }

        // A row that sets its own width keeps it and is centred; the others take
        // the stack's width, whatever their implicit width; so does every row
        // when the stack narrows.
        function test_fixedRowsAreCentred() {
            const stack = createTemporaryObject(mixedRows, top)
            laidOut(stack)
            const rect = name => { const r = find(stack, name); return [r.x, r.width] }
            compare(rect("flexible"), [0, 200])
            compare(rect("fixed"), [70, 60])
            compare(rect("sized"), [0, 200])
            stack.width = 100
            laidOut(stack)
            compare(rect("flexible"), [0, 100])
            compare(rect("fixed"), [20, 60])
            compare(rect("sized"), [0, 100])
        }

        function test_hiddenChildAddsNothing() {
            const stack = createTemporaryObject(stackWithHidden, top)
            laidOut(stack)
            compare(stack.separatorCount, 1)
            compare(stack.implicitHeight, 41)
        }

        function test_separatorInsetByAppearance() {
            const stack = createTemporaryObject(stackOf, top, { rows: 2 })
            laidOut(stack)
            compare(stack.separatorFrame(0).x, 1)
            compare(stack.separatorFrame(0).width, 198)
            testHelper.setDark(false)
            laidOut(stack)
            compare(stack.separatorFrame(0).x, 0.5)
            compare(stack.separatorFrame(0).width, 199)
        }

        function test_sectionRadiiBySystem_data() {
            return [ { tag: "before 26", version: 15, top: 0, bottom: 9 }, { tag: "on 26", version: 26, top: 4, bottom: 13 } ]
        }
        function test_sectionRadiiBySystem(data) {
            testHelper.setSystemVersion(data.version)
            const s = createTemporaryObject(section, top)
            compare(s.storedTopCornerRadius, data.top)
            compare(s.storedBottomCornerRadius, data.bottom)
        }

        function test_sectionBorderByScheme() {
            const s = createTemporaryObject(section, top)
            const border = find(s, "border")
            compare(border.strokePlacement, RoundedShape.Inner)
            testHelper.setDark(false)
            compare(border.strokePlacement, RoundedShape.Centred)
            compare(border.inset, 0.5)
        }

        function test_sectionHeader() {
            const s = createTemporaryObject(section, top)
            laidOut(s)
            verify(!find(s, "headerRow").visible)
            compare(find(s, "card").y, 0)
            s.header = "Display"
            laidOut(s)
            verify(find(s, "headerRow").visible)
            compare(find(s, "card").y, find(s, "headerRow").height + 8)
        }

        // A sidebar row's badge: a new text cross-fades with the 0.1 s ease-out in
        // the same row; a badge that comes or goes does so at once.
        function test_sidebarBadgeTextChangeFades() {
            const tab = text => ({ tab: "about", title: "About", symbol: "info.circle.fill", color: "OrvaneSlateColor",
                                   isCalendar: false, text: "", mediumScale: false, enabled: true, active: false,
                                   badge: text === undefined ? undefined
                                          : { text: text, style: "capsule", color: "OrvaneRoseColor", usesInfoTint: false,
                                              cutoutText: false, bordered: false, hidesWhenActive: false, opacity: 1 } })
            const section = createTemporaryObject(sidebarSection, top, { tabs: [tab("1")] })
            testHelper.runPending()
            const badge = find(section, "badge")
            compare(badge.currentItem.badge.text, "1")

            section.tabs = [tab("2")]
            compare(find(section, "badge"), badge)   // the same row
            testHelper.advance(0.05)
            compare(badge.leavingCount, 1)
            compare(badge.leaving[0].content.badge.text, "1")
            const incoming = badge.current.fxOpacity
            verify(incoming > 0.3 && incoming < 1, "incoming at " + incoming)
            testHelper.advance(0.1)
            compare(badge.leavingCount, 0)
            compare(badge.current.fxOpacity, 1)
            compare(badge.currentItem.badge.text, "2")

            section.tabs = [tab(undefined)]
            testHelper.runPending()
            compare(badge.currentItem, null)
            compare(badge.leavingCount, 0)
            section.tabs = [tab("3")]
            testHelper.runPending()
            compare(badge.current.fxOpacity, 1)
        }

        function test_containerRadiusAndBorders() {
            testHelper.setSystemVersion(26)
            const c = createTemporaryObject(container, top, { style: Container.Preview })
            compare(c.storedCornerRadius, 16)
            // The preview borders show only in the light appearance.
            compare(find(c, "innerBorder").strokeColor, ColorPalette.colors.ContainerInnerBorder)
            testHelper.setDark(false)
            compare(find(c, "innerBorder").strokeColor, ColorPalette.colors.SegmentedButtonInnerBorder)
            compare(find(c, "outerBorder").radius, 16.5)
        }
    }
}
