import QtQuick
import Orvane

// The artwork blurred and dimmed, filling the item.
//   ArtworkCutoutBackdrop { source: "image://artwork/<digest>/thumbnail"; width: 20; height: 20 }
Item {
    id: root

    property url source

    clip: true

    Image {
        anchors.fill: parent
        source: root.source
        fillMode: Image.PreserveAspectCrop
        smooth: true
        visible: status === Image.Ready
        layer.enabled: visible
        layer.effect: BlurLayer { blur: Math.max(1, Math.min(root.width, root.height) / 8) }
    }
    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.2
    }
}
