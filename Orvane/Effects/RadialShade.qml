import QtQuick

// An elliptical shade in one prebuilt shader: `color` out to `innerStop` of the
// radii from the centre, fading linearly to nothing at `outerStop`. The centre
// is the item's, moved by the offsets.
//   RadialShade { width: 300; height: 90; verticalOffset: -45; horizontalRadius: 162; verticalRadius: 90
//                 color: "black"; innerStop: 0.625 }
ShaderEffect {
    id: root

    property real horizontalOffset: 0
    property real verticalOffset: 0
    property real horizontalRadius: 50
    property real verticalRadius: 50
    property color color: "black"
    property real innerStop: 0
    property real outerStop: 1

    // The shader's inputs.
    readonly property size itemSize: Qt.size(width, height)
    readonly property point centre: Qt.point(width / 2 + horizontalOffset, height / 2 + verticalOffset)
    readonly property size radii: Qt.size(horizontalRadius, verticalRadius)

    fragmentShader: "qrc:/Orvane/Effects/shaders/radialshade.frag.qsb"
}
