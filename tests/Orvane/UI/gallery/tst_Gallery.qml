import QtQuick
import QtTest
import Orvane

// Pictures of every style in its states, light and dark, for review by eye
// (saved to the build's artifacts folder). Layer effects render only on a real X
// server, so this file runs under Xvfb, apart from the offscreen view tests.
Rectangle {
    id: top
    width: 760
    height: 560
    color: ColorPalette.dark ? "#2b2b2e" : "#e9e9ec"

    Column {
        id: gallery
        x: 16; y: 16
        spacing: 14
        Row {
            spacing: 10
            DefaultButtonStyle { width: 120; text: "Default"; windowIsKey: true }
            DefaultButtonStyle { width: 120; text: "Primary"; isPrimary: true; windowIsKey: true }
            DefaultButtonStyle { width: 120; text: "Not key"; isPrimary: true; windowIsKey: false }
            DefaultButtonStyle { width: 120; text: "Disabled"; isPrimary: true; windowIsKey: true; enabled: false }
            BorderedButtonStyle { text: " Bordered " }
            BorderedButtonStyle { text: " Disabled "; enabled: false }
        }
        Row {
            spacing: 10
            PopoverButtonStyle { width: 120; text: "Popover"; topLeftCornerRadius: 4.5; topRightCornerRadius: 4.5; bottomLeftCornerRadius: 5.5; bottomRightCornerRadius: 5.5 }
            Column {
                spacing: 1
                TopNestedButtonStyle { width: 140; text: "Top nested"; topLeftCornerRadius: 9; topRightCornerRadius: 9; bottomLeftCornerRadius: 4; bottomRightCornerRadius: 4 }
                BottomNestedButtonStyle { width: 140; text: "Bottom nested"; topLeftCornerRadius: 4; topRightCornerRadius: 4; bottomLeftCornerRadius: 9; bottomRightCornerRadius: 9 }
            }
            BottomNestedButtonStyle { width: 140; text: "Disabled nested"; enabled: false; topLeftCornerRadius: 4; topRightCornerRadius: 4; bottomLeftCornerRadius: 9; bottomRightCornerRadius: 9 }
            Column {
                spacing: 6
                ColoredButtonStyle { text: "Coloured"; color: "#e8375a" }
                ColoredButtonStyle { text: "Capsule"; color: "#2e9bea"; isCapsule: true }
            }
            SidebarButtonStyle { text: "Sidebar active"; isActive: true }
        }
        Row {
            spacing: 12
            CheckboxToggleStyle { text: "Off"; windowIsKey: true }
            CheckboxToggleStyle { text: "On"; isOn: true; windowIsKey: true }
            CheckboxToggleStyle { text: "Gradient"; isOn: true; usesGradientFill: true; color: "#2fb84f"; windowIsKey: true }
            CheckboxToggleStyle { text: "Not key"; isOn: true; windowIsKey: false }
            CheckboxToggleStyle { text: "Large 20"; isOn: true; size: 20; windowIsKey: true }
            RoundedToggleStyle { width: 70; height: 34; isOn: true; Text { anchors.centerIn: parent; text: "On"; color: ColorPalette.primary } }
            RoundedToggleStyle { width: 70; height: 34; Text { anchors.centerIn: parent; text: "Off"; color: ColorPalette.primary } }
        }
        Row {
            spacing: 0
            SegmentedButtonStyle { width: 100; text: "Selected"; segmentedButtonIsSelected: true; windowIsKey: true }
            SegmentedButtonStyle { width: 100; text: "Plain"; windowIsKey: true }
            SegmentedButtonStyle { width: 100; text: "Disabled"; enabled: false }
        }
        Row {
            spacing: 16
            Section {
                width: 240
                header: "Section"
                topCornerRadius: 9
                bottomCornerRadius: 9
                Text { height: 30; text: "  First row"; verticalAlignment: Text.AlignVCenter; color: ColorPalette.primary }
                Text { height: 30; text: "  Second row"; verticalAlignment: Text.AlignVCenter; color: ColorPalette.primary }
                Text { height: 30; text: "  Third row"; verticalAlignment: Text.AlignVCenter; color: ColorPalette.primary }
            }
            Container {
                width: 200
                height: 120
                cornerRadius: 12
                innerPadding: 12
                Text { text: "Container"; color: ColorPalette.primary }
            }
            Column {
                spacing: 8
                Row {
                    spacing: 8
                    SymbolRectangle { size: 40; name: "gearshape.fill"; color: "#8a8a8e"; radiusMultiplier: 0.225 }
                    SymbolRectangle { size: 40; text: "14"; color: "white"; symbolColor: "black"; foreheadColor: "#e8375a"; radiusMultiplier: 0.225 }
                    SymbolRectangle { size: 40; name: "bell.fill"; color: "#e8375a"; highlightColor: "#ff8a9b"; usesAppIconPadding: true; radiusMultiplier: 0.225 }
                }
                Row {
                    spacing: 40
                    InfoView { height: 20; description: "app.update.available" }
                    InfoView { height: 20; description: "app.update.available"; isPresented: true }
                }
                ListButton { width: 200; minHeight: 32; Text { text: "Office"; color: ColorPalette.primary } }
            }
        }
    }

    Component {
        id: segmentPair
        Row {
            x: 16; y: 480; spacing: 10
            property alias selected: selected
            property alias plain: plain
            SegmentedButtonStyle { id: selected; width: 100; cornerRadius: 9; windowIsKey: true; segmentedButtonIsSelected: true }
            SegmentedButtonStyle { id: plain; width: 100; cornerRadius: 9; windowIsKey: true }
        }
    }

    TestCase {
        name: "Gallery"
        when: windowShown

        // The selected segment's accent tint is added onto the dark segment: it
        // lights the blue without darkening the red, as laying it over the
        // segment would.
        function test_selectionTintIsAdded() {
            if (Qt.platform.pluginName === "offscreen") skip("blends render only on a real X server")
            testHelper.setDark(true)
            const pair = createTemporaryObject(segmentPair, top)
            testHelper.advance(0.5)
            testHelper.waitForFrame(top)
            const image = grabImage(top)
            const pixel = item => {
                const p = item.mapToItem(top, 12, item.height / 2)
                return [image.red(p.x, p.y), image.green(p.x, p.y), image.blue(p.x, p.y)]
            }
            const lit = pixel(pair.selected), rest = pixel(pair.plain)
            verify(lit[0] >= rest[0] && lit[2] >= rest[2] + 10, "selected " + lit + ", not selected " + rest)
            testHelper.setDark(false)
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
            shoot("ui-gallery-light.png")
            testHelper.setDark(true)
            shoot("ui-gallery-dark.png")
        }
    }
}
