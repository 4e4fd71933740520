import QtQuick
import Orvane

// The playback progress row: elapsed time, the track and the total or remaining
// time (a button that flips which). Tapping the track seeks; dragging anywhere on
// the row scrubs, relative to where the finger started. Edits reach the host
// through `valueEdited` and `editingChanged`.
Item {
    id: root
    property real value: 0
    property int songChangeToken: 0
    property real lower: 0
    property real upper: 0
    property var fillColors: []
    property bool disableGradient: false
    property real trackHeight: 5
    // The labels and the fill while dragging.
    property color accentColor: ColorPalette.colorFor("OrvanePrimaryColor", ColorPalette.dark)
    signal valueEdited(real value)
    signal editingChanged(bool editing)
    readonly property alias model: slider
    readonly property color labelColor: slider.isDragging ? root.accentColor
                                                         : Qt.rgba(0.5, 0.5, 0.5, 0.8)
    implicitHeight: Math.max(trackSlot.height, elapsed.implicitHeight)

    MediaProgressSliderModel {
        id: slider
        value: root.value
        lower: root.lower
        upper: root.upper
        songChangeToken: root.songChangeToken
        fillColors: root.fillColors
        disableGradient: root.disableGradient
        accentColor: root.accentColor
        measuredTrackWidth: trackSlot.width
        onValueWritten: (v) => root.valueEdited(v)
        onEditingChanged: (editing) => root.editingChanged(editing)
    }
    // Leaving the screen ends a drag where it is: the expanded notch keeps its
    // player, hidden, once it closes.
    Component.onDestruction: slider.commitPendingDrag()
    onVisibleChanged: if (!visible) slider.commitPendingDrag()

    Row {
        anchors.fill: parent
        spacing: 9

        Text {
            id: elapsed
            objectName: "elapsedLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: slider.elapsedLabelText
            textFormat: Text.PlainText
            font.pixelSize: 10
            font.weight: Font.Medium
            font.letterSpacing: isFinite(slider.progressDuration) ? 0 : 1.25
            ModelAnimation on color { to: root.labelColor; animation: Motion.spring(0.2, 1) }
        }

        Item {
            id: trackSlot
            objectName: "trackSlot"
            width: Math.max(1, parent.width - elapsed.width - trailing.width - 2 * parent.spacing)
            height: root.trackHeight * 3
            anchors.verticalCenter: parent.verticalCenter

            MediaProgressLayerTrack {
                id: track
                objectName: "track"
                width: parent.width
                anchors.verticalCenter: parent.verticalCenter
                ModelAnimation on height {
                    to: slider.isDragging ? root.trackHeight * 1.5 : root.trackHeight
                    animation: Motion.spring(0.45, 1)
                }
                primaryColor: slider.primaryFillColor
                secondaryColor: slider.secondaryFillColor
                // Every update of the row hands the track all it needs at once.
                function follow() {
                    apply(slider.displayedProgress, slider.progressAnimationDuration, slider.progressAnimation)
                }
                Connections {
                    target: slider
                    function onStateChanged() { track.follow() }
                }
                Component.onCompleted: follow()
            }
            TapHandler {
                onTapped: (point) => slider.handleTrackTap(point.position.x)
            }
        }

        Text {
            id: trailing
            objectName: "trailingLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: slider.trailingLabelText
            textFormat: Text.PlainText
            font.pixelSize: 10
            font.weight: Font.Medium
            font.letterSpacing: isFinite(slider.progressDuration) ? 0 : 1.0
            ModelAnimation on color { to: root.labelColor; animation: Motion.spring(0.2, 1) }
            TapHandler { onTapped: slider.toggleTimeDisplay() }
        }
    }

    DragHandler {
        id: scrub
        target: null
        dragThreshold: 2
        xAxis.enabled: true
        yAxis.enabled: false
        onActiveChanged: {
            if (active) {
                slider.isDragging = true
            } else {
                // The scrub's end commits before the dragging change reports it.
                slider.handleDragEnded()
                slider.isDragging = false
            }
        }
        onTranslationChanged: if (active) slider.handleDragChanged(translation.x)
    }
}
