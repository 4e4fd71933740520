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

        function test_undecodableFileStaysInvisible() {
            const video = createTemporaryObject(player, top, { source: Qt.resolvedUrl("tst_LoopingVideo.qml") })
            wait(300)
            compare(video.isReady, false)
            compare(video.children[0].opacity, 0)
        }
    }
}
