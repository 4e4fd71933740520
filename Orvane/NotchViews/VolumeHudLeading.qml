import QtQuick
import Orvane

// Leading side of the volume HUD: the output device's picture or the speaker
// glyph, and the "common.sound" label.
Item {
    id: hud
    objectName: "volumeLeading"

    property bool uses: true
    property string deviceCase
    property real volume: 0
    property bool muted: false

    readonly property bool showsDevice: HudMetrics.showsDeviceImage(deviceCase, Settings.volumeOutputDevice)
    readonly property real padding: HudMetrics.leadingPadding(uses)

    implicitWidth: padding + row.width
    implicitHeight: height

    // The speaker and the device picture cross-fade when the setting or the device changes.
    property real deviceReveal: 0
    ModelAnimation on deviceReveal { to: hud.showsDevice ? 1 : 0; animation: Motion.spring(0.2, 1.0) }

    property real labelReveal: 1
    ModelAnimation on labelReveal { to: Settings.hideVolumeLabel === true ? 0 : 1; animation: Motion.spring(0.2, 1.0) }

    Row {
        id: row
        x: hud.padding
        anchors.verticalCenter: parent.verticalCenter
        spacing: HudMetrics.leadingSpacing(hud.uses) * hud.labelReveal

        Item {
            id: icon
            objectName: "volumeIcon"
            width: HudMetrics.iconFrame(hud.uses)
            height: HudMetrics.iconFrame(hud.uses)

            // The speaker glyph by address: its shape types load with the first volume HUD, not at start.
            Loader {
                id: speaker
                objectName: "speakerGlyph"
                visible: hud.deviceReveal < 0.999
                opacity: 1 - hud.deviceReveal
                // Placed exactly: the optical offset is finer than a pixel.
                x: (icon.width - width) / 2 + HudMetrics.speakerOffset(hud.volume)
                y: (icon.height - height) / 2
                width: HudMetrics.symbolPointSize(hud.uses)
                height: width
                source: "SpeakerGlyph.qml"
                onLoaded: {
                    item.pointSize = Qt.binding(() => speaker.width)
                    item.volume = Qt.binding(() => hud.volume)
                    item.muted = Qt.binding(() => hud.muted)
                }
            }
            SymbolImage {
                objectName: "deviceImage"
                visible: hud.deviceReveal > 0.001
                opacity: hud.deviceReveal
                anchors.centerIn: parent
                // Symbol images sit 1 pt right; the device picture then moves by the leading inset of -1.
                anchors.horizontalCenterOffset: 1 + HudMetrics.deviceIconOffset(hud.uses)
                // Kept while the picture fades out.
                name: hud.deviceCase.length > 0 ? HudMetrics.deviceSymbolName(hud.deviceCase) : ""
                pointSize: HudMetrics.symbolPointSize(hud.uses)
                weight: "medium"
                color: "white"
            }
        }

        Text {
            id: label
            objectName: "volumeLabel"
            anchors.verticalCenter: parent.verticalCenter
            visible: hud.labelReveal > 0.001
            opacity: hud.labelReveal
            width: implicitWidth * hud.labelReveal
            clip: true
            text: qsTrId("common.sound")
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: HudMetrics.labelFontSize()
            font.weight: Font.Medium
            font.letterSpacing: HudMetrics.labelKerning()
        }
    }
}
