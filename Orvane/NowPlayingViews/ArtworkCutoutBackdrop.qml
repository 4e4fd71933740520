import QtQuick
import Orvane

// The artwork blurred, colour-boosted and pulled toward middle brightness, at
// the item's width × height.
Item {
    id: root
    property url source
    readonly property bool hasContents: layer_.hasContents
    implicitWidth: Math.max(0, width)
    implicitHeight: Math.max(0, height)

    ArtworkCutoutLayer {
        id: layer_
        anchors.fill: parent
        source: root.source
    }
}
