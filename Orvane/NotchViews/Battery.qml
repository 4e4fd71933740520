import QtQuick
import Orvane

// The battery as a small glyph: the charge as a number with a percent sign, and
// a battery outline filled from the left by the charge, coloured by the charge
// against the low-battery threshold and by Low Power Mode. A hidden percentage
// fades out and keeps its place.
//   Battery { level: 0.29; lowBatteryThreshold: 0.1; showPercentage: true
//             isLowPowerMode: false; symbolReduction: 0 }
Item {
    id: battery
    objectName: "battery"

    property real level: 1
    property real lowBatteryThreshold: 0.1
    property bool showPercentage: true
    property bool isLowPowerMode: false
    property real symbolReduction: 0

    readonly property var colors: NotificationContentRules.batteryColors(level, lowBatteryThreshold, isLowPowerMode)
    readonly property var g: NotificationContentRules.batteryGlyph(symbolReduction)
    readonly property string percentText: NotificationContentRules.batteryPercentText(level)

    implicitWidth: row.width
    implicitHeight: row.height

    property real percentageOpacity: showPercentage ? 1 : 0
    ModelAnimation on percentageOpacity { to: battery.showPercentage ? 1 : 0; animation: Motion.easeOut(0.1) }
    property real chargeLevel: level
    ModelAnimation on chargeLevel { to: battery.level; animation: Motion.spring(0.2, 1.0) }

    Row {
        id: row
        spacing: 5

        Row {
            id: percentage
            objectName: "batteryPercentage"
            anchors.verticalCenter: parent.verticalCenter
            opacity: battery.percentageOpacity
            NumericText {
                id: number
                objectName: "batteryNumber"
                text: battery.percentText
                countsDown: false
                color: battery.colors.text
                font.pixelSize: 12
                font.weight: Font.Medium
                animation: Motion.spring(0.5, 1.0)
            }
            // Bottom-aligned with the number; 10.5 points, drawn at twice the size
            // and halved, since a font's pixel size is whole.
            Item {
                width: percentSign.implicitWidth / 2
                height: percentSign.implicitHeight / 2
                y: number.height - height
                Text {
                    id: percentSign
                    scale: 0.5
                    transformOrigin: Item.TopLeft
                    text: "%"
                    textFormat: Text.PlainText
                    color: battery.colors.text
                    font.pixelSize: 21
                    font.weight: Font.Medium
                }
            }
        }

        Item {
            objectName: "batteryGlyph"
            anchors.verticalCenter: parent.verticalCenter
            width: battery.g.width
            height: battery.g.height + battery.g.topPadding
            BatteryGlyphShape {
                id: shape
                objectName: "batteryShape"
                y: battery.g.topPadding
                width: battery.g.width
                height: battery.g.height
                chargeWidth: NotificationContentRules.batteryChargeWidth(battery.chargeLevel, width)
                textColor: battery.colors.text
                fillColor: battery.colors.fill
                bodyRadius: battery.g.bodyRadius
                spacing: battery.g.spacing
                tipWidth: battery.g.tipWidth
                tipHeight: battery.g.tipHeight
                tipOuterRadius: battery.g.tipOuterRadius
                tipInnerRadius: battery.g.tipInnerRadius
            }
        }
    }
}
