import QtQuick
import QtTest
import Orvane

// The list button's one-shot close action.
Item {
    id: top
    width: 300
    height: 200

    Component { id: row; ListButton { width: 300; minHeight: 36; Text { text: "Office" } } }

    TestCase {
        name: "ListButton"
        when: windowShown

        function test_twoQuickPressesRunTheActionOnce() {
            let runs = 0
            const button = createTemporaryObject(row, top, { action: () => ++runs })
            const close = button.closeButton
            mouseClick(close, close.width / 2, close.height / 2)
            mouseClick(close, close.width / 2, close.height / 2)
            wait(0)
            compare(runs, 1)
            verify(button.isLoading)
            // After the action returned the spinner stays and presses are ignored.
            mouseClick(close, close.width / 2, close.height / 2)
            wait(0)
            compare(runs, 1)
        }

        function test_disabledCannotBePressed() {
            let runs = 0
            const button = createTemporaryObject(row, top, { action: () => ++runs, disabled: true })
            const close = button.closeButton
            mouseClick(close, close.width / 2, close.height / 2)
            wait(0)
            compare(runs, 0)
            compare(close.opacity, 0.5)
        }

        function test_closeButtonRadiusBySystem() {
            testHelper.setSystemVersion(26)
            compare(createTemporaryObject(row, top).closeButton.storedCornerRadius, 9)
            testHelper.setSystemVersion(15)
            compare(createTemporaryObject(row, top).closeButton.storedCornerRadius, 8)
        }

        function test_rowGrowsWithItsContent() {
            const button = createTemporaryObject(row, top)
            compare(button.height, 36)
            button.minHeight = 10
            compare(button.height, 23)
        }
    }
}
