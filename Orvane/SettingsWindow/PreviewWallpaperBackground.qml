import QtQuick
import Qt5Compat.GraphicalEffects
import Orvane

// The desktop's wallpaper behind a preview: enlarged by `scale` (at least 1),
// blurred by `blurRadius` (at least 0), moved by `offset`, clipped to the item.
// `width` and `height` of the picture default to the item's; `wallpaperImage`
// replaces the desktop's picture. Nothing is drawn without a picture.
//   PreviewWallpaperBackground { blurRadius: 6; scale: 1.06; pictureWidth: 427; offset: Qt.size(0, 24) }
Item {
    id: root
    property real blurRadius: 0
    property real pictureScale: 1
    property var pictureWidth
    property var pictureHeight
    property size offset: Qt.size(0, 0)
    property var wallpaperImage

    readonly property real storedBlur: Math.max(0, isNaN(blurRadius) ? 0 : blurRadius)
    readonly property real storedScale: Math.max(1, isNaN(pictureScale) ? 1 : pictureScale)
    readonly property bool hasPicture: picture.hasPicture

    clip: true

    PreviewWallpaperImage {
        id: picture
        objectName: "wallpaperPicture"
        anchors.centerIn: parent
        anchors.horizontalCenterOffset: root.offset.width
        anchors.verticalCenterOffset: root.offset.height
        width: typeof root.pictureWidth === "number" ? root.pictureWidth : root.width
        // A given width alone keeps the picture's proportions.
        height: typeof root.pictureHeight === "number" ? root.pictureHeight
              : typeof root.pictureWidth === "number" && aspect > 0 ? root.pictureWidth * aspect : root.height
        scale: root.storedScale
        visible: root.storedBlur === 0
    }
    Binding {
        target: picture
        property: "image"
        value: root.wallpaperImage
        when: root.wallpaperImage !== undefined && root.wallpaperImage !== null
    }
    FastBlur {
        width: picture.width
        height: picture.height
        x: picture.x
        y: picture.y
        scale: picture.scale
        source: picture
        radius: Math.min(64, root.storedBlur * 2)
        visible: root.storedBlur > 0 && picture.hasPicture
    }
}
