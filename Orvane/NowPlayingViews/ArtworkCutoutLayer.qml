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
        // The picture that fades out is the one shown before the change.
        property url previous
        onShownSourceChanged: { previousImage.source = previous; previous = shownSource }
    }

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
            layer.mipmap: true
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

                Image {
                    id: previousImage
                    anchors.fill: parent
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: false
                    cache: false
                    visible: fade.running
                    opacity: 1 - currentImage.opacity
                }
                Image {
                    id: currentImage
                    anchors.fill: parent
                    fillMode: Image.PreserveAspectCrop
                    source: cutout.shownSource
                    cache: false
                    NumberAnimation on opacity {
                        id: fade
                        running: false
                        from: 0; to: 1
                        duration: 200   // a new artwork fades in over 0.2 s
                    }
                }
                Rectangle { anchors.fill: parent; color: "white"; opacity: cutout.lightenOpacity }
                Rectangle { anchors.fill: parent; color: "black"; opacity: cutout.dimOpacity }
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
