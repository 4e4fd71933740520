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
            waitForRendering(top)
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
            slider.model.isDragging = true
            slider.model.handleDragChanged(90)
            testHelper.advance(0.6)
            shoot("NowPlaying-slider-scrubbing.png")
            testHelper.setDark(false)
        }
    }
}
