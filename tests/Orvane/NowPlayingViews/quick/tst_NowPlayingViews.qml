import QtQuick
import QtQuick.Window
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
        id: glideScene
        MediaProgressSlider {
            width: 300; height: 15; upper: 10; value: 2
            // Animation time runs on between the moves, so each starts on the frame it was asked on.
            property real clockHand: 0
            NumberAnimation on clockHand { from: 0; to: 1; duration: 1000; loops: Animation.Infinite }
        }
    }

    Component {
        id: backdropScene
        ArtworkCutoutBackdrop { width: 40; height: 30 }
    }

    Component {
        id: skipScene
        MediaSkipIcon { skipsByTime: true; forward: true }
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

            // Hidden, the loop stands still; shown again it starts over with its pause.
            verify(looping.looping)
            looping.visible = false
            verify(!looping.looping)
            compare(copy.x, start)
            testHelper.advance(3)
            compare(copy.x, start)
            looping.visible = true
            verify(looping.looping)
            testHelper.advance(0.5)
            compare(copy.x, start)
            testHelper.advance(1.5)
            verify(copy.x < start)
            verify(!fitting.looping)        // a label that fits never loops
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
            compare(plain.waveformView.width, 24)
            verify(plain.waveformView.showsColorBars)
            compare(plain.waveformView.artworkScale, Qt.size(22 / 24, 22 / 24))

            const art = createTemporaryObject(waveformScene, top, { isPlaying: true, artworkSource: Qt.resolvedUrl("artwork-dark.png") })
            testHelper.runPending()
            verify(!art.waveformView.showsColorBars)   // the artwork shows through the bars instead
            compare(art.waveformView.artworkScale, Qt.size(22 / 24, 15 / 24))

            const missing = createTemporaryObject(waveformScene, top, { isPlaying: true, artworkSource: Qt.resolvedUrl("no-such-artwork.png") })
            testHelper.runPending()
            verify(missing.waveformView.showsColorBars)   // no pixels: the coloured bars stay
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

        // Each update moves the fill with its own duration and curve: a tick glides
        // linearly for a second, a tap springs there in 0.15 s, the tick after the tap
        // glides for a second again, and a change of the track's width leaves a glide
        // on its course.
        function test_trackMovesWithEachUpdatesOwnMotion() {
            const slider = createTemporaryObject(glideScene, top)
            testHelper.runPending()
            const track = findChild(slider, "track")
            const shown = () => track.shownFillWidth / track.width
            fuzzyCompare(shown(), 0.2, 0.001)

            slider.value = 3.2                    // a tick: 0.2 to 0.32 over a second
            testHelper.advance(0.5)
            fuzzyCompare(shown(), 0.26, 0.01)
            // The drawn edge sits on a device pixel mid-glide.
            const edge = findChild(track, "fillMask").width * Screen.devicePixelRatio
            compare(edge, Math.round(edge))
            fuzzyCompare(edge / Screen.devicePixelRatio, track.shownFillWidth, 1)

            const from = shown()
            slider.model.handleTrackTap(findChild(slider, "trackSlot").width / 2)
            testHelper.advance(0.05)              // the critically damped spring is over half way
            verify(shown() > from + (0.5 - from) * 0.45, "at " + shown())
            testHelper.advance(0.1)
            fuzzyCompare(shown(), 0.5, 0.002)

            slider.value = 5                      // the host confirms the tap
            testHelper.advance(0.4)
            fuzzyCompare(shown(), 0.5, 0.001)
            slider.value = 6                      // the next tick glides for a second again
            testHelper.advance(0.5)
            fuzzyCompare(shown(), 0.55, 0.01)

            const before = track.shownFillWidth
            slider.width = 340
            testHelper.runPending()
            fuzzyCompare(track.shownFillWidth, before, 1)
            testHelper.advance(0.2)
            verify(track.shownFillWidth > before && track.shownFillWidth < 0.6 * track.width - 1,
                   "at " + track.shownFillWidth)
            testHelper.advance(0.5)
            fuzzyCompare(shown(), 0.6, 0.001)
        }

        // A press turns the skip arrow and brings it back to rest (with no binding loop on the way).
        function test_skipArrowTurnsAndReturns() {
            const icon = createTemporaryObject(skipScene, top)
            testHelper.runPending()
            const arrow = findChild(icon, "timedArrow")
            icon.trigger = !icon.trigger
            testHelper.advance(0.15)
            verify(arrow.rotation > 5, arrow.rotation)
            testHelper.advance(2)
            fuzzyCompare(arrow.rotation, 0, 0.01)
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
