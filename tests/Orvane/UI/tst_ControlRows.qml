import QtQuick
import QtTest
import Orvane

// The switch, checkbox and drop-down rows: who takes a click, disabled taps,
// and the owner keeping the value.
Item {
    id: top
    width: 420
    height: 300

    QtObject {
        id: owner
        property bool on: false
        property bool storesEdits: true
        property var choice: "b"
        property int disabledTaps: 0
        property string text: ""
        property int submits: 0
    }

    Component {
        id: toggleRow
        ListToggle {
            width: 400
            title: "Haptics"
            value: owner.on
            onEdited: v => { if (owner.storesEdits) owner.on = v }
            onDisabledTapped: owner.disabledTaps += 1
        }
    }
    Component {
        id: checkboxRow
        ListCheckbox {
            width: 400
            title: "Work"
            value: owner.on
            onEdited: v => { if (owner.storesEdits) owner.on = v }
        }
    }
    Component {
        id: dropdownRow
        ListDropdown {
            width: 400
            title: "Display"
            menuItems: ControlRules.grouped([["a", "b"], [], ["c"]])
            selection: owner.choice
            label: v => "Option " + v
            selectedOpacity: v => 0.8
            onEdited: v => owner.choice = v
            onDisabledTapped: owner.disabledTaps += 1
        }
    }
    Component {
        id: textField
        PlainTextField {
            y: 200
            width: 200
            text: owner.text
            placeHolder: "Name"
            onEdited: t => owner.text = t
            onSubmitted: owner.submits += 1
        }
    }
    Component {
        id: accessory
        Rectangle { objectName: "accessory"; width: 12; height: 12; color: "red" }
    }

    TestCase {
        name: "ControlRows"
        when: windowShown

        function init() {
            owner.on = false
            owner.storesEdits = true
            owner.choice = "b"
            owner.disabledTaps = 0
            owner.text = ""
            owner.submits = 0
        }
        function centre(item) { return item.mapToItem(top, item.width / 2, item.height / 2) }

        function test_switchToggles() {
            const row = createTemporaryObject(toggleRow, top)
            const p = centre(row.toggle)
            mouseClick(top, p.x, p.y)
            compare(owner.on, true)
            compare(row.toggle.checked, true)
            compare(owner.disabledTaps, 0)
            // A click on the title does nothing.
            const t = centre(findChild(row, "title"))
            mouseClick(top, t.x, t.y)
            compare(owner.on, true)
        }

        function test_droppedWriteShowsTheStoredValue() {
            const row = createTemporaryObject(toggleRow, top)
            owner.storesEdits = false
            const p = centre(row.toggle)
            mouseClick(top, p.x, p.y)
            compare(owner.on, false)
            compare(row.toggle.checked, false)
            // The switch still follows the owner afterwards.
            owner.on = true
            compare(row.toggle.checked, true)
        }

        function test_disabledSwitchTapsTheGroup_data() {
            return [ { tag: "on the switch", onSwitch: true }, { tag: "on the accessory's side of the group", onSwitch: false } ]
        }
        function test_disabledSwitchTapsTheGroup(data) {
            const row = createTemporaryObject(toggleRow, top, { disabled: true, accessory: accessory })
            const target = data.onSwitch ? row.toggle : findChild(row, "accessory")
            const p = centre(target)
            mouseClick(top, p.x, p.y)
            compare(owner.on, false)
            compare(owner.disabledTaps, 1)
        }

        function test_trailingAccessorySitsBeforeTheSwitch() {
            const row = createTemporaryObject(toggleRow, top, { accessory: accessory })
            const a = findChild(row, "accessory")
            const left = a.mapToItem(row, a.width, 0).x
            compare(left, row.toggle.mapToItem(row, 0, 0).x)
            // Nothing after the title.
            compare(findChild(row, "titleGroup").children.length, 2)
            compare(findChild(row, "titleGroup").children[1].item, null)
        }

        function test_minimumHeight() {
            const row = createTemporaryObject(toggleRow, top, { minHeight: 34 })
            compare(row.implicitHeight, 34)
            const tall = createTemporaryObject(toggleRow, top, { minHeight: 8 })
            verify(tall.implicitHeight < 34)
        }

        function test_checkboxTakesBoxAndTitleOnly() {
            const row = createTemporaryObject(checkboxRow, top)
            const box = centre(row.checkbox)
            mouseClick(top, box.x, box.y)
            compare(owner.on, true)
            // Empty space of the row does nothing.
            mouseClick(top, 380, row.height / 2)
            compare(owner.on, true)
            const disabled = createTemporaryObject(checkboxRow, top, { disabled: true, y: 60 })
            compare(disabled.checkbox.opacity, 0.5)
            const d = centre(disabled.checkbox)
            mouseClick(top, d.x, d.y)
            compare(owner.on, true)
        }

        function test_dropdownShowsTheCurrentChoice() {
            const row = createTemporaryObject(dropdownRow, top)
            compare(findChild(row.dropdown, "selectedText").text, "Option b")
            compare(row.dropdown.labelGroup.opacity, 0.8)
            compare(row.dropdown.picker.entries.length, 4)
            compare(row.dropdown.picker.entries[2].separator, true)
            compare(row.dropdown.picker.selectedIndex, 1)
            // Choosing through the menu writes the owner's value.
            row.dropdown.picker.choose(3)
            compare(owner.choice, "c")
            compare(findChild(row.dropdown, "selectedText").text, "Option c")
        }

        function test_disabledDropdown() {
            const row = createTemporaryObject(dropdownRow, top, { disabled: true })
            compare(row.dropdown.chevron.parent.opacity, 0.5)
            compare(row.dropdown.labelGroup.opacity * row.dropdown.chevron.parent.opacity, 0.25)
            const p = centre(row.dropdown)
            mouseClick(top, p.x, p.y)
            compare(row.dropdown.picker.isOpen, false)
            compare(owner.disabledTaps, 1)
        }

        function test_enabledDropdownNeverTapsDisabled() {
            const row = createTemporaryObject(dropdownRow, top)
            const p = centre(row.dropdown)
            mouseClick(top, p.x, p.y)
            compare(owner.disabledTaps, 0)
            tryCompare(row.dropdown.picker, "isOpen", true)
            row.dropdown.picker.close()
            tryCompare(row.dropdown.picker, "isOpen", false)
        }

        function test_withoutTitle() {
            const row = createTemporaryObject(dropdownRow, top, { showTitle: false, accessory: accessory,
                                                                  alignment: ListDropdown.ViewAlignment.Leading })
            compare(findChild(row, "titleGroup").visible, false)
            compare(findChild(row, "accessory"), null)
        }

        function test_longTextEndsInAnEllipsis() {
            const row = createTemporaryObject(dropdownRow, top, { width: 220, label: v => "A very long entry that cannot fit beside the title" })
            const text = findChild(row.dropdown, "selectedText")
            verify(text.truncated)
            compare(text.lineCount, 1)
            // Rows lay out when polished.
            tryVerify(() => row.dropdownGroup.width <= 220 - findChild(row, "titleGroup").implicitWidth)
        }

        // One key monitor while the field is shown, none once it is hidden;
        // typed keys pass to the field once, Return submits.
        function test_textField() {
            const before = testHelper.keyMonitorCount()
            const field = createTemporaryObject(textField, top)
            compare(testHelper.keyMonitorCount(), before + 1)
            compare(field.implicitHeight, 40)
            field.visible = false
            compare(testHelper.keyMonitorCount(), before)
            field.visible = true
            compare(testHelper.keyMonitorCount(), before + 1)
            field.input.forceActiveFocus()
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_B)
            compare(owner.text, "ab")
            keyClick(Qt.Key_W, Qt.ControlModifier)   // not a document window: not swallowed, types nothing
            compare(owner.text, "ab")
            keyClick(Qt.Key_Return)
            compare(owner.submits, 1)
            field.destroy()
            wait(0)
            compare(testHelper.keyMonitorCount(), before)
        }

        function test_fallbacks() {
            const row = createTemporaryObject(dropdownRow, top, { selectedLabel: v => "Closed " + v })
            compare(findChild(row.dropdown, "selectedText").text, "Closed b")
            compare(row.dropdown.picker.entries[0].label, "Option a")
            compare(row.dropdown.shownMenuImageSize, row.dropdown.selectedImageSize)
        }
    }
}
