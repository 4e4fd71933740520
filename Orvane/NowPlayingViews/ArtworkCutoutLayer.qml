import QtQuick
import QtQuick.Window
import Orvane

// The artwork aspect-filled, colour-saturated, blurred, then a white lighten wash
// and a black dim wash over it; with `usesMask` it shows only through
// `maskSource`, or, without one, only as `texture` for another view to draw.
// The stack is rendered as one layer at the device pixel ratio.
Item {
    id: root
    property url source
    property size artworkScale: Qt.size(1, 1)
    property point artworkOffset: Qt.point(0, 0)
    property bool usesMask: false
    property Item maskSource: null
    property bool animated: true
    readonly property bool hasContents: cutout.hasContents
    readonly property alias model: cutout
    // With `usesMask` and no mask: the treated artwork's picture, for a view that
    // draws its own shapes from it (nothing of the layer shows itself then).
    readonly property Item texture: artTexture
    readonly property real pixelRatio: Math.max(1, Screen.devicePixelRatio)

    ArtworkCutoutModel {
        id: cutout
        animated: root.animated
        source: root.source
        onFadeRequested: fade.restart()
        // The picture that fades out is the one shown before the change: the two
        // images take turns, so it keeps the pixels it has and is not asked for
        // again once the provider has moved on to the new artwork. It is let go
        // once no fade needs it.
        onShownSourceChanged: {
            root.front = 1 - root.front
            root.currentImage.source = shownSource
            if (!fade.running) root.previousImage.source = ""
        }
    }
    property int front: 0
    readonly property Image currentImage: front === 0 ? firstImage : secondImage
    readonly property Image previousImage: front === 0 ? secondImage : firstImage
    // A source the model had before the handler was connected.
    Component.onCompleted: if (String(currentImage.source).length === 0) currentImage.source = cutout.shownSource

    Item {
        id: container
        anchors.fill: parent
        visible: cutout.hasContents
        // Through a mask, the mask's composite is the layer instead.
        layer.enabled: cutout.hasContents && !root.usesMask
        layer.smooth: true
        layer.textureSize: Qt.size(Math.ceil(width * root.pixelRatio), Math.ceil(height * root.pixelRatio))

        Item {
            id: blurred
            anchors.fill: parent
            layer.enabled: true
            layer.smooth: true
            layer.effect: BlurLayer { blur: 6 }

            Item {
                id: artwork
                readonly property rect frame: cutout.artworkFrame(root.width, root.height, root.artworkScale,
                                                                 root.artworkOffset)
                x: frame.x; y: frame.y; width: frame.width; height: frame.height
                layer.enabled: true
                layer.effect: ShaderEffect {
                    property real amount: cutout.saturation
                    fragmentShader: "qrc:/Orvane/NowPlayingViews/shaders/saturate.frag.qsb"
                }

                // The current picture over the one before it, which shows only while it fades out.
                property real fadeIn: 1
                NumberAnimation on fadeIn {
                    id: fade
                    running: false
                    from: 0; to: 1
                    duration: 200   // a new artwork fades in over 0.2 s
                    onFinished: root.previousImage.source = ""
                }
                Image {
                    id: firstImage
                    readonly property bool current: root.front === 0
                    anchors.fill: parent
                    fillMode: Image.PreserveAspectCrop
                    cache: false
                    z: current ? 1 : 0
                    visible: current || fade.running
                    opacity: current ? artwork.fadeIn : 1 - artwork.fadeIn
                }
                Image {
                    id: secondImage
                    readonly property bool current: root.front === 1
                    anchors.fill: parent
                    fillMode: Image.PreserveAspectCrop
                    cache: false
                    z: current ? 1 : 0
                    visible: current || fade.running
                    opacity: current ? artwork.fadeIn : 1 - artwork.fadeIn
                }
                Rectangle { anchors.fill: parent; z: 2; color: "white"; opacity: cutout.lightenOpacity }
                Rectangle { anchors.fill: parent; z: 2; color: "black"; opacity: cutout.dimOpacity }
            }
        }
    }

    // Through a mask: the stack and the mask's shapes are drawn only into the
    // composite, so neither shows on its own while the artwork has contents.
    ShaderEffectSource {
        id: artTexture
        anchors.fill: parent
        visible: false
        sourceItem: root.usesMask ? container : null
        hideSource: true
        textureSize: Qt.size(Math.ceil(width * root.pixelRatio), Math.ceil(height * root.pixelRatio))
    }
    ShaderEffectSource {
        id: maskTexture
        anchors.fill: parent
        visible: false
        sourceItem: root.usesMask ? root.maskSource : null
        hideSource: root.usesMask && cutout.hasContents
    }
    AlphaMaskEffect {
        anchors.fill: parent
        visible: root.usesMask && cutout.hasContents && root.maskSource !== null
        source: artTexture
        mask: maskTexture
    }
}
