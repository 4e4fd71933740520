import QtQuick
import Orvane

// A cached rendering drawn in place of live content: at `snapshotSize` where
// that is positive, else at the image's own size at `imageScale` pixels per point.
Item {
    id: root
    property var image
    property size snapshotSize: Qt.size(0, 0)
    property real imageScale: 1
    implicitWidth: snapshotSize.width > 0 ? snapshotSize.width : picture.pointSize.width
    implicitHeight: snapshotSize.height > 0 ? snapshotSize.height : picture.pointSize.height

    SnapshotImage {
        id: picture
        image: root.image
        imageScale: root.imageScale
        x: 0; y: 0
        width: root.implicitWidth
        height: root.implicitHeight
    }
}
