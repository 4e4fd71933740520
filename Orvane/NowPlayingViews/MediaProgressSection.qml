import QtQuick
import Orvane

// The player's progress row: the scrub slider over the playback position, or
// for a live stream a grey capsule with a faded gap holding the live marker.
// Edits go to the model: each dragged or tapped position, the dragging flag,
// and one seek when the drag ends or the tap lands.
Item {
    id: section
    property MediaPlayerModel model
    property string blendMode: "normal"
    readonly property var progress: model ? model.progress : ({})
    readonly property bool dark: model ? model.dark : ColorPalette.dark
    readonly property color gray: ColorPalette.colorFor("SystemGray", dark)
    property real width_: progress.width !== undefined ? progress.width : 1

    implicitWidth: width_
    implicitHeight: 14   // 12 plus the top padding of 2

    // The opacity an item is drawn with, its ancestors' included.
    function shownOpacity(item) {
        let opacity = 1
        for (let i = item; i; i = i.parent) opacity *= i.opacity
        return opacity
    }

    BlendModeItem {
        anchors.fill: parent
        blendMode: section.blendMode

        MediaProgressSlider {
            id: slider
            objectName: "progressSlider"
            // While the player's bars play over a still picture of the open notch (see
            // NotchView.qml), the row is drawn over it too: its fill and labels change
            // every second. Away from its place it keeps the place's visibility and opacity.
            readonly property bool leavesWithBars: true
            readonly property bool canLeavePlace: section.blendMode === "normal"
            property Item home: null
            property point awayAt: Qt.point(0, 0)
            readonly property bool isHome: parent === home || home === null
            Component.onCompleted: home = parent
            visible: section.progress.isLive !== true && (isHome || home.visible)
            opacity: isHome ? 1 : section.shownOpacity(home) / Math.max(1e-6, section.shownOpacity(parent))
            x: isHome ? 0 : awayAt.x
            y: isHome ? 2 : awayAt.y + 2
            // Away, the row is one picture, drawn again when it changes (about once a
            // second) and copied each frame in place of its texts and shapes.
            layer.enabled: !isHome
            width: section.width_
            height: 12
            // Not exactly 1: the row is drawn through its own layer, as the
            // still image of the strip is, so both render alike.
            scale: 1.0000000001
            trackHeight: 6
            value: section.progress.value !== undefined ? section.progress.value : 0
            lower: 0
            upper: section.progress.upper !== undefined ? section.progress.upper : 0
            songChangeToken: section.progress.songChangeToken !== undefined ? section.progress.songChangeToken : 0
            fillColors: section.progress.fillColors !== undefined ? section.progress.fillColors : []
            disableGradient: section.progress.disableGradient !== false
            accentColor: ColorPalette.colorFor("OrvanePrimaryColor", section.dark)
            onValueEdited: (v) => section.model.progressValueEdited(v)
            onEditingChanged: (editing) => section.model.progressEditingChanged(editing)
        }

        Item {
            id: liveLabel
            objectName: "liveLabel"
            visible: section.progress.isLive === true
            y: 2
            width: section.width_
            height: 12

            Rectangle {
                id: liveTrack
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 6
                radius: 3
                color: Qt.rgba(section.gray.r, section.gray.g, section.gray.b, 0.25)
                layer.enabled: true
                layer.effect: AlphaMaskEffect {
                    maskSource: Rectangle {
                        width: liveTrack.width
                        height: liveTrack.height
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0.4; color: "black" }
                            GradientStop { position: 0.465; color: "transparent" }
                            GradientStop { position: 0.535; color: "transparent" }
                            GradientStop { position: 0.6; color: "black" }
                        }
                    }
                }
            }
            PointText {
                objectName: "liveText"
                anchors.centerIn: parent
                width: implicitWidth
                height: implicitHeight
                text: section.progress.liveText !== undefined ? section.progress.liveText : ""
                pointSize: 10.5
                weight: Font.DemiBold
                letterSpacing: 0.1
                color: Qt.rgba(section.gray.r, section.gray.g, section.gray.b, 0.65)
            }
        }
    }
}
