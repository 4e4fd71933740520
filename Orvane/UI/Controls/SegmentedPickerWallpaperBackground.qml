import QtQuick
import Orvane

// A segment background of a picture, enlarged, desaturated and blurred, clipped
// to the offered frame. The enlargement grows the picture by at least the blur
// radius on every side, so the opaque blur has no soft edge inside the frame.
//   SegmentedPickerWallpaperBackground { source: wallpaperUrl; blurRadius: 6; scale: 1.06; opacity: 0.9; saturation: 0.95 }
Item {
    id: root
    property url source                 // empty: a transparent view
    property real blurRadius: 0
    property real pictureScale: 1
    property point offset: Qt.point(0, 0)
    property real saturation: 1

    readonly property real storedBlur: ControlRules.wallpaperBlur(isNaN(blurRadius) ? 0 : blurRadius)
    readonly property real effectiveScale: ControlRules.wallpaperScale(pictureScale, storedBlur, width, height)

    clip: true

    Item {
        id: layer
        anchors.fill: parent
        visible: root.source.toString().length > 0
        Image {
            id: picture
            objectName: "picture"
            anchors.centerIn: parent
            width: root.width
            height: root.height
            source: root.source
            fillMode: Image.PreserveAspectCrop
            visible: false
        }
        // The cropped picture as a texture for the blur.
        ShaderEffectSource {
            id: pictureTexture
            anchors.fill: picture
            sourceItem: picture
            visible: false
        }
        BlurLayer {
            anchors.fill: picture
            source: pictureTexture
            // A reach of twice the stored blur (at most 64), about 3.3 deviations.
            blur: root.storedBlur > 0 ? 2 * (Math.min(64, root.storedBlur * 2) + 1) / 3.3 : 0
            // Enlarged about the centre, then shifted.
            scale: root.effectiveScale
            transform: Translate { x: root.offset.x; y: root.offset.y }
            // Desaturated, and opaque again where the blur faded toward the edges.
            layer.enabled: true
            layer.effect: ColorAdjustEffect { saturation: root.saturation - 1; opaque: 1 }
        }
    }
}
