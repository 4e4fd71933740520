import QtQuick
import QtTest
import Orvane

// The update window's three layouts and heights, its change-log cards, a feed
// note shown as plain text, the reason line, and the About window's hover (its
// ambiance running only while lit).
Rectangle {
    id: top
    width: 500
    height: 600
    color: "#1e1e1e"

    Component { id: updateComponent; UpdateView { darkAppearance: true } }
    Component { id: aboutComponent; AboutView {} }

    TestCase {
        name: "UpdateView"
        when: windowShown

        function init() { testHelper.setDark(true) }
        function make() {
            testHelper.offer()
            const view = createTemporaryObject(updateComponent, top)
            verify(view)
            testHelper.advance(0.5)
            return view
        }
        function shot(item, name) {
            grabImage(item).save(testHelper.artifactsDir + "/update-view-" + name + ".png")
        }

        function test_layoutsAndHeights() {
            const view = make()
            compare(view.height, 560)
            const install = findChild(view, "install")
            verify(install)
            compare(install.text, "Install")
            verify(findChild(view, "remindLater").enabled)
            compare(findChild(view, "newVersion").text, "9.0.0")
            compare(findChild(view, "progressBar").opacity, 0)
            shot(view, "offer")

            testHelper.setLayout(view.model, true, false)
            testHelper.advance(0.5)
            compare(view.height, 560)
            compare(findChild(view, "progressBar").opacity, 1)
            compare(install.contentItem.opacity, 0)
            verify(!findChild(view, "remindLater").enabled)
            shot(view, "installing")

            testHelper.setLayout(view.model, false, true)
            testHelper.advance(1)
            compare(view.height, 312)
            const restart = findChild(view, "restart")
            verify(restart)
            compare(restart.text, "Restart Orvane")
            verify(!findChild(view, "remindLater").enabled)
            compare(findChild(view, "changelog").opacity, 0)
            shot(view, "restart")

            // Leaving the restart state returns to the whole offer.
            testHelper.leaveRestart()
            testHelper.advance(0.5)
            compare(view.model.showsRestartState, false)
            compare(view.height, 560)
            verify(findChild(view, "install"))
        }

        function test_cards() {
            const view = make()
            const important = findChild(view, "card0")
            const features = findChild(view, "card1")
            verify(important.isExpanded)
            verify(!important.showsSymbol)
            verify(!features.isExpanded)
            compare(features.height, 38)
            // The important card's notes carry no bullet; a note is shown as written.
            const note = findChild(important, "noteText")
            verify(note)
            compare(note.textFormat, Text.PlainText)
            compare(findChild(important, "bullet").visible, false)
            const literal = []
            function collect(item) {
                if (item.objectName === "noteText") literal.push(item.text)
                for (let i = 0; i < item.children.length; ++i) collect(item.children[i])
            }
            collect(important)
            compare(literal[1], "<img src=x> <b>bold</b>")
            // A click on the header opens a card by its place.
            findChild(features, "cardHeader").clicked()
            testHelper.advance(0.5)
            verify(features.isExpanded)
            verify(features.height > 38)
            fuzzyCompare(findChild(features, "chevron").rotation, 180, 0.5)
        }

        // A failure is not shown as text: the view draws what it draws without one.
        function test_failureShowsNoTextAndASpinner() {
            const view = make()
            testHelper.offer(true)
            testHelper.advance(0.5)
            compare(view.manager.lastError, "The update service did not answer in time.")
            const shown = []
            function collect(item) {
                if (item.visible && item.text !== undefined && typeof item.text === "string") shown.push(item.text)
                for (let i = 0; i < item.children.length; ++i) collect(item.children[i])
            }
            collect(view)
            verify(shown.indexOf("The update service did not answer in time.") < 0, shown.join(" | "))
            verify(findChild(view, "spinner").visible)
            shot(view, "failure")
        }

        function test_aboutHover() {
            const about = createTemporaryObject(aboutComponent, top)
            verify(about)
            compare(about.width, 352)
            verify(/^Version \d+\.\d+\.\d+ \(\d+\)$/.test(findChild(about, "version").text))
            // The ambiance is hidden by opacity at rest and asks for no frames then.
            const particles = findChild(about, "particles")
            verify(!particles.running)
            about.model.handleHover(true)
            testHelper.advance(1)
            verify(about.hoverIn > 0.9)
            verify(particles.running)
            testHelper.advance(1)
            verify(particles.dotCount > 0)
            grabImage(about).save(testHelper.artifactsDir + "/about-view-lit.png")
            testHelper.advance(3)
            verify(!about.model.isHovering)
            about.model.handleHover(false)
            grabImage(about).save(testHelper.artifactsDir + "/about-view.png")
            testHelper.advance(1)
            verify(!particles.running)
        }
    }
}
