import QtQuick
import QtQuick.Window
import QtTest
import Orvane

// The ambiance field as the windows draw it, on the X server: white dots in a
// fuchsia glow to the right of the centre and none behind it, the same after the
// clock jumped minutes on; and frames asked for only while the field can be seen.
Rectangle {
    id: top
    width: 500
    height: 500
    color: "#1e1e1e"

    Component { id: fieldOf; AmbianceParticles { x: 10; y: 10; width: 480; height: 480 } }
    Component {
        id: windowOf
        Window {
            width: 120
            height: 120
            color: "black"
            property alias field: inner
            AmbianceParticles { id: inner; anchors.fill: parent }
        }
    }

    TestCase {
        name: "AmbianceParticles"
        when: windowShown

        // What the window shows of the field: pixels lit above the ground, how many
        // are tinted fuchsia and how many are near white, and whether any lies
        // behind the centre or beyond the farthest drift.
        function look(name) {
            waitForRendering(top)
            const shot = grabImage(top)
            shot.save(testHelper.artifactsDir + "/ambiance-" + name + ".png")
            const cx = 250, cy = 250
            let lit = 0, fuchsia = 0, white = 0, astray = []
            for (let y = 130; y < 370; ++y) {
                for (let x = 200; x < 370; ++x) {
                    const p = shot.pixel(x, y)
                    const r = p.r * 255, g = p.g * 255, b = p.b * 255
                    if (Math.max(Math.abs(r - 30), Math.abs(g - 30), Math.abs(b - 30)) <= 8) continue
                    ++lit
                    if (r - g > 20 && b - g > 20) ++fuchsia
                    if (Math.min(r, g, b) > 150) ++white
                    // A dot shows from a third of its life, by then clear of the centre; its glow
                    // reaches at most 14 units; the fastest drifts 96 units in its life.
                    if (x < cx - 15 || Math.hypot(x - cx, y - cy) > 96 + 15) astray.push(x + "," + y)
                }
            }
            return { lit: lit, fuchsia: fuchsia, white: white, astray: astray }
        }

        function test_glowingDotsToTheRight() {
            const field = createTemporaryObject(fieldOf, top)
            verify(field.running)
            testHelper.advance(3)
            // Born at 0, 1/8.5, ... up to 3 s: 26 dots, the older half of them showing.
            compare(field.dotCount, 26)
            let seen = look("3s")
            verify(seen.lit > 40, "lit " + seen.lit)
            verify(seen.fuchsia > 10, "fuchsia " + seen.fuchsia)
            verify(seen.white > 0, "no white dot")
            compare(seen.astray.length, 0, seen.astray.slice(0, 10).join(" "))

            // Five minutes the process was stopped: the dots of the last lifespan, no more.
            testHelper.jump(300)
            testHelper.advance(0.1)
            verify(field.dotCount >= 29 && field.dotCount <= 30, field.dotCount)
            seen = look("after-a-stop")
            verify(seen.lit > 40 && seen.fuchsia > 10, "lit " + seen.lit + ", fuchsia " + seen.fuchsia)
            compare(seen.astray.length, 0, seen.astray.slice(0, 10).join(" "))
        }

        // No frames while hidden by opacity, by its own or an ancestor's visibility or
        // with its window; shown again, it stands as if it had run on underneath.
        function test_framesOnlyWhileSeen() {
            const field = createTemporaryObject(fieldOf, top)
            verify(field.running)
            field.opacity = 0
            verify(!field.running)
            testHelper.advance(5)
            field.opacity = 0.5
            verify(field.running)
            verify(field.dotCount >= 29 && field.dotCount <= 30, field.dotCount)
            field.visible = false
            verify(!field.running)
            field.visible = true
            verify(field.running)
            top.visible = false
            verify(!field.running)
            top.visible = true
            verify(field.running)

            const win = createTemporaryObject(windowOf, top)
            verify(!win.field.running)
            win.show()
            // Its content takes the window's size once the server has configured it.
            tryVerify(() => win.field.running)
            win.hide()
            verify(!win.field.running)
        }
    }
}
