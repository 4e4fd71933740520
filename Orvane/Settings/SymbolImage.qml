import QtQuick
import QtQuick.Window

// A system symbol drawn in one colour, `pointSize` points square.
//   SymbolImage { name: "speaker.wave.2.fill"; pointSize: 13.5; color: "white" }
Image {
    id: symbol

    property string name
    property real pointSize: 16
    property string weight: "regular"
    property color color: "white"

    readonly property int pixelScale: Math.max(1, Math.min(4, Math.ceil(Screen.devicePixelRatio)))

    width: pointSize
    height: pointSize
    fillMode: Image.PreserveAspectFit
    smooth: true
    visible: name.length > 0
    source: name.length === 0 ? ""
        : "image://symbol/" + encodeURIComponent(name)
          + "?size=" + pointSize + "&weight=" + encodeURIComponent(weight)
          + "&scale=" + pixelScale + "&color=" + encodeURIComponent(symbol.color.toString())
}
