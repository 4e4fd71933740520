import QtQuick
import Orvane

// A device's small screen on the Bluetooth page: a black rounded face with
// the device's looping clip, the device's still picture standing under the
// clip until it plays (and in its place when the clip is missing).
Item {
    id: screen
    property string clip
    width: 50
    height: 45.5

    Image {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -0.5
        width: 32
        height: 32
        sourceSize: Qt.size(64, 64)
        fillMode: Image.PreserveAspectFit
        source: "qrc:/Orvane/Resources/images/devices/" + screen.clip + ".svg"
    }
    LoopingVideo {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -0.5
        width: 32
        height: 32
        name: screen.clip
    }
}
