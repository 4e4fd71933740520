import QtQuick
import QtTest
import Orvane

// Sizes, visibility and opacity of the now-playing building blocks, in virtual time.
Item {
    id: top
    width: 400
    height: 300

    Component {
        id: transitionScene
        ArtworkTransition { width: 60; height: 60; identity: "a"; cornerRadius: 8; source: Qt.resolvedUrl("artwork-dark.png") }
    }
    Component {
        id: marqueeScene
        MarqueeText { height: 20; textSize: 13; kerning: 0.05; gradientStops: [0, 0.03, 0.97, 1] }
    }
    Component {
        id: waveformScene
        Waveform { width: 24; height: 24; amplitudeCount: 6; amplitudeHeight: 15; amplitudeSpacing: 2; duration: 0.2; seed: 7 }
    }
    Component {
        id: sliderScene
        MediaProgressSlider { width: 300; height: 15; upper: 200; value: 65 }
    }

    Component {
        id: backdropScene
        ArtworkCutoutBackdrop { width: 40; height: 30 }
    }

    TestCase {
        name: "NowPlayingViews"
        when: windowShown

        function test_flipShowsOutgoingThenOnlyTheNewArtwork() {
            const view = createTemporaryObject(transitionScene, top)
            testHelper.runPending()
            const outgoing = findChild(view, "outgoing")
            const current = findChild(view, "current")
            const card = findChild(view, "card")
            verify(current.visible && !outgoing.visible)
            view.identity = "b"
            testHelper.advance(0.1)
            verify(outgoing.visible)
            verify(outgoing.horizontalScale < 1 && outgoing.horizontalScale > 0.0825)
            testHelper.advance(0.1)
            verify(card.visible)
            testHelper.advance(1.0)
            verify(current.visible && !outgoing.visible && !card.visible)
            fuzzyCompare(current.horizontalScale, 1, 0.001)
            compare(view.model.isTransitioning, false)
        }

        function test_marqueeFitsOrLoops() {
            const fitting = createTemporaryObject(marqueeScene, top, { width: 200, text: "Short" })
            testHelper.runPending()
            verify(!findChild(fitting, "secondCopy").visible)
            const first = findChild(fitting, "firstCopy")
            fuzzyCompare(first.x + first.width / 2, 100, 0.6)   // centred

            const looping = createTemporaryObject(marqueeScene, top, { width: 60, text: "A title far too long for the label" })
            testHelper.runPending()
            verify(findChild(looping, "secondCopy").visible)
            const copy = findChild(looping, "firstCopy")
            const start = copy.x
            fuzzyCompare(start, 4.5, 0.5)   // the start padding, on a device pixel
            testHelper.advance(0.5)
            compare(copy.x, start)          // still in the pause
            testHelper.advance(1.5)
            verify(copy.x < start)          // scrolling
        }

        // A title at 13.5 points is measured and drawn at 13.5, between the
        // widths of the same text at 13 and at 14.
        function test_marqueeKeepsAFractionalSize() {
            const widthAt = size => {
                const marquee = createTemporaryObject(marqueeScene, top, { width: 390, text: "Half a point makes a difference", textSize: size })
                testHelper.runPending()
                return marquee
            }
            const at13 = widthAt(13).model.stringWidth
            const half = widthAt(13.5)
            const at14 = widthAt(14).model.stringWidth
            const at13_5 = half.model.stringWidth
            verify(at13 + 1 < at13_5 && at13_5 < at14 - 1, at13 + " " + at13_5 + " " + at14)
            fuzzyCompare(findChild(findChild(half, "firstCopy"), "textRun").implicitWidth, at13_5, 0.5)
        }

        function test_waveformBarsAndArtwork() {
            const plain = createTemporaryObject(waveformScene, top, { isPlaying: true, color: "red" })
            testHelper.runPending()
            compare(plain.view.width, 24)
            verify(plain.view.showsColorBars)
            compare(plain.view.artworkScale, Qt.size(22 / 24, 22 / 24))

            const art = createTemporaryObject(waveformScene, top, { isPlaying: true, artworkSource: Qt.resolvedUrl("artwork-dark.png") })
            testHelper.runPending()
            verify(!art.view.showsColorBars)   // the artwork shows through the bars instead
            compare(art.view.artworkScale, Qt.size(22 / 24, 15 / 24))

            const missing = createTemporaryObject(waveformScene, top, { isPlaying: true, artworkSource: Qt.resolvedUrl("no-such-artwork.png") })
            testHelper.runPending()
            verify(missing.view.showsColorBars)   // no pixels: the coloured bars stay
        }

        function test_sliderLabelsAndScrubbingTrack() {
            const slider = createTemporaryObject(sliderScene, top)
            testHelper.runPending()
            compare(findChild(slider, "elapsedLabel").text, "1:05")
            const track = findChild(slider, "track")
            compare(track.height, 5)
            slider.model.isDragging = true
            testHelper.advance(1.0)
            fuzzyCompare(track.height, 7.5, 0.01)
            slider.model.isDragging = false
            testHelper.advance(1.0)
            fuzzyCompare(track.height, 5, 0.01)
            const slot = findChild(slider, "trackSlot")
            compare(slot.height, 15)
        }

        function test_backdropTakesItsSize() {
            const backdrop = createTemporaryObject(backdropScene, top, { source: Qt.resolvedUrl("artwork-dark.png") })
            testHelper.runPending()
            verify(backdrop.hasContents)
            compare(backdrop.width, 40)
            backdrop.source = ""
            verify(!backdrop.hasContents)
        }
    }
}
