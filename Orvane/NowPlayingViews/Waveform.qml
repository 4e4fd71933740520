import QtQuick
import Orvane

// The row of rounded level bars beside the now-playing artwork. Without artwork
// the bars are filled with `color`; with artwork they show the blurred, treated
// artwork through their shapes. Simulated bars move in phase with every other
// waveform; with `usesLiveSpectrum` while playing they follow the audio.
Item {
    id: root
    property bool isPlaying: false
    property var  isPaused: undefined
    property color color: "white"
    property url  artworkSource
    property real amplitudeWidth: 2
    property real amplitudeHeight: 12
    property int  amplitudeCount: 4
    property real amplitudeSpacing: 2
    property real duration: 0.3
    property real pauseDuration: 0.3
    property var  seed: undefined
    property int  audioSourceRevision: 0
    property bool usesLiveSpectrum: false
    // The bars, for what they report. Inside an instance this name hides an id of the
    // same name in the file that uses it, so it is not a short, common one.
    readonly property alias waveformView: bars

    WaveformView {
        id: bars
        anchors.fill: parent
        isPlaying: root.isPlaying
        isPaused: root.isPaused === true
        hasArtwork: root.artworkSource.toString() !== ""
        artworkHasContents: artwork.hasContents
        // Over artwork the bars draw the artwork's picture themselves: one pass over
        // a still texture, so a moving bar re-renders no mask and no layer.
        color: root.color
        artworkTexture: artwork.texture
        amplitudeWidth: root.amplitudeWidth
        amplitudeHeight: root.amplitudeHeight
        amplitudeCount: root.amplitudeCount
        amplitudeSpacing: root.amplitudeSpacing
        duration: root.duration
        pauseDuration: root.pauseDuration
        seed: root.seed
        audioSourceRevision: root.audioSourceRevision
        usesLiveSpectrum: root.usesLiveSpectrum
    }

    ArtworkCutoutLayer {
        id: artwork
        anchors.fill: parent
        source: root.artworkSource
        usesMask: true
        maskSource: null
        artworkScale: bars.artworkScale
        artworkOffset: bars.artworkOffset
    }
}
