import QtQuick

// A band of light sweeping across `source` (a text, typically), drawn through the
// source's shape: the source is hidden and shown only through the sheen. Outside
// the band the source reads in `edgeColor`; in its middle in `bandColor`. The band
// is `bandSize` of the source's width and crosses it linearly in `duration` seconds
// after a pause of `delay`, from fully before the source to fully past it, then
// starts over; it rests before the source while not `active`.
//   Text { id: label; visible: false }
//   MovingSheen { anchors.fill: label; source: label; edgeColor: Qt.rgba(1, 1, 1, 0.9) }
Item {
    id: sheen

    property Item source
    property bool active: true
    property color edgeColor: "white"
    property color bandColor: "white"
    property real bandSize: 0.5
    property real duration: 1.5
    property real delay: 0.25
    // Time into the current round of pause and sweep, and where the sweep is, from
    // 0 (the band wholly before the source) to 1 (wholly past it).
    property real cycleTime: 0
    readonly property real phase: duration > 0 ? Math.max(0, Math.min(1, (cycleTime - delay) / duration)) : 0

    // The band in one prebuilt shader: a gradient built at run time would have its
    // shader compiled then, and the compiler keeps its tables for the process.
    ShaderEffect {
        objectName: "sheenGradient"
        anchors.fill: parent
        readonly property var source: sourceTexture
        readonly property real band: sheen.bandSize
        readonly property real bandStart: sheen.phase * (1 + band) - band
        readonly property real bandEnd: bandStart + band
        readonly property color edgeColor: sheen.edgeColor
        readonly property color bandColor: sheen.bandColor
        fragmentShader: "qrc:/Orvane/Effects/shaders/sheen.frag.qsb"

        ShaderEffectSource {
            id: sourceTexture
            visible: false
            sourceItem: sheen.source
        }
    }

    // One linear clock over the whole round, so the rounds keep their length exactly.
    NumberAnimation {
        target: sheen
        property: "cycleTime"
        running: sheen.active && sheen.visible
        loops: Animation.Infinite
        from: 0
        to: sheen.delay + sheen.duration
        duration: (sheen.delay + sheen.duration) * 1000
        onRunningChanged: if (!running) sheen.cycleTime = 0
    }
}
