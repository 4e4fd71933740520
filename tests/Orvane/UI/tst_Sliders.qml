import QtQuick
import QtTest
import Orvane

// The volume slider, the progress bar and its shape, and the slider picker.
Item {
    id: top
    width: 420
    height: 300

    QtObject {
        id: owner
        property real volume: 0
        property var log: []
        property var choice: "b"
    }

    Component {
        id: volumeSlider
        VerticalVolumeSlider {
            width: 240
            thickness: 6
            value: owner.volume
            onEdited: v => owner.volume = v
            onValueReported: v => owner.log.push("value " + v.toFixed(2))
            onEditingChanged: e => owner.log.push("editing " + e)
        }
    }
    Component {
        id: progressSlider
        ProgressSlider { width: 200; height: 20; barHeight: 6; fillColors: ["#ff0000", "#0000ff"]; animation: Motion.none() }
    }
    Component { id: shapeComponent; AnimatableProgress {} }
    Component {
        id: sliderPicker
        SliderPicker {
            width: 300
            title: "Speed"
            options: ["a", "b", "c"]
            selection: owner.choice
            label: v => "Label " + v
            onEdited: v => owner.choice = v
        }
    }

    TestCase {
        name: "Sliders"
        when: windowShown

        function init() {
            owner.volume = 0
            owner.log = []
            owner.choice = "b"
            Settings.enableHaptics = true
        }

        // Drag the whole track from an empty fill: U is written at the end, the
        // reports come in order, and the fill does not jump to the pointer.
        function test_volumeDrag() {
            const slider = createTemporaryObject(volumeSlider, top)
            const track = slider.track
            const y = track.height / 2
            const startX = track.width * 0.5
            mousePress(track, startX, y)
            mouseMove(track, startX + 1, y, -1, Qt.LeftButton)
            compare(slider.model.isActive, false)   // under the 2-point threshold
            mouseMove(track, startX + 10, y, -1, Qt.LeftButton)
            compare(slider.model.isActive, true)
            testHelper.advance(0.1)
            mouseMove(track, startX + track.width, y, -1, Qt.LeftButton)
            testHelper.advance(0.1)
            mouseMove(track, startX + track.width + 40, y, -1, Qt.LeftButton)
            mouseRelease(track, startX + track.width + 40, y)
            compare(owner.volume, 1)
            compare(owner.log[0], "editing true")
            compare(owner.log[owner.log.length - 1], "editing false")
            verify(owner.log.indexOf("value 1.00") > 0)
            // The drag thickened the capsule while it ran.
            compare(slider.model.isActive, false)
        }

        function test_volumeTapAndIcons() {
            const slider = createTemporaryObject(volumeSlider, top)
            const track = slider.track
            const x = Math.round(track.width / 4)
            mouseClick(track, x, track.height / 2)
            fuzzyCompare(owner.volume, x / track.width, 1e-9)
            compare(owner.log, ["value " + (x / track.width).toFixed(2), "editing false"])
            owner.volume = 0.25
            const loud = findChild(slider, "loudIcon")
            mouseClick(loud, loud.width / 2, loud.height / 2)
            fuzzyCompare(owner.volume, 0.35, 1e-9)
            const quiet = findChild(slider, "quietIcon")
            owner.volume = 0.05
            mouseClick(quiet, quiet.width / 2, quiet.height / 2)
            compare(owner.volume, 0)
            verify(slider.model.showsSlash)
            testHelper.advance(1)
            compare(findChild(slider, "slash").opacity, 1)
        }

        function test_volumeRemovalMidDragCommits() {
            const slider = createTemporaryObject(volumeSlider, top)
            owner.volume = 0.5
            const track = slider.track
            const y = track.height / 2
            const travel = Math.round(track.width * 0.2)
            const expected = 0.5 + travel / track.width
            mousePress(track, 10, y)
            mouseMove(track, 10 + travel, y, -1, Qt.LeftButton)
            owner.log = []
            slider.visible = false
            fuzzyCompare(owner.volume, expected, 1e-9)
            compare(owner.log, ["value " + expected.toFixed(2), "editing false"])
            mouseRelease(track, 10 + travel, y)
        }

        function test_shapes() {
            const shape = createTemporaryObject(shapeComponent, top, { width: 200, height: 10, progress: 0.25 })
            const rect = findChild(shape, "shape")
            compare(Qt.rect(rect.x, rect.y, rect.width, rect.height), Qt.rect(0, 0, 50, 10))
            shape.progress = -0.5
            compare(rect.width, 0)
            shape.progress = 1.7
            compare(rect.width, 200)
        }

        // Half a level uncovers the leading half of the full-width gradient.
        function test_progressHalf() {
            const bar = createTemporaryObject(progressSlider, top, { value: 0.5 })
            testHelper.advance(1)
            const fill = findChild(bar, "fill")
            compare(fill.width, 100)
            fuzzyCompare(bar.fillEndColor.r, 0.5, 0.01)
            fuzzyCompare(bar.fillEndColor.b, 0.5, 0.01)
            compare(fill.height, 6)
            compare(fill.parent.y, 7)   // a taller frame keeps the bar centred
        }

        function test_progressBounds_data() {
            return [
                { tag: "below", value: -1, lower: 0, upper: 1, width: 0, glow: 0 },
                { tag: "above", value: 2, lower: 0, upper: 1, width: 200, glow: 1 },
                { tag: "equal bounds", value: 1, lower: 1, upper: 1, width: 0, glow: 0 },
                { tag: "not a number", value: NaN, lower: 0, upper: 1, width: 0, glow: 0 },
            ]
        }
        function test_progressBounds(data) {
            const bar = createTemporaryObject(progressSlider, top,
                { value: data.value, lower: data.lower, upper: data.upper, hasGlow: true, progressiveGlow: true })
            testHelper.advance(1)
            compare(findChild(bar, "fill").width, data.width)
            compare(bar.glowOpacity, data.glow)
        }

        function test_progressWithoutGlow() {
            const bar = createTemporaryObject(progressSlider, top, { value: 0.5, hasGlow: false, progressiveGlow: true })
            compare(findChild(bar, "glow").visible, false)
            compare(findChild(bar, "glow").opacity, 0)
        }

        function test_sliderPicker() {
            const picker = createTemporaryObject(sliderPicker, top)
            compare(picker.slider.value, 1)
            compare(picker.pillText, "Label b")
            const before = testHelper.hapticCount()
            picker.slider.value = 2
            picker.slider.moved()
            compare(owner.choice, "c")
            compare(testHelper.hapticCount(), before + 1)
            // A change from outside moves the slider and ticks too.
            owner.choice = "a"
            compare(picker.slider.value, 0)
            compare(testHelper.hapticCount(), before + 2)
            // Not among the options: first position, the pill shows the real selection.
            owner.choice = "z"
            compare(picker.slider.value, 0)
            compare(picker.pillText, "Label z")
            Settings.enableHaptics = false
            owner.choice = "b"
            compare(testHelper.hapticPatterns().slice(before), ["levelChange", "levelChange", "levelChange"])
        }

        function test_sliderPickerWithoutOptions() {
            const picker = createTemporaryObject(sliderPicker, top, { options: [] })
            compare(picker.slider.visible, false)
            picker.slider.moved()
            compare(owner.choice, "b")
        }
    }
}
