import QtQuick
import QtTest
import Orvane

// The information button in click and hover modes.
Item {
    id: top
    width: 300
    height: 300

    Component { id: info; InfoView { x: 100; y: 150; height: 20; description: "app.update.available"; size: 13; padding: 10 } }
    Component { id: owned; InfoView { x: 100; y: 150; height: 20; isPresented: false } }

    TestCase {
        name: "InfoView"
        when: windowShown

        function find(item, name) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.objectName === name) return child
                const found = find(child, name)
                if (found) return found
            }
            return null
        }
        function iconCentre(view) { return view.mapFromItem(find(view, "icon"), 6, 6) }
        function away() { mouseMove(top, 5, 5) }

        function test_clickMode() {
            const view = createTemporaryObject(info, top)
            const p = iconCentre(view)
            mouseClick(view, p.x, p.y)
            verify(view.isDescriptionShown)
            tryCompare(view.popover, "opened", true)
            mouseClick(view, p.x, p.y)
            verify(!view.isDescriptionShown)
        }

        function test_hoverOpensAfterTheDelay_data() {
            return [ { tag: "left at 0.2 s", rest: 0.2, opens: false }, { tag: "left at 0.3 s", rest: 0.3, opens: true } ]
        }
        function test_hoverOpensAfterTheDelay(data) {
            const view = createTemporaryObject(info, top, { hasHover: true })
            away()
            const p = iconCentre(view)
            mouseMove(view, p.x, p.y)
            testHelper.advance(data.rest)
            compare(view.isDescriptionShown, data.opens)
            away()
            compare(view.isDescriptionShown, false)
            testHelper.advance(0.5)
            compare(view.isDescriptionShown, false)
        }

        function test_hoverModeIgnoresClicks() {
            const view = createTemporaryObject(info, top, { hasHover: true })
            const p = iconCentre(view)
            mouseClick(view, p.x, p.y)
            testHelper.advance(0.01)
            compare(view.isDescriptionShown, false)
        }

        function test_removedWhilePending() {
            const view = createTemporaryObject(info, top, { hasHover: true })
            away()
            const p = iconCentre(view)
            mouseMove(view, p.x, p.y)
            verify(view.hoverDelay.pending)
            const waiting = testHelper.pendingTasks()
            view.destroy()
            wait(0)
            compare(testHelper.pendingTasks(), waiting - 1)   // the hover task went with the view
        }

        function test_disabledOpensOnlyThroughTheOwner() {
            const view = createTemporaryObject(owned, top, { isEnabled: false })
            const p = iconCentre(view)
            mouseClick(view, p.x, p.y)
            compare(view.isPresented, false)
            view.isPresented = true
            verify(view.isDescriptionShown)
            compare(view.isShowingDescription, false)
        }

        function test_shownFromTheStart() {
            const view = createTemporaryObject(owned, top, { isPresented: true })
            tryCompare(view.popover, "opened", true)
        }

        function test_ownerBindingIsToggled() {
            const view = createTemporaryObject(owned, top)
            const p = iconCentre(view)
            mouseClick(view, p.x, p.y)
            compare(view.isPresented, true)
            compare(view.isShowingDescription, false)
        }

        function test_zeroPaddingMeansNoSidePadding() {
            const view = createTemporaryObject(info, top, { padding: 0 })
            compare(view.horizontalPadding, 0)
            view.padding = 10
            compare(view.horizontalPadding, 12)
        }

        function test_popoverGoesBelowWithoutRoomAbove() {
            const view = createTemporaryObject(info, top, { y: 2 })
            const p = iconCentre(view)
            mouseClick(view, p.x, p.y)
            tryCompare(view.popover, "opened", true)
            verify(view.popover.y > 0, "below the icon")
            view.isShowingDescription = false
            const high = createTemporaryObject(info, top, { y: 250 })
            const q = iconCentre(high)
            mouseClick(high, q.x, q.y)
            tryCompare(high.popover, "opened", true)
            verify(high.popover.y < 0, "above the icon")
        }
    }
}
