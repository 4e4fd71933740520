import QtQuick
import Orvane

// The skip chevrons at the two ends of the closed notch: the one on the side a
// sideways swipe moves towards fades in, sharpens and widens with the swipe, and
// turns from grey to the primary colour once the swipe would skip.
Item {
    id: row

    property NotchController controller
    property bool usesNotchMetrics: true
    readonly property alias model: chevrons

    NotchSkipChevronsModel {
        id: chevrons
        controller: row.controller
        usesNotchMetrics: row.usesNotchMetrics
    }

    property real groupScaleX: 1
    ModelAnimation on groupScaleX { to: chevrons.groupScaleX; model: row.controller; modelProperty: "isElevated" }
    property real groupScaleY: 1
    ModelAnimation on groupScaleY { to: chevrons.groupScaleY; model: row.controller; modelProperty: "isPressed" }

    component Chevron: Item {
        id: chevron
        property var values: ({})
        width: chevrons.frameSize
        height: chevrons.frameSize
        opacity: values.opacity ?? 0
        layer.enabled: (values.blur ?? 0) > 0.05 && opacity > 0
        layer.smooth: true
        layer.effect: BlurLayer { blur: chevron.values.blur ?? 0 }
        transform: [
            Translate { x: chevron.values.offsetX ?? 0 },
            Scale { origin.x: chevron.width / 2; origin.y: chevron.height / 2; xScale: chevron.values.scaleX ?? 0 }
        ]
        SymbolImage {
            anchors.centerIn: parent
            name: chevron.values.symbol ?? ""
            pointSize: chevrons.pointSize
            // The notch is always dark, whatever the desktop's appearance.
            readonly property color gray: ColorPalette.colorFor("SystemGray", true)
            color: chevron.values.isPrimary === true ? ColorPalette.colorFor("PrimaryLabel", true)
                                                     : Qt.rgba(gray.r, gray.g, gray.b, 0.55)
        }
    }

    Item {
        objectName: "previousSkipGroup"
        width: chevrons.frameSize
        height: row.height
        transform: Scale { origin.x: chevrons.frameSize / 2; origin.y: row.height / 2
                           xScale: row.groupScaleX; yScale: row.groupScaleY }
        Chevron {
            objectName: "previousSkipChevron"
            anchors.verticalCenter: parent.verticalCenter
            values: chevrons.previous
        }
    }

    Item {
        objectName: "nextSkipGroup"
        x: row.width - width
        width: chevrons.frameSize
        height: row.height
        transform: Scale { origin.x: chevrons.frameSize; origin.y: row.height / 2
                           xScale: row.groupScaleX; yScale: row.groupScaleY }
        Chevron {
            objectName: "nextSkipChevron"
            anchors.verticalCenter: parent.verticalCenter
            values: chevrons.next
        }
    }
}
