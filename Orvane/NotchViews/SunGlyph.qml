import QtQuick
import Orvane

// A white disc with eight rays that grow outwards with the brightness; their
// inner ends stay 4.25 pt from the centre.
Item {
    id: sun

    property real brightness: 0

    width: 20
    height: 20

    Rectangle {
        objectName: "sunDisc"
        width: 6.5
        height: 6.5
        radius: width / 2
        anchors.centerIn: parent
        color: "white"
    }

    Repeater {
        model: 8
        delegate: Item {
            id: ray
            required property int index
            objectName: "sunRay" + index
            anchors.fill: parent
            rotation: index * 45

            Rectangle {
                width: 1.5
                height: 2.5
                radius: width / 2
                color: "white"
                x: (sun.width - width) / 2
                y: (sun.height - height) / 2 - 5.5
                transform: Scale { origin.y: 2.5; yScale: HudMetrics.sunRayScaleY(sun.brightness) }
            }
        }
    }
}
