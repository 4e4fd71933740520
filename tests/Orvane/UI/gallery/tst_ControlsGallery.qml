import QtQuick
import QtTest
import Orvane

// Pictures of every input control in its states, light and dark, for review by
// eye (saved to the build's artifacts folder).
Rectangle {
    id: top
    width: 760
    height: 640
    color: ColorPalette.dark ? "#2b2b2e" : "#e9e9ec"

    QtObject {
        id: owner
        property bool on: true
        property var display: "mainScreen"
        property real width: 4
        property real volume: 0.6
        property var speed: "fast"
        property var style: "b"
        property string text: ""
    }

    Component { id: info; InfoView { height: 20; description: "app.update.available" } }

    Column {
        x: 16; y: 16
        spacing: 10
        Row {
            spacing: 20
            Column {
                width: 340
                spacing: 2
                ListToggle { width: 340; title: "Switch on"; value: true; accessory: info }
                ListToggle { width: 340; title: "Switch off, regular"; size: StyleRules.Regular; value: false }
                ListToggle { width: 340; title: "Tinted"; value: true; tint: "#e8375a" }
                ListToggle { width: 340; title: "Disabled"; value: true; disabled: true }
                ListCheckbox { width: 340; title: "Checkbox"; value: true }
                ListCheckbox { width: 340; title: "Unchecked, small"; size: StyleRules.Small; value: false }
                ListDropdown {
                    width: 340
                    title: "Display"
                    menuItems: ControlRules.grouped([["mainScreen", "allDisplays"], ["built-in"]])
                    selection: owner.display
                    symbol: v => v === "allDisplays" ? "display.2" : "display"
                    label: v => v === "mainScreen" ? "Main Screen" : v === "allDisplays" ? "All Displays" : "Built-in Display"
                }
                ListDropdown {
                    width: 340
                    title: "Disabled drop-down"
                    disabled: true
                    menuItems: ControlRules.options(["one"])
                    selection: "one"
                    label: v => "A long entry that does not fit"
                }
                PlainTextField { width: 340; placeHolder: "Placeholder text" }
                PlainTextField { width: 200; text: "A text far longer than the field that fades out at its end" }
            }
            Column {
                width: 360
                spacing: 6
                ValueAdjuster { width: 360; title: "Width"; value: owner.width; lower: -10; upper: 10; step: 1; suffix: "pt"; info: info }
                ValueAdjuster { width: 360; title: "Compact"; value: 1.234; lower: 0; upper: 5; step: 0.01; decimalPlaces: 2
                                controlSize: ValueAdjuster.ControlSize.Compact }
                VerticalVolumeSlider { width: 240; thickness: 6; value: owner.volume }
                VerticalVolumeSlider { width: 240; thickness: 6; value: 0 }
                SliderPicker { width: 360; title: "Speed"; options: ["slow", "fast", "instant"]; selection: owner.speed }
                ProgressSlider { width: 200; height: 12; barHeight: 6; value: 0.5; fillColors: ["#36d1dc", "#5b86e5"]; hasGlow: true }
                ProgressSlider { width: 200; height: 12; barHeight: 6; value: 0.9; fillColors: ["white"]; hasGlow: true; progressiveGlow: true }
            }
        }
        SegmentedPicker {
            width: 728
            windowIsKey: true
            elements: [
                { value: "a", title: "First", isEnabled: true, isVisible: true, detail: null },
                { value: "b", title: "Selected", isEnabled: true, isVisible: true, detail: null },
                { value: "c", title: "Disabled", isEnabled: false, isVisible: true, detail: null },
                { value: "d", title: "Explained", isEnabled: false, isVisible: true, detail: "Why not" } ]
            selectedItem: owner.style
            titled: true
            content: Component { SymbolImage { property var element; name: "display"; pointSize: 18; color: ColorPalette.primary } }
        }
        SegmentedPicker {
            width: 360
            windowIsKey: false
            elements: ["x", "y"]
            selectedItem: "y"
            textProvider: e => "Not key " + e
            background: Component {
                SegmentedPickerWallpaperBackground {
                    property var context
                    source: "qrc:/Orvane/Resources/images/TrayIcon.png"
                    blurRadius: 6; pictureScale: 1.06; opacity: 0.9; saturation: 0.95
                }
            }
        }
    }

    Component {
        id: mutedOverRed
        // Six times its size, so the band a point wide spans whole pixels.
        Rectangle {
            x: 300; y: 430; width: 160; height: 160; color: "red"
            property alias slider: slider
            VerticalVolumeSlider {
                id: slider
                x: 8; y: 8; width: 120; thickness: 6; value: 0; isDark: true
                scale: 6; transformOrigin: Item.TopLeft
            }
        }
    }

    TestCase {
        name: "ControlsGallery"
        when: windowShown

        // At zero the mute slash's band is cut out of the speaker: the red
        // beneath shows through it, and no pixel takes a colour of its own.
        function test_muteCutOutShowsWhatLiesBeneath() {
            if (Qt.platform.pluginName === "offscreen") skip("masks render only on a real X server")
            const scene = createTemporaryObject(mutedOverRed, top)
            testHelper.advance(1.0)
            testHelper.waitForFrame(top)
            const image = grabImage(top)
            const icon = findChild(scene.slider, "speaker")
            const origin = icon.mapToItem(top, 0, 0)
            let ownColour = 0
            for (let y = Math.floor(origin.y); y < origin.y + 16 * 6; ++y)
                for (let x = Math.floor(origin.x); x < origin.x + 18 * 6; ++x) {
                    const r = image.red(x, y), g = image.green(x, y), b = image.blue(x, y)
                    if (r < 60 && g < 60 && b < 60) ++ownColour   // darker than the red, the speaker and the slash
                }
            compare(ownColour, 0)
            image.save(testHelper.artifactsDir + "/volume-mute-cut-out.png")
        }

        function shoot(name) {
            testHelper.advance(1.0)
            testHelper.waitForFrame(top)
            const image = grabImage(top)
            compare(image.width, top.width)
            image.save(testHelper.artifactsDir + "/" + name)
        }

        function test_gallery() {
            testHelper.setDark(false)
            shoot("controls-gallery-light.png")
            testHelper.setDark(true)
            shoot("controls-gallery-dark.png")
            testHelper.setDark(false)
        }
    }
}
