import QtQuick
import QtTest
import Orvane

// The login-window container with the simulated elements: its clock and hint,
// and a click on a shown hint line reaching the owner.
Rectangle {
    id: top
    width: 800
    height: 600
    color: "#2b3a67"

    Component {
        id: containerScene
        LoginWindowContainer { anchors.fill: parent }
    }

    TestCase {
        name: "LoginWindowContainer"
        when: windowShown

        function test_hintClickReachesTheOwner() {
            const container = createTemporaryObject(containerScene, top)
            const spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'authHintTextClicked' }", top)
            spy.target = container
            verify(container.model.isLoaded)
            verify(findChild(container, "loginClock").text.length > 0)
            const main = findChild(container, "mainHintLine")
            verify(!main.visible)   // no Touch ID
            container.model.touchIdAvailable = true
            testHelper.waitForFrame(container)
            verify(main.visible)
            compare(main.text, "Touch ID or Enter Password")
            mouseClick(main, main.width / 2, main.height / 2)
            compare(spy.count, 1)
            const image = grabImage(top)
            image.save(testHelper.lockArtifactsDir() + "/login-window-container.png")
        }
    }
}
