import QtQuick
import Orvane

// A window onto the now-playing artwork: the artwork as the cut-out treats it
// (aspect-filled into the bounds grown by a point, washed, colour-boosted and
// blurred) seen only through the alpha of `maskSource`, an image the size of this
// item. One prebuilt shader draws it straight from the artwork's and the mask's
// own textures, so no layer is rendered for it, at rest or in a motion. A new
// artwork fades in over 0.2 s, as in the cut-out.
//   ArtworkWindow { anchors.fill: symbol; source: artworkUrl; maskSource: symbol }
Item {
    id: root
    property url source
    // A texture provider (an Image), usually hidden: only its alpha is read.
    property Item maskSource: null
    readonly property bool hasContents: cutout.hasContents

    // The blur: a step between taps, in points (the Gaussian spans about 1.6 steps).
    readonly property real blurStep: 2.5

    ArtworkCutoutModel {
        id: cutout
        source: root.source
        onFadeRequested: fadeIn.restart()
        // The picture that fades out is the one shown before the change: the two
        // images take turns, so it keeps the pixels it has and is not asked for
        // again once the provider has moved on to the new artwork. It is let go
        // once no fade needs it.
        onShownSourceChanged: {
            root.front = 1 - root.front
            root.currentImage.sourceSize = root.blurredSize()
            root.currentImage.source = shownSource
            if (!fadeIn.running) root.previousImage.source = ""
        }
    }
    // The artwork is asked for at the size its blur reads it, about one and a half
    // pixels to a blur step, so the taps gather the whole picture from its own
    // pixels (no mipmaps: the software renderer builds their program anew in each
    // process). In steps of 8 pixels, so a size that animates asks again only now
    // and then; each image keeps the size it was asked at, since the one fading out
    // can no longer be asked for.
    function blurredSize() {
        const a = cutout.aspect > 0 ? cutout.aspect : 1
        const fw = width + 2, fh = height + 2
        const perPoint = Math.SQRT2 / blurStep
        const pixels = v => Math.max(8, Math.ceil(v * perPoint / 8) * 8)
        return Qt.size(pixels(Math.max(fw, fh * a)), pixels(Math.max(fh, fw / a)))
    }
    function askAgainIfResized() {
        const wanted = blurredSize()
        if (String(currentImage.source).length > 0
                && (currentImage.sourceSize.width !== wanted.width || currentImage.sourceSize.height !== wanted.height))
            currentImage.sourceSize = wanted
    }
    onWidthChanged: askAgainIfResized()
    onHeightChanged: askAgainIfResized()
    property int front: 0
    readonly property Image currentImage: front === 0 ? firstImage : secondImage
    readonly property Image previousImage: front === 0 ? secondImage : firstImage
    Image {
        id: firstImage
        visible: false
        cache: false
    }
    Image {
        id: secondImage
        visible: false
        cache: false
    }
    // A source the model had before the handler was connected.
    Component.onCompleted: {
        if (String(currentImage.source).length === 0) {
            currentImage.sourceSize = blurredSize()
            currentImage.source = cutout.shownSource
        }
    }

    // Item coordinates (0...1) to an artwork's, aspect-filling the bounds grown by a point.
    function placement(image, w, h) {
        const iw = image.implicitWidth, ih = image.implicitHeight
        if (!(iw > 0 && ih > 0) || !(w > 0 && h > 0))
            return { map: Qt.vector4d(1, 1, 0, 0), step: Qt.vector2d(0, 0) }
        const fw = w + 2, fh = h + 2
        const s = Math.max(fw / iw, fh / ih)
        const dw = iw * s, dh = ih * s
        const ox = -1 + (fw - dw) / 2, oy = -1 + (fh - dh) / 2
        return { map: Qt.vector4d(w / dw, h / dh, -ox / dw, -oy / dh),
                 step: Qt.vector2d(blurStep / dw, blurStep / dh) }
    }

    ShaderEffect {
        id: effect
        anchors.fill: parent
        visible: cutout.hasContents && root.maskSource !== null
        readonly property var currentPlacement: root.placement(root.currentImage, width, height)
        readonly property bool hasPreviousImage: root.previousImage.status === Image.Ready
        readonly property var previousPlacement: root.placement(hasPreviousImage ? root.previousImage : root.currentImage,
                                                                width, height)

        property var current: root.currentImage
        property var previous: hasPreviousImage ? root.previousImage : root.currentImage
        property var mask: root.maskSource
        property vector4d currentMap: currentPlacement.map
        property vector4d previousMap: previousPlacement.map
        property vector2d currentStep: currentPlacement.step
        property vector2d previousStep: previousPlacement.step
        property real fade: 1
        property real hasPrevious: hasPreviousImage ? 1 : 0
        property real saturation: cutout.saturation
        property real lighten: cutout.lightenOpacity
        property real dim: cutout.dimOpacity
        fragmentShader: "qrc:/Orvane/NowPlayingViews/shaders/artworkwindow.frag.qsb"

        NumberAnimation on fade {
            id: fadeIn
            running: false
            from: 0; to: 1
            duration: 200
            onFinished: root.previousImage.source = ""
        }
    }
}
