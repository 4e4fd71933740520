import QtQuick
import QtTest
import Orvane

// The looping video: refused and missing names, readiness, hiding and resuming.
Item {
    id: top
    width: 300
    height: 200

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
            if (testHelper.clipUrl.length === 0) skip("no test clip was made")
            const video = createTemporaryObject(player, top, { source: testHelper.clipUrl })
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

            video.visible = false
            tryCompare(video.playback, "playing", false, 5000)
            const paused = video.playback.position
            video.visible = true
            tryCompare(video.playback, "playing", true, 5000)
            verify(video.playback.position >= paused)
        }

        // The test clip's colour bars, drawn fitted into the output: grey, then
        // yellow, then cyan from the left (a frame read with its colours mixed
        // up swaps or greys them).
        function test_framesDrawnInTheirColours() {
            if (testHelper.clipUrl.length === 0) skip("no test clip was made")
            const video = createTemporaryObject(player, top, { source: testHelper.clipUrl })
            const output = video.children[0]
            tryCompare(video, "isReady", true, 10000)
            tryCompare(output, "hasFrame", true, 10000)
            testHelper.advance(1.5)
            const picture = grabImage(output)
            const bar = (i) => ({ r: picture.red(i * 100 / 7 + 7, 20), g: picture.green(i * 100 / 7 + 7, 20),
                                  b: picture.blue(i * 100 / 7 + 7, 20) })
            const grey = bar(0), yellow = bar(1), cyan = bar(2)
            verify(Math.abs(grey.r - grey.b) < 40 && grey.g > 120, JSON.stringify(grey))
            verify(yellow.r > 120 && yellow.g > 120 && yellow.b < 80, JSON.stringify(yellow))
            verify(cyan.r < 80 && cyan.g > 120 && cyan.b > 120, JSON.stringify(cyan))
            // The 64 x 48 clip fitted into 100 x 80 leaves the top rows to what is behind it.
            compare([picture.red(50, 0), picture.green(50, 0), picture.blue(50, 0)], [255, 255, 255])
            verify(picture.red(50, 4) < 80 && picture.green(50, 4) > 120, "the green bar is drawn from the fourth row")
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
            if (testHelper.clipUrl.length === 0) skip("no test clip was made")
            tryVerify(() => LoopingVideoResources.pipelines() === 0, 10000)
            const kept = createTemporaryObject(player, top, { source: testHelper.clipUrl })
            const early = player.createObject(top, { source: testHelper.clipUrl })
            early.destroy()
            const loading = player.createObject(top, { source: testHelper.clipUrl })
            const playing = player.createObject(top, { source: testHelper.clipUrl })
            const replaced = player.createObject(top, { source: Qt.resolvedUrl("tst_LoopingVideo.qml") })
            replaced.source = testHelper.clipUrl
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
