import QtQuick
import QtTest
import Orvane

// The preview container on screen: its fill, inner hairline and outer ring in each
// appearance, the wallpaper's treatment and enlargement, and drags kept from the window.
Rectangle {
    id: top
    width: 480
    height: 400
    color: "#808080"

    Component {
        id: plainScene
        Item {
            x: 20; y: 20; width: 202; height: 61
            property alias container: container
            property int pressesBeneath: 0
            WindowBackgroundDragArea {
                anchors.fill: parent
                anchors.margins: -10
                onDragStarted: parent.pressesBeneath += 1
            }
            PreviewContainer {
                id: container
                anchors.fill: parent
                frameHeight: 60
                cornerRadius: 16
                usesWallpaper: false
            }
        }
    }
    Component {
        id: wallpaperScene
        PreviewContainer {
            id: scene
            x: 20; y: 120; width: 202
            frameHeight: 60
            cornerRadius: 16
            property real blur: 6
            property var pictureWidth
            wallpaper: Component {
                PreviewWallpaperBackground {
                    objectName: "background"
                    blurRadius: scene.blur
                    pictureScale: 1.06
                    pictureWidth: scene.pictureWidth
                }
            }
        }
    }

    TestCase {
        name: "PreviewContainer"
        when: windowShown

        function init() {
            testHelper.setSystemVersion(15)
            testHelper.setDark(true)
        }
        function cleanupTestCase() { testHelper.setDark(false) }

        // One column of the window at the container's top: the half-point padding
        // (where the ring lies), the card's edge, and inside it.
        function column(item, x) {
            const shot = grabImage(top)
            const at = item.mapToItem(top, x, 0)
            return { ring: shot.pixel(at.x, at.y), edge: shot.pixel(at.x, at.y + 1),
                     inside: shot.pixel(at.x, at.y + 20), above: shot.pixel(at.x, at.y - 1),
                     beyond: shot.pixel(at.x, at.y - 2) }
        }

        function test_bordersAndFill_data() {
            return [
                { tag: "dark", dark: true, isLight: false, inside: 118 },
                { tag: "dark, light fill", dark: true, isLight: true, inside: 133 },
                { tag: "light", dark: false, isLight: false, inside: 125 },
            ]
        }
        function test_bordersAndFill(data) {
            testHelper.setDark(data.dark)
            const scene = createTemporaryObject(plainScene, top)
            scene.container.isLight = data.isLight
            testHelper.runPending()
            // A hairline lightens (dark) or darkens (light) the card's edge; it is drawn
            // through a texture of its own, which the render thread fills on a later frame.
            const hairline = () => {
                const c = column(scene.container, 101)
                return data.dark ? c.edge.r * 255 > c.inside.r * 255 + 3 : c.edge.r * 255 < c.inside.r * 255 - 3
            }
            tryVerify(hairline, 5000, "no hairline at the card's edge")
            const c = column(scene.container, 101)
            // The fill over the grey beneath.
            fuzzyCompare(c.inside.r * 255, data.inside, 2)
            // The ring, a point wide and centred on the padding's outer edge, shares the
            // pixel rows on both sides of it: dark in the dark appearance, clear in the
            // light one; nothing beyond it.
            if (data.dark) {
                verify(c.ring.r * 255 < 128 - 8, "ring " + c.ring)
                verify(c.above.r * 255 < 128 - 8, "ring outside the edge " + c.above)
            } else {
                fuzzyCompare(c.ring.r * 255, 128, 1)
                fuzzyCompare(c.above.r * 255, 128, 1)
            }
            fuzzyCompare(c.beyond.r * 255, 128, 1)
            // The rounded corner lets the grey through.
            const shot = grabImage(top)
            const corner = scene.container.mapToItem(top, 2, 2)
            fuzzyCompare(shot.pixel(corner.x, corner.y).r * 255, 128, 1)
        }

        function test_dragsStayOffTheWindow() {
            const scene = createTemporaryObject(plainScene, top)
            testHelper.runPending()
            mousePress(scene, 101, 30)
            mouseRelease(scene, 101, 30)
            compare(scene.pressesBeneath, 0)
            mousePress(scene, -5, 30)      // beside it, the window drags
            mouseRelease(scene, -5, 30)
            compare(scene.pressesBeneath, 1)
        }

        // A green desktop picture, a little desaturated and at 0.9 opacity over the card's fill.
        function test_wallpaperTreatment() {
            testHelper.setWallpaper("#00ff00", "#00ff00")
            const container = createTemporaryObject(wallpaperScene, top)
            testHelper.runPending()
            testHelper.waitForFrame(container)
            const at = container.mapToItem(top, 101, 30)
            const p = grabImage(top).pixel(at.x, at.y)
            fuzzyCompare(p.r * 255, 20, 4)
            fuzzyCompare(p.g * 255, 238, 4)
        }

        // The enlargement: at least the scale asked for, more where the blur would
        // otherwise reach inside the frame.
        function test_pictureFrameAndEnlargement_data() {
            return [
                { tag: "a given width, 16 by 10", width: 427, blur: 6, frameWidth: 427, frameHeight: 266.875, scale: 1.06 },
                { tag: "the card's frame, the blur wins", width: undefined, blur: 6, frameWidth: 201, frameHeight: 60,
                  scale: 72 / 60 },
                { tag: "no blur", width: undefined, blur: 0, frameWidth: 201, frameHeight: 60, scale: 1.06 },
            ]
        }
        function test_pictureFrameAndEnlargement(data) {
            testHelper.setWallpaper("#3a6073", "#f2a65a")   // 640 by 400
            const container = createTemporaryObject(wallpaperScene, top, { blur: data.blur, pictureWidth: data.width })
            testHelper.runPending()
            const picture = findChild(container, "wallpaperPicture")
            fuzzyCompare(picture.width, data.frameWidth, 0.001)
            fuzzyCompare(picture.height, data.frameHeight, 0.001)
            fuzzyCompare(picture.scale, data.scale, 0.0001)
        }
    }
}
