import QtQuick
import Orvane

// The desktop's wallpaper behind a preview: enlarged by `pictureScale` (at least 1,
// and more with a blur, so the blurred edge stays outside the frame), blurred by
// `blurRadius` (at least 0) without a soft edge, a little desaturated, moved by
// `offset`, clipped to the item and drawn at 0.9 opacity. `pictureWidth` and
// `pictureHeight` of the picture default to the item's; one given alone keeps the
// picture's proportions. `wallpaperImage` replaces the desktop's picture, which is
// read again whenever the desktop shows another. Nothing is drawn without a picture.
//   PreviewWallpaperBackground { blurRadius: 6; pictureScale: 1.06; pictureWidth: 427; offset: Qt.size(0, 24) }
Item {
    id: root
    property real blurRadius: 0
    property real pictureScale: 1
    property var pictureWidth
    property var pictureHeight
    property size offset: Qt.size(0, 0)
    property var wallpaperImage

    readonly property real storedBlur: ControlRules.wallpaperBlur(isNaN(blurRadius) ? 0 : blurRadius)
    readonly property real storedScale: Math.max(1, isNaN(pictureScale) ? 1 : pictureScale)
    readonly property bool hasPicture: picture.hasPicture
    // The picture's frame before the enlargement.
    readonly property bool givesWidth: typeof pictureWidth === "number"
    readonly property bool givesHeight: typeof pictureHeight === "number"
    readonly property real frameWidth: givesWidth ? pictureWidth
        : givesHeight && picture.aspect > 0 ? pictureHeight / picture.aspect : width
    readonly property real frameHeight: givesHeight ? pictureHeight
        : givesWidth && picture.aspect > 0 ? pictureWidth * picture.aspect : height
    readonly property real effectiveScale: ControlRules.wallpaperScale(storedScale, storedBlur, frameWidth, frameHeight)

    clip: true
    opacity: 0.9

    PreviewWallpaperImage {
        id: picture
        objectName: "wallpaperPicture"
        anchors.centerIn: parent
        anchors.horizontalCenterOffset: root.offset.width
        anchors.verticalCenterOffset: root.offset.height
        width: root.frameWidth
        height: root.frameHeight
        scale: root.effectiveScale
        visible: false
    }
    Binding {
        target: picture
        property: "image"
        value: root.wallpaperImage
        when: root.wallpaperImage !== undefined && root.wallpaperImage !== null
    }
    // The picture as a texture of its own: a painted item is no texture source
    // itself.
    ShaderEffectSource {
        id: pictureTexture
        anchors.fill: picture
        sourceItem: picture
        hideSource: true
        visible: false
    }
    BlurLayer {
        id: blurred
        anchors.fill: picture
        source: pictureTexture
        // A reach of twice the stored blur (at most 64) in the picture's own points,
        // which the enlargement then scales; the reach is about 3.3 deviations.
        blur: 2 * (Math.min(64, root.storedBlur * 2 / root.effectiveScale) + 1) / 3.3
        visible: false
        // The blur fades toward its edges, over nothing beyond them: made opaque
        // again, the edge shows no soft rim.
        layer.enabled: root.storedBlur > 0
        layer.effect: ColorAdjustEffect { opaque: 1 }
    }
    ShaderEffectSource {
        id: blurredTexture
        anchors.fill: picture
        sourceItem: root.storedBlur > 0 ? blurred : null
        visible: false
    }
    // Desaturated a little, enlarged about the centre.
    ShapeMaskEffect {
        objectName: "wallpaperLayer"
        anchors.fill: picture
        scale: picture.scale
        visible: picture.hasPicture
        clips: false
        saturation: 0.95
        source: root.storedBlur > 0 ? blurredTexture : pictureTexture
    }
}
