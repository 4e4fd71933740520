import QtQuick
import QtTest
import Orvane

// Pictures of the now-playing building blocks at chosen moments of virtual time,
// for review by eye (saved to the build's artifacts folder; layer effects render
// only on a real X server).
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

        function shoot(name) {
            testHelper.waitForFrame(top)
            const image = grabImage(top)
            verify(image.width > 0)
            image.save(testHelper.artifactsDir + "/" + name)
        }

        function test_flip() {
            const scene = createTemporaryObject(flipScene, top)
            testHelper.advance(0.5)
            scene.art.identity = "bright"
            scene.art.source = Qt.resolvedUrl("artwork-bright.png")
            testHelper.advance(0.1)
            shoot("NowPlaying-flip-0.1s.png")
            testHelper.advance(1.2)
            shoot("NowPlaying-flip-end.png")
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

        function test_marquee() {
            createTemporaryObject(marqueeScene, top)
            testHelper.runPending()
            shoot("NowPlaying-marquee-0s.png")
            testHelper.advance(1.5)
            shoot("NowPlaying-marquee-1.5s.png")
        }

        function test_waveform() {
            createTemporaryObject(waveformScene, top)
            testHelper.advance(0.2)
            shoot("NowPlaying-waveform-step1.png")
            testHelper.advance(0.2)
            shoot("NowPlaying-waveform-step2.png")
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
