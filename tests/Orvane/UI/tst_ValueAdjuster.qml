import QtQuick
import QtTest
import Orvane

// The value adjuster: sizes, the text box and its arrow keys, haptic ticks.
Item {
    id: top
    width: 420
    height: 300

    QtObject {
        id: owner
        property real value: 5
        property var editing: []
    }

    Component {
        id: adjuster
        ValueAdjuster {
            width: 400
            title: "settings.not.a.key"
            value: owner.value
            lower: 0
            upper: 10
            step: 1
            decimalPlaces: 0
            onEdited: v => owner.value = v
            onEditingChanged: e => owner.editing.push(e)
        }
    }
    Rectangle { id: elsewhere; x: 0; y: 250; width: 50; height: 40; focus: false
                MouseArea { anchors.fill: parent; onClicked: parent.forceActiveFocus() } }

    TestCase {
        name: "ValueAdjuster"
        when: windowShown

        function init() {
            owner.value = 5
            owner.editing = []
            Settings.enableHaptics = true
        }

        function test_sizes() {
            const regular = createTemporaryObject(adjuster, top)
            compare(regular.height, 70)
            const compact = createTemporaryObject(adjuster, top, { controlSize: ValueAdjuster.ControlSize.Compact })
            compare(compact.height, 34)
            compare(findChild(compact, "compactGroup").width, 270)
            compare(compact.slider.width + 12 + compact.capsule.width, 270)
        }

        function test_longValueTextIsLimited() {
            const row = createTemporaryObject(adjuster, top, { decimalPlaces: 15, suffix: " points" })
            owner.value = 123456789.123
            verify(row.capsule.width <= 150 + 16)
        }

        function test_typedNumberIsRoundedAndClamped_data() {
            return [
                { tag: "lower clamp, below", lowerClamp: true, upperClamp: false, text: "-3", stored: 0 },
                { tag: "lower clamp, above", lowerClamp: true, upperClamp: false, text: "25", stored: 25 },
                { tag: "no clamps", lowerClamp: false, upperClamp: false, text: "-3", stored: -3 },
                { tag: "a step-1 row stores what it shows", lowerClamp: true, upperClamp: true, text: "1.5", stored: 2 },
                { tag: "unreadable text", lowerClamp: true, upperClamp: true, text: "abc", stored: 5 },
            ]
        }
        function test_typedNumberIsRoundedAndClamped(data) {
            const row = createTemporaryObject(adjuster, top, { lowerClamp: data.lowerClamp, upperClamp: data.upperClamp })
            row.openTextBox()
            compare(row.isShowingTextBox, true)
            row.textBox.text = data.text
            keyClick(Qt.Key_Return)
            compare(owner.value, data.stored)
            compare(row.isShowingTextBox, false)
            compare(owner.editing.length, 0)
        }

        function test_arrowsOnlyWhileTheBoxIsOpenAndFocused() {
            const row = createTemporaryObject(adjuster, top, { lowerClamp: true, upperClamp: true })
            owner.value = 9
            compare(testHelper.keyMonitorCount(), 0)
            row.openTextBox()
            compare(testHelper.keyMonitorCount(), 1)
            keyClick(Qt.Key_Up)
            compare(owner.value, 10)
            keyClick(Qt.Key_Up)
            compare(owner.value, 10)
            // Left and right still reach the box.
            const cursor = row.textBox.cursorPosition
            keyClick(Qt.Key_Left)
            verify(row.textBox.cursorPosition !== cursor || cursor === 0)
            // Focus elsewhere: the box stays open, the arrows do nothing.
            elsewhere.forceActiveFocus()
            compare(row.isShowingTextBox, true)
            compare(testHelper.keyMonitorCount(), 0)
            keyClick(Qt.Key_Down)
            compare(owner.value, 10)
            // Back into the box: served again.
            row.textBox.forceActiveFocus()
            compare(testHelper.keyMonitorCount(), 1)
            keyClick(Qt.Key_Down)
            compare(owner.value, 9)
            keyClick(Qt.Key_Return)
            compare(testHelper.keyMonitorCount(), 0)
        }

        function test_downArrowBelowTheRangeWithoutClamp() {
            const row = createTemporaryObject(adjuster, top)
            owner.value = 0
            row.openTextBox()
            keyClick(Qt.Key_Down)
            compare(owner.value, -1)
            keyClick(Qt.Key_Return)
        }

        function test_sliderDragClosesTheBoxAndTicksPerStep() {
            const row = createTemporaryObject(adjuster, top)
            owner.value = 0
            row.openTextBox()
            const before = testHelper.hapticCount()
            const s = row.slider
            const y = s.height / 2
            const x0 = s.leftPadding + s.availableWidth * 0.0
            mousePress(s, x0 + 1, y)
            mouseMove(s, s.leftPadding + s.availableWidth * 0.1, y, -1, Qt.LeftButton)
            mouseMove(s, s.leftPadding + s.availableWidth * 0.2, y, -1, Qt.LeftButton)
            mouseMove(s, s.leftPadding + s.availableWidth * 0.3, y, -1, Qt.LeftButton)
            mouseRelease(s, s.leftPadding + s.availableWidth * 0.3, y)
            compare(owner.value, 3)
            compare(testHelper.hapticPatterns().slice(before), ["levelChange", "levelChange", "levelChange"])
            compare(row.isShowingTextBox, false)
            compare(owner.editing, [true, false])
        }

        function test_noTickOnAppearanceOrWithHapticsOff() {
            const before = testHelper.hapticCount()
            createTemporaryObject(adjuster, top)
            compare(testHelper.hapticCount(), before)
            Settings.enableHaptics = false
            owner.value = 7
            compare(testHelper.hapticCount(), before)
            Settings.enableHaptics = true
            owner.value = 8
            compare(testHelper.hapticCount(), before + 1)
        }

        function test_valueText() {
            const row = createTemporaryObject(adjuster, top, { decimalPlaces: 2 })
            owner.value = 1.234
            compare(findChild(row, "valueText").text, "1.23")
        }
    }
}
