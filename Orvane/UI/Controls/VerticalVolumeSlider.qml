import QtQuick
import Orvane

// The compact volume control: a quiet icon (stepping down), a capsule track and
// a loud icon (stepping up). Dragging the track moves the fill by the pointer's
// travel (it does not jump to the pointer); a tap sets the tapped point. The
// owner keeps the value: it stores each `edited` value, learns live values
// through `valueReported` (at most every 0.075 s while dragging) and the start
// and end of editing through `editingChanged`.
//   VerticalVolumeSlider { value: volume.level; thickness: 6
//                          onEdited: v => volume.level = v; onEditingChanged: e => ... }
Item {
    id: root

    property real value: 0
    property real lower: 0
    property real upper: 1
    property real thickness: 6
    readonly property alias model: model
    readonly property alias track: track

    signal edited(real value)
    signal valueReported(real value)
    signal editingChanged(bool editing)

    implicitWidth: 200
    implicitHeight: 3 * thickness

    VolumeSliderModel {
        id: model
        value: root.value
        lower: root.lower
        upper: root.upper
        trackWidth: track.width
        onWrite: v => root.edited(v)
        onReported: v => root.valueReported(v)
        onEditingChanged: editing => root.editingChanged(editing)
        onFillChanged: fillAnimation.animateTo(model.fillProgress, model.fillMotion)
    }
    // Leaving the screen commits a drag in progress.
    onVisibleChanged: if (!visible) model.disappear()
    Component.onDestruction: model.disappear()

    // The drawn fill: moved by the model's own motion at each change.
    property real shownFill: 0
    ModelAnimation on shownFill { id: fillAnimation }
    Component.onCompleted: fillAnimation.snapTo(model.fillProgress)

    // The appearance it draws in; a host with a scheme of its own sets it.
    property bool isDark: ColorPalette.dark
    readonly property color gray: ColorPalette.colorFor("SystemGray", isDark)
    readonly property color accent: ColorPalette.colorFor("OrvanePrimaryColor", isDark)
    readonly property color restIconColor: Qt.rgba(gray.r, gray.g, gray.b, 0.6)

    // An end icon: tinted while pressed or while the track is dragged, a tap steps.
    component EndIcon: Item {
        id: icon
        property bool up: false
        property bool dragging: false
        property color accent
        property color rest
        readonly property bool pressed: area.pressed
        signal tapped()
        property color tint: rest
        ModelAnimation on tint { to: icon.pressed || icon.dragging ? icon.accent : icon.rest; animation: Motion.spring(0.2, 1.0) }
        default property alias content: holder.data
        implicitWidth: holder.width + 8
        Item {
            id: holder
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: childrenRect.height
        }
        MouseArea {
            id: area
            anchors.fill: parent
            onClicked: icon.tapped()
        }
    }

    Row {
        id: row
        spacing: 5
        height: parent.height

        EndIcon {
            id: quiet
            objectName: "quietIcon"
            up: false
            height: 3 * root.thickness
            dragging: model.isActive
            accent: root.accent
            rest: root.restIconColor
            onTapped: model.step(up)
            Item {
                width: 16
                height: 16
                // The speaker, with a band a little wider than the slash taken
                // out of it while the slash shows; whatever lies beneath shows
                // through the band.
                Item {
                    objectName: "speaker"
                    anchors.fill: parent
                    layer.enabled: slash.reveal > 0.001
                    layer.effect: AlphaMaskEffect { maskSource: cutOut; invert: 1 }
                    SymbolImage {
                        anchors.centerIn: parent
                        name: "speaker.fill"
                        pointSize: 12.5
                        weight: "semibold"
                        color: quiet.tint
                    }
                }
                Item {
                    id: cutOut
                    anchors.fill: parent
                    visible: false
                    Rectangle {
                        x: 1
                        y: 8 - 1.65
                        width: 18
                        height: 3.3
                        radius: 1.65
                        color: "black"
                        opacity: slash.reveal
                        transform: [Scale { xScale: slash.reveal }, Rotation { angle: 45; origin.x: 9; origin.y: 1.65 }]
                    }
                }
                // The slash grows across the speaker when the shown value is exactly 0.
                Item {
                    id: slash
                    objectName: "slash"
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    property real reveal: model.showsSlash ? 1 : 0
                    ModelAnimation on reveal { to: model.showsSlash ? 1 : 0; animation: Motion.springDuration(0.35, 0.3) }
                    opacity: reveal
                    Rectangle {
                        x: 2
                        y: 8 - 0.65
                        width: 16
                        height: 1.3
                        radius: 0.65
                        color: quiet.tint
                        transform: [Scale { xScale: slash.reveal }, Rotation { angle: 45; origin.x: 8; origin.y: 0.65 }]
                    }
                }
            }
        }

        Item {
            id: track
            objectName: "track"
            width: Math.max(0, root.width - quiet.width - loud.width - 2 * row.spacing)
            height: 3 * root.thickness

            property real shownThickness: model.isActive ? 1.5 * root.thickness : root.thickness
            ModelAnimation on shownThickness { to: model.isActive ? 1.5 * root.thickness : root.thickness; animation: Motion.spring(0.45, 1.0) }
            property color fillColor: model.isActive ? root.accent : Qt.rgba(root.gray.r, root.gray.g, root.gray.b, 0.8)
            ModelAnimation on fillColor {
                to: model.isActive ? root.accent : Qt.rgba(root.gray.r, root.gray.g, root.gray.b, 0.8)
                animation: Motion.spring(0.45, 1.0)
            }

            Item {
                id: capsule
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: track.shownThickness
                Rectangle {
                    objectName: "rail"
                    anchors.fill: parent
                    radius: height / 2
                    color: Qt.rgba(root.gray.r, root.gray.g, root.gray.b, 0.25)
                }
                AnimatableProgress {
                    id: fillShape
                    visible: false
                    width: parent.width
                    height: parent.height
                    progress: root.shownFill
                }
                Item {
                    objectName: "fill"
                    width: fillShape.drawnWidth
                    height: parent.height
                    clip: true
                    Rectangle {
                        width: capsule.width
                        height: capsule.height
                        radius: height / 2
                        color: track.fillColor
                    }
                }
            }

            MouseArea {
                id: trackArea
                anchors.fill: parent
                property real startX: 0
                property bool dragging: false
                onPressed: mouse => { startX = mouse.x; dragging = false }
                onPositionChanged: mouse => {
                    if (!dragging && Math.abs(mouse.x - startX) >= 2) {
                        dragging = true
                        model.beginDrag()
                    }
                    if (dragging) model.changeDrag(mouse.x - startX)
                }
                onReleased: mouse => {
                    if (dragging) model.endDrag()
                    else model.tapTrack(mouse.x)
                    dragging = false
                }
                // Hiding the control cancels its press first: that is its removal,
                // which commits and reports the pending drag.
                onCanceled: {
                    if (dragging) {
                        if (root.visible) model.endDrag()
                        else model.disappear()
                    }
                    dragging = false
                }
            }
        }

        EndIcon {
            id: loud
            objectName: "loudIcon"
            up: true
            height: 3 * root.thickness
            dragging: model.isActive
            accent: root.accent
            rest: root.restIconColor
            onTapped: model.step(up)
            SymbolImage {
                name: "speaker.2.fill"
                pointSize: 12.5
                weight: "semibold"
                color: loud.tint
            }
        }
    }
}
