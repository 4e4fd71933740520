import QtQuick
import QtTest
import Orvane

// Pictures of the now-playing building blocks at chosen moments of virtual time,
// checked for what they show and kept for review by eye (saved to the build's
// artifacts folder; layer effects render only on a real X server).
Rectangle {
    id: top
    width: 420
    height: 200
    color: "#1c1c1e"

    Component {
        id: flipScene
        Row {
            x: 20; y: 20; spacing: 20
            property alias art: art
            ArtworkTransition {
                id: art
                width: 120; height: 120; cornerRadius: 12
                identity: "dark"; source: Qt.resolvedUrl("artwork-dark.png")
            }
            ArtworkCutoutBackdrop { width: 120; height: 120; source: art.source }
        }
    }
    Component {
        id: wideScene
        ArtworkTransition {
            x: 20; y: 20; width: 56; height: 56
            cornerRadius: 6.75   // the player's radius for a 16:9 picture
            identity: "wide"; source: Qt.resolvedUrl("artwork-wide.png")
        }
    }
    Component {
        id: marqueeScene
        Column {
            x: 20; y: 20; spacing: 16
            MarqueeText { width: 220; height: 20; text: "Fits \u2219 here"; textSize: 15; kerning: 0.05
                          gradientStops: [0, 0.03, 0.97, 1]; trailingSymbol: "star.fill"; trailingSymbolSize: 12
                          trailingSymbolPadding: 4; trailingSymbolColor: "gold" }
            MarqueeText { width: 220; height: 20; text: "A much longer title \u2219 that cannot fit in the label"
                          textSize: 15; kerning: 0.05; gradientStops: [0, 0.03, 0.97, 1] }
        }
    }
    Component {
        id: waveformScene
        Row {
            x: 20; y: 20; spacing: 24
            Waveform { width: 48; height: 48; isPlaying: true; color: "#ff6482"; amplitudeCount: 6; amplitudeWidth: 4
                       amplitudeSpacing: 4; amplitudeHeight: 30; duration: 0.2; pauseDuration: 0.3 }
            Waveform { width: 48; height: 48; isPlaying: true; amplitudeCount: 6; amplitudeWidth: 4
                       amplitudeSpacing: 4; amplitudeHeight: 30; duration: 0.2; pauseDuration: 0.3
                       artworkSource: Qt.resolvedUrl("artwork-bright.png") }
        }
    }
    Component {
        id: sliderScene
        MediaProgressSlider { x: 20; y: 40; width: 360; height: 15; trackHeight: 5; upper: 200; value: 65
                              fillColors: ["#ff375f", "#5e5ce6"] }
    }

    TestCase {
        name: "NowPlayingGallery"
        when: windowShown

        // The picture, also kept for review.
        function shoot(name) {
            testHelper.waitForFrame(top)
            const image = grabImage(top)
            verify(image.width > 0)
            image.save(testHelper.artifactsDir + "/" + name)
            return image
        }
        // The colour at a point of the scene (in points) as [r, g, b].
        function rgb(image, x, y) {
            const scale = image.width / top.width
            const px = Math.round(x * scale), py = Math.round(y * scale)
            return [image.red(px, py), image.green(px, py), image.blue(px, py)]
        }
        function near(c, to, tolerance) {
            return Math.abs(c[0] - to[0]) < tolerance && Math.abs(c[1] - to[1]) < tolerance
                && Math.abs(c[2] - to[2]) < tolerance
        }
        readonly property var background: [0x1c, 0x1c, 0x1e]
        // The dark artwork is violet to blue; the bright one orange to yellow.
        function isDarkArt(c) { return c[2] > c[1] + 40 && c[0] + c[1] + c[2] < 3 * 150 }
        function isBrightArt(c) { return c[0] > 200 && c[1] > 90 && c[0] - c[2] > 80 }

        // How many columns of the artwork's square (x from 20 to 140) pass `test` along its
        // middle row.
        function widthOf(image, test) {
            let n = 0
            for (let x = 20; x < 140; ++x) n += test(rgb(image, x, 20 + 60)) ? 1 : 0
            return n
        }

        // A new artwork flips in: the old one narrows to a sliver about its middle, then
        // the new one opens over a black card and at last stands whole.
        function test_flip() {
            const scene = createTemporaryObject(flipScene, top)
            testHelper.advance(0.5)
            const middle = 20 + 60, edge = 20 + 8
            let image = shoot("NowPlaying-flip-before.png")
            const whole = widthOf(image, isDarkArt)
            verify(whole >= 116, "the old artwork stands whole before: " + whole + " wide")
            scene.art.identity = "bright"
            scene.art.source = Qt.resolvedUrl("artwork-bright.png")
            testHelper.advance(0.05)
            image = shoot("NowPlaying-flip-0.05s.png")
            const narrowing = widthOf(image, isDarkArt)
            verify(narrowing < whole - 2, "the old artwork narrows: " + narrowing + " wide")
            testHelper.advance(0.05)
            image = shoot("NowPlaying-flip-0.1s.png")
            const narrowed = widthOf(image, isDarkArt)
            verify(narrowed > 0 && narrowed < narrowing, "the old artwork narrows on: " + narrowing + ", then " + narrowed)
            verify(isDarkArt(rgb(image, middle, middle)), "the old artwork in the middle: " + rgb(image, middle, middle))
            verify(near(rgb(image, edge, middle), background, 16), "narrowed, off the edge: " + rgb(image, edge, middle))
            verify(near(rgb(image, 140 - 8, middle), background, 16), "narrowed, off the other edge")
            compare(widthOf(image, isBrightArt), 0, "the new artwork waits for the old one")
            testHelper.advance(0.1)
            image = shoot("NowPlaying-flip-0.2s.png")
            const opening = widthOf(image, isBrightArt)
            verify(opening > 0 && opening < 110, "the new artwork opening: " + opening + " wide")
            verify(isBrightArt(rgb(image, middle, middle)), "the new artwork in the middle: " + rgb(image, middle, middle))
            verify(near(rgb(image, edge, middle), [0, 0, 0], 16), "the black card at the edge: " + rgb(image, edge, middle))
            compare(widthOf(image, isDarkArt), 0, "the old artwork is gone")
            testHelper.advance(0.05)
            image = shoot("NowPlaying-flip-0.25s.png")
            const opened = widthOf(image, isBrightArt)
            verify(opened > opening, "the new artwork opens on: " + opening + ", then " + opened)
            testHelper.advance(1.05)
            image = shoot("NowPlaying-flip-end.png")
            for (const x of [edge, middle, 140 - 8])
                verify(isBrightArt(rgb(image, x, middle)), "the new artwork whole at " + x + ": " + rgb(image, x, middle))
        }

        // A 16:9 picture (red, green and blue thirds) stands whole in the square:
        // a band across the middle with the background above it, its red third
        // reaching the leading edge.
        function test_wideArtworkIsFittedWhole() {
            const art = createTemporaryObject(wideScene, top)
            testHelper.advance(0.5)
            testHelper.waitForFrame(top)
            const image = grabImage(top)
            image.save(testHelper.artifactsDir + "/NowPlaying-wide-artwork.png")
            const near = (x, y, c) => Math.abs(image.red(x, y) - c[0]) < 24 && Math.abs(image.green(x, y) - c[1]) < 24
                                      && Math.abs(image.blue(x, y) - c[2]) < 24
            const bandTop = 20 + (56 - 56 * 90 / 160) / 2
            verify(near(20 + 28, 20 + 4, [0x1c, 0x1c, 0x1e]), "above the band: " + image.pixel(48, 24))
            verify(near(20 + 28, bandTop + 8, [40, 200, 60]), "the middle third")
            verify(near(20 + 6, 20 + 28, [230, 40, 40]), "the leading third at the edge: " + image.pixel(26, 48))
            verify(near(20 + 50, 20 + 28, [40, 80, 230]), "the trailing third at the edge")
            compare(findChild(findChild(art, "current"), "fittedPicture").height, 31.5)
        }

        // How much lighter than the background each column of the rows from `firstRow` to
        // `endRow` is, from x = `from` on.
        function columnLight(image, from, count, firstRow, endRow) {
            const ground = background[0] + background[1] + background[2]
            const light = []
            for (let x = from; x < from + count; ++x) {
                let sum = 0
                for (let y = firstRow; y < endRow; ++y) {
                    const c = rgb(image, x, y)
                    sum += Math.max(0, c[0] + c[1] + c[2] - ground)
                }
                light.push(sum)
            }
            return light
        }
        // The first and last column of a band where it holds text.
        function inkExtent(light) {
            let first = -1, last = -1
            for (let i = 0; i < light.length; ++i)
                if (light[i] > 60) { if (first < 0) first = i; last = i }
            return [first, last]
        }

        // How far (0 to 40 points) the overflowing label's text has moved left from an earlier
        // picture to a later one: the shift that brings the later band onto the earlier,
        // away from the band's faded edges.
        function shiftBetween(earlier, later) {
            const was = columnLight(earlier, 20, 220, 56, 76), is = columnLight(later, 20, 220, 56, 76)
            let best = -1, bestDifference = Infinity
            for (let shift = 0; shift <= 40; ++shift) {
                let difference = 0
                for (let x = 50; x < 200; ++x) difference += Math.abs(was[x] - is[x - shift])
                if (difference < bestDifference) { bestDifference = difference; best = shift }
            }
            return best
        }

        // Text that fits stands still in the middle of its label; text that does not
        // waits 1.25 s at its start, then scrolls left (at 30 points a second, a little
        // faster for the gap before the next copy, which reaches the start as the loop ends).
        function test_marquee() {
            const column = createTemporaryObject(marqueeScene, top)
            testHelper.runPending()
            const model = column.children[1].model
            const speed = model.scrollDistance / model.scrollDuration
            verify(speed > 30 && speed < 36, "scrolls at " + speed + " points a second")
            // Seconds since the label showed, and how far its text has scrolled by then.
            const moments = [0, 1.2, 1.5, 2].map((at) => [at, Math.max(0, at - 1.25) * speed])
            const shots = []
            let now = 0
            for (const [at] of moments) {
                testHelper.advance(at - now)
                now = at
                shots.push(shoot("NowPlaying-marquee-" + at + "s.png"))
            }

            const ink = inkExtent(columnLight(shots[0], 20, 220, 20, 40))
            verify(ink[0] > 0 && Math.abs(ink[0] - (219 - ink[1])) <= 2, "centred: ink from " + ink[0] + " to " + ink[1])
            for (const shot of shots) compare(inkExtent(columnLight(shot, 20, 220, 20, 40)), ink)

            for (let i = 1; i < moments.length; ++i) {
                const shift = shiftBetween(shots[0], shots[i])
                verify(Math.abs(shift - moments[i][1]) <= 1.5,
                       "scrolled " + shift + " points by " + moments[i][0] + " s, not " + moments[i][1])
            }
        }

        // The bars stand in a row of six, 4 points wide and 4 apart, about the middle
        // height, and move from step to step (of 0.2 s), long after they first came in;
        // without artwork they take the colour, with it the artwork's picture.
        function test_waveform() {
            createTemporaryObject(waveformScene, top)
            const shots = []
            let now = 0
            for (const at of [0.2, 1.1, 1.3, 1.5]) {
                testHelper.advance(at - now)
                now = at
                shots.push(shoot("NowPlaying-waveform-" + at + "s.png"))
            }
            const pink = [0xff, 0x64, 0x82]
            const isPink = (c) => near(c, pink, 40)
            const isArt = (c) => c[0] > 100 && c[0] - c[2] > 60 && !isPink(c)
            const heights = (image, left, test) => {
                const list = []
                for (let i = 0; i < 6; ++i) {
                    let h = 0
                    for (let y = 20; y < 68; ++y) h += test(rgb(image, left + 4 + 8 * i, y)) ? 1 : 0
                    list.push(h)
                }
                return list
            }
            for (const image of shots) {
                for (const [left, test] of [[20, isPink], [92, isArt]]) {
                    for (let i = 0; i < 6; ++i) {
                        const bar = rgb(image, left + 4 + 8 * i, 20 + 24)
                        const gap = rgb(image, left + 8 + 8 * i, 20 + 24)
                        verify(test(bar), "bar " + i + " at " + left + ": " + bar)
                        if (i < 5) verify(near(gap, background, 16), "gap after bar " + i + " at " + left + ": " + gap)
                    }
                    for (const h of heights(image, left, test)) verify(h >= 2 && h <= 31, "a bar " + h + " high")
                }
            }
            for (let i = 2; i < shots.length; ++i)
                for (const [left, test] of [[20, isPink], [92, isArt]]) {
                    const was = heights(shots[i - 1], left, test), is = heights(shots[i], left, test)
                    verify(JSON.stringify(was) !== JSON.stringify(is), "the bars at " + left + " moved: " + was + ", then " + is)
                }
        }

        function test_slider() {
            testHelper.setDark(true)   // the notch's appearance
            const slider = createTemporaryObject(sliderScene, top)
            testHelper.advance(0.5)
            shoot("NowPlaying-slider-rest.png")
            // The fill stops at its edge: the gradient's colour just before it, the bare track just after.
            const track = findChild(slider, "track")
            const edge = findChild(track, "fillMask").width
            verify(edge > 20 && edge < track.width - 20, "edge at " + edge)
            const image = grabImage(top)
            const scale = image.width / top.width
            const at = track.mapToItem(top, 0, track.height / 2)
            const y = Math.round(at.y * scale)
            const px = (x) => [image.red(x, y), image.green(x, y), image.blue(x, y)]
            const filled = px(Math.round((at.x + edge - 2) * scale))
            const bare = px(Math.round((at.x + edge + 2) * scale))
            verify(filled[0] - filled[1] > 80, "before the edge: " + filled)
            verify(Math.abs(bare[0] - bare[1]) < 12 && Math.abs(bare[1] - bare[2]) < 12, "after the edge: " + bare)
            slider.model.isDragging = true
            slider.model.handleDragChanged(90)
            testHelper.advance(0.6)
            shoot("NowPlaying-slider-scrubbing.png")
            testHelper.setDark(false)
        }
    }
}
