import QtQuick
import Orvane

// The playback speed in the strip's leading slot: the rate and a small cross,
// grey at normal speed and glowing in the accent colour otherwise. A press asks
// the source for the next rate of the list.
RoundedButtonStyle {
    id: button
    property MediaPlayerModel model
    readonly property var s: model ? model.strip : ({})
    readonly property bool normal: s.isNormalSpeed === true
    readonly property color accent: model ? model.primaryColor : ColorPalette.colorFor("OrvanePrimaryColor", isDark)
    readonly property color gray: ColorPalette.colorFor("SystemGray", isDark)
    readonly property color tint: normal ? Qt.rgba(gray.r, gray.g, gray.b, 0.8)
                                         : accent
    property color shownTint: tint
    isDark: model ? model.dark : ColorPalette.dark
    ModelAnimation on shownTint { to: button.tint; animation: Motion.spring(0.5, 1.0) }

    onClicked: if (model) model.cyclePlaybackSpeed()

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: 20
        // The glow is the label's own blurred picture in the accent colour, behind it.
        ItemShadow {
            target: label
            radius: button.s.speedGlow !== undefined ? button.s.speedGlow : 0
            shadowColor: button.normal ? "transparent" : Qt.rgba(button.accent.r, button.accent.g, button.accent.b, 0.7)
        }
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 0
            NumericText {
                objectName: "speedText"
                anchors.verticalCenter: parent.verticalCenter
                text: button.s.speedLabel !== undefined ? button.s.speedLabel : ""
                countsDown: false
                font.pixelSize: 17
                font.weight: Font.Medium
                font.family: "Inter"
                color: button.shownTint
                animation: Motion.spring(0.5, 1.0)
            }
            SymbolImage {
                objectName: "speedCross"
                anchors.verticalCenter: parent.verticalCenter
                name: "xmark"
                pointSize: 9
                weight: "heavy"
                color: button.shownTint
                transform: Translate { x: button.s.speedCrossOffset !== undefined ? button.s.speedCrossOffset : 0; y: 1 }
            }
        }
    }
}
