import QtQuick
import Orvane

// The hover effects of the now-playing activity's trailing picture (the meter or
// the Focus symbol): opacity, scale about the centre and blur outside,
// brightness and saturation inside (one prebuilt shader, off at rest).
Item {
    id: effects

    default property alias content: tone.data
    property real hoverOpacity: 1
    property real hoverScale: 1
    property real hoverBlur: 0
    property real brightness: 0
    property real saturation: 1

    opacity: hoverOpacity
    layer.enabled: hoverBlur > 0.05 && opacity > 0
    layer.smooth: true
    layer.effect: BlurLayer { blur: effects.hoverBlur }
    transform: Scale {
        origin.x: effects.width / 2
        origin.y: effects.height / 2
        xScale: effects.hoverScale
        yScale: effects.hoverScale
    }

    Item {
        id: tone
        objectName: "hoverTone"
        anchors.fill: parent
        layer.enabled: effects.brightness > 0.001 || Math.abs(effects.saturation - 1) > 0.001
        layer.effect: ShaderEffect {
            property real brightness: effects.brightness
            property real saturation: effects.saturation
            fragmentShader: "qrc:/Orvane/NotchViews/shaders/hovertone.frag.qsb"
        }
    }
}
