import QtQuick
import QtQuick.Window
import Orvane

// One frame of the artwork flip: the picture with the flash (brightness and
// sheen), the blur, the rounded clip and the horizontal squeeze, each switched
// on only while it has an effect. The picture is fitted into the frame whole, so
// a wide one stands as a band across the middle with its corners rounded there.
Item {
    id: root
    property var frame: ({})
    property real progress: 1
    property real effectProgress: 1
    property bool incoming: true
    readonly property real cornerRadius: frame.cornerRadius !== undefined ? frame.cornerRadius : 0
    readonly property real brightness: incoming ? (1 - effectProgress) * 0.225 : 0
    readonly property real sheen: incoming ? (1 - effectProgress) * 0.025 : 0
    readonly property real blurRadius: incoming ? (1 - effectProgress) * 4.5 : effectProgress * 2.5
    readonly property real horizontalScale: incoming ? progress * 0.9175 + 0.0825 : 1 - progress * 0.9175

    // The picture's own proportions, until it has loaded those of the frame.
    readonly property real pictureAspect: picture.implicitWidth > 0 && picture.implicitHeight > 0
        ? picture.implicitWidth / picture.implicitHeight : (height > 0 ? width / height : 1)
    readonly property bool fitsWidth: height <= 0 || pictureAspect >= width / height

    transform: Scale { origin.x: root.width / 2; xScale: root.horizontalScale }

    Item {
        id: clipped
        objectName: "fittedPicture"
        anchors.centerIn: parent
        width: root.fitsWidth ? root.width : root.height * root.pictureAspect
        height: root.fitsWidth ? root.width / root.pictureAspect : root.height
        layer.enabled: root.cornerRadius > 0
        layer.effect: AlphaMaskEffect {
            maskSource: Rectangle { width: clipped.width; height: clipped.height; radius: root.cornerRadius }
        }
        Item {
            anchors.fill: parent
            layer.enabled: root.blurRadius > 0.15
            layer.smooth: true
            layer.effect: BlurLayer { blur: root.blurRadius }
            Item {
                anchors.fill: parent
                layer.enabled: root.brightness > 0 || root.sheen > 0
                layer.effect: ShaderEffect {
                    property real brightness: root.brightness
                    property real sheen: root.sheen
                    fragmentShader: "qrc:/Orvane/NowPlayingViews/shaders/flipglow.frag.qsb"
                }
                Image {
                    id: picture
                    objectName: "artworkImage"
                    anchors.fill: parent
                    source: root.frame.source !== undefined ? root.frame.source : ""
                    asynchronous: false
                    // Scaled by the provider to fit the device pixels the frame covers on
                    // the screen it shows on (in steps of 16, so a size that animates
                    // asks again only now and then); smooth scaling takes what is left.
                    readonly property real pixelRatio: Math.max(1, Screen.devicePixelRatio)
                    function devicePixels(points) { return Math.max(16, Math.ceil(points * pixelRatio / 16) * 16) }
                    sourceSize: Qt.size(devicePixels(root.width), devicePixels(root.height))
                    smooth: true
                }
            }
        }
    }
}
