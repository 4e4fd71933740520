import QtQuick
import Orvane

// Leading side of the brightness HUD: the drawn sun, or the "display" symbol
// when the keys act on another display, and the "common.display" label.
Item {
    id: hud

    property bool uses: true
    property real brightness: 0
    property bool externalDisplay: false

    readonly property real padding: HudMetrics.leadingPadding(uses)
    readonly property real frameSize: HudMetrics.iconFrame(uses)

    implicitWidth: padding + row.width
    implicitHeight: height

    property real labelReveal: 1
    ModelAnimation on labelReveal { to: Settings.hideBrightnessLabel === true ? 0 : 1; animation: Motion.spring(0.2, 1.0) }

    Row {
        id: row
        x: hud.padding
        anchors.verticalCenter: parent.verticalCenter
        spacing: HudMetrics.leadingSpacing(hud.uses) * hud.labelReveal

        KeyedTransition {
            id: icon
            objectName: "brightnessIcon"
            width: hud.frameSize
            height: hud.frameSize
            key: hud.externalDisplay ? "display" : "sun"
            transition: Transitions.combined(Transitions.scale(0.00001), Transitions.blurReplace(true))
            animation: Motion.spring(0.3, 1.0)
            delegate: Item {
                id: iconContent
                property var key
                implicitWidth: hud.frameSize
                implicitHeight: hud.frameSize

                SunGlyph {
                    objectName: "sunGlyph"
                    visible: iconContent.key === "sun"
                    anchors.centerIn: parent
                    anchors.horizontalCenterOffset: 0.5
                    anchors.verticalCenterOffset: -0.5
                    scale: HudMetrics.sunScale(hud.uses)
                    brightness: hud.brightness
                }
                SymbolImage {
                    objectName: "displaySymbol"
                    visible: iconContent.key === "display"
                    anchors.centerIn: parent
                    anchors.horizontalCenterOffset: 1 + HudMetrics.deviceIconOffset(hud.uses)
                    name: iconContent.key === "display" ? "display" : ""
                    pointSize: HudMetrics.symbolPointSize(hud.uses)
                    weight: "medium"
                    color: "white"
                }
            }
        }

        Text {
            objectName: "brightnessLabel"
            anchors.verticalCenter: parent.verticalCenter
            visible: hud.labelReveal > 0.001
            opacity: hud.labelReveal
            width: implicitWidth * hud.labelReveal
            clip: true
            text: qsTrId("common.display")
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: HudMetrics.labelFontSize()
            font.weight: Font.Medium
            font.letterSpacing: HudMetrics.labelKerning()
        }
    }
}
