import QtQuick
import QtQuick.Templates as T
import QtTest
import Orvane

// The settings window's menu bar: each item runs its command, by pointer and by
// keyboard, the Settings item only while the commands offer it; and the pane's
// scroll bar shows while the pane scrolls.
Item {
    id: top
    width: 620
    height: 700

    QtObject {
        id: fakeCommands
        property string aboutTitle: "About Orvane"
        property string settingsTitle: "Settings…"
        property string sendFeedbackTitle: "Send Feedback to Orvane…"
        property bool showsSettings: true
        property var ran: []
        function record(name) { ran = ran.concat([name]) }
        function about() { record("about") }
        function settings() { record("settings") }
        function resetPermissions() { record("resetPermissions") }
        function resetOnboarding() { record("resetOnboarding") }
        function sendFeedback() { record("sendFeedback") }
    }

    Component {
        id: windowView
        SettingsWindowView {
            width: top.width
            height: top.height
            commands: fakeCommands
        }
    }

    TestCase {
        name: "SettingsMenus"
        when: windowShown

        function init() {
            fakeCommands.ran = []
            fakeCommands.showsSettings = true
        }
        function find(item, name) {
            if (!item) return null
            if (item.objectName === name) return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = find(item.children[i], name)
                if (found) return found
            }
            return null
        }
        function makeView() {
            const view = createTemporaryObject(windowView, top)
            verify(view)
            return { view: view, bar: find(view, "menuBar") }
        }
        function item(menu, name) {
            for (let i = 0; i < menu.count; ++i)
                if (menu.itemAt(i).objectName === name) return menu.itemAt(i)
            return null
        }

        function test_pointer_data() {
            return [
                { tag: "about", menu: 0, command: "about" },
                { tag: "settings", menu: 0, command: "settings" },
                { tag: "resetPermissions", menu: 1, command: "resetPermissions" },
                { tag: "resetOnboarding", menu: 1, command: "resetOnboarding" },
                { tag: "sendFeedback", menu: 1, command: "sendFeedback" },
            ]
        }
        function test_pointer(data) {
            const w = makeView()
            const menu = w.bar.menus[data.menu]
            mouseClick(w.bar.itemAt(data.menu))
            tryVerify(() => menu.opened)
            const entry = item(menu, data.command)
            verify(entry && entry.visible && entry.height > 0)
            mouseClick(entry)
            compare(fakeCommands.ran, [data.command])
            tryVerify(() => !menu.visible)
        }

        // Down from the top passes over the separator; Left and Right move between the
        // menus; Escape closes without running anything.
        function test_keyboard() {
            const w = makeView()
            const app = w.bar.menus[0]
            const help = w.bar.menus[1]
            mouseClick(w.bar.itemAt(1))
            tryVerify(() => help.opened)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(help.itemAt(help.currentIndex).objectName, "sendFeedback")
            keyClick(Qt.Key_Left)
            tryVerify(() => app.opened && !help.visible)
            keyClick(Qt.Key_Right)
            tryVerify(() => help.opened && !app.visible)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !help.visible)
            compare(fakeCommands.ran, [])
            mouseClick(w.bar.itemAt(1))
            tryVerify(() => help.opened)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(fakeCommands.ran, ["resetOnboarding"])
            tryVerify(() => !help.visible)
        }

        // Without the Settings command its item takes no room, and neither the pointer
        // nor the arrow keys reach it.
        function test_settingsHidden() {
            fakeCommands.showsSettings = false
            const w = makeView()
            const app = w.bar.menus[0]
            mouseClick(w.bar.itemAt(0))
            tryVerify(() => app.opened)
            const settings = item(app, "settings")
            compare(settings.height, 0)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(fakeCommands.ran, ["about"])
            tryVerify(() => !app.visible)
            fakeCommands.showsSettings = true
            mouseClick(w.bar.itemAt(0))
            tryVerify(() => app.opened)
            verify(settings.height > 0)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(fakeCommands.ran, ["about", "settings"])
        }

        // The general pane is taller than the pane area: its scroll bar shows once it
        // scrolls, and goes again once it rests.
        function test_scrollBar() {
            const w = makeView()
            const pane = find(w.view, "pane")
            tryVerify(() => pane.status === Loader.Ready)
            const bar = find(w.view, "paneScrollBar")
            const flick = bar.parent
            verify(bar.visible)
            tryVerify(() => bar.size > 0 && bar.size < 1)
            compare(bar.contentItem.opacity, 0)
            mouseWheel(flick, flick.width / 2, flick.height / 2, 0, -240)
            tryVerify(() => { testHelper.advance(0.02); return bar.contentItem.opacity > 0 })
            verify(flick.contentY > 0)
            tryVerify(() => { testHelper.advance(0.1); return bar.contentItem.opacity === 0 })
        }
    }
}
