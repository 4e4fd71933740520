import QtQuick
import QtTest
import Orvane

// The looping video: refused and missing names, readiness, hiding and resuming.
Item {
    id: top
    width: 300
    height: 200

    // A bundled clip: 96 x 96, two seconds; the red one's cups show its colours.
    readonly property url clip: LoopingVideoResources.url("airpods-max-red")

    Component { id: byName; LoopingVideo { width: 100; height: 80 } }
    Component { id: player; LoopingVideoPlayer { width: 100; height: 80 } }

    TestCase {
        name: "LoopingVideo"
        when: windowShown

        function test_missingOrRefusedNamesShowNothing_data() {
            return [ { tag: "missing", name: "no-such-clip" }, { tag: "parent folder", name: "../videos/x" },
                     { tag: "empty", name: "" }, { tag: "path", name: "/etc/passwd" } ]
        }
        function test_missingOrRefusedNamesShowNothing(data) {
            const video = createTemporaryObject(byName, top, { name: data.name })
            verify(video)
            compare(video.hasVideo, false)
            compare(video.player, null)
        }

        function test_readyThenHiddenThenResumed() {
            const video = createTemporaryObject(player, top, { source: top.clip })
            const output = video.children[0]
            compare(video.isReady, false)
            compare(output.opacity, 0)
            compare(output.scale, 0.75)
            verify(!video.enabled)   // takes no clicks
            tryCompare(video, "isReady", true, 10000)
            testHelper.advance(1.5)
            compare(output.opacity, 1)
            compare(output.scale, 1)
            tryCompare(video.playback, "playing", true, 5000)
            // The frames move on with the application's clock.
            const before = video.playback.position
            testHelper.advance(0.3)
            verify(video.playback.position !== before, before)

            video.visible = false
            tryCompare(video.playback, "playing", false, 5000)
            const paused = video.playback.position
            testHelper.advance(1)
            compare(video.playback.position, paused)   // hidden, it holds its frame
            video.visible = true
            tryCompare(video.playback, "playing", true, 5000)
            verify(video.playback.position >= paused)
        }

        // The clip drawn fitted into the output: a red cup left of the middle, the
        // black around it, and what is behind the output beside the fitted square.
        function test_framesDrawnInTheirColours() {
            const video = createTemporaryObject(player, top, { source: top.clip })
            const output = video.children[0]
            tryCompare(video, "isReady", true, 10000)
            tryCompare(output, "hasFrame", true, 10000)
            testHelper.advance(1.5)
            const picture = grabImage(output)
            // 96 x 96 fitted into 100 x 80: 80 x 80 from x = 10.
            const at = (x, y) => ({ r: picture.red(10 + x * 80 / 96, y * 80 / 96), g: picture.green(10 + x * 80 / 96, y * 80 / 96),
                                    b: picture.blue(10 + x * 80 / 96, y * 80 / 96) })
            const cup = at(19, 60), background = at(48, 90)
            verify(cup.r > 150 && cup.g < 120 && cup.b < 120, JSON.stringify(cup))
            verify(background.r < 30 && background.g < 30 && background.b < 30, JSON.stringify(background))
            compare([picture.red(4, 40), picture.green(4, 40), picture.blue(4, 40)], [255, 255, 255])
        }

        function test_undecodableFileStaysInvisible() {
            const video = createTemporaryObject(player, top, { source: Qt.resolvedUrl("tst_LoopingVideo.qml") })
            // The player's verdict on the file is when it could have become ready;
            // after it, any spring to full size would have run its course.
            tryCompare(video.playback, "hasFailed", true, 10000)
            testHelper.advance(1.5)
            compare(video.isReady, false)
            compare(video.children[0].opacity, 0)
            compare(video.children[0].scale, 0.75)
        }

        // A bundled clip, read from the application's resources, plays.
        function test_bundledClipPlays() {
            const video = createTemporaryObject(byName, top, { name: "airpods-pro-2" })
            compare(video.hasVideo, true)
            tryVerify(() => video.player !== null, 5000)
            tryCompare(video.player, "isReady", true, 10000)
            tryCompare(video.player.playback, "playing", true, 5000)
            compare(video.player.playback.hasFailed, false)
        }

        // Players let go at any point of their start (before their media is
        // read, while loading, while playing, a source replaced on the way) are
        // all freed, and the ones that stay play on.
        function test_playersLetGoAreFreed() {
            tryVerify(() => LoopingVideoResources.pipelines() === 0, 10000)
            const kept = createTemporaryObject(player, top, { source: top.clip })
            const early = player.createObject(top, { source: top.clip })
            early.destroy()
            const loading = player.createObject(top, { source: top.clip })
            const playing = player.createObject(top, { source: top.clip })
            const replaced = player.createObject(top, { source: Qt.resolvedUrl("tst_LoopingVideo.qml") })
            replaced.source = top.clip
            tryCompare(playing.playback, "playing", true, 10000)
            tryCompare(replaced, "isReady", true, 10000)
            compare(replaced.playback.hasFailed, false)   // the first source's failure is not the second's
            loading.destroy()
            playing.destroy()
            replaced.destroy()
            tryCompare(kept.playback, "playing", true, 10000)
            tryVerify(() => LoopingVideoResources.pipelines() === 1, 10000)
        }
    }
}
