import QtQuick
import Orvane

// The application's own icon: a dark rounded tile with the notch's pill across
// its top edge, `size` points square.
Item {
    id: icon
    property real size: 160
    width: size
    height: size
    Rectangle {
        anchors.fill: parent
        anchors.margins: icon.size * 0.1
        radius: width * 0.225
        gradient: Gradient {
            GradientStop { position: 0; color: ColorPalette.color("OrvaneVioletColor") }
            GradientStop { position: 1; color: ColorPalette.color("OrvanePinkColor") }
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height * 0.12
            width: parent.width * 0.56
            height: parent.height * 0.16
            radius: height / 2
            color: "black"
        }
    }
}
