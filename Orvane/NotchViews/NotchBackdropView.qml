import QtQuick
import Orvane

// The root of the backdrop panel: behind the notch panel, pinned to the top
// centre under the notch, the dark fill around the open notch (nothing behind
// another window can be blurred here, so the blur's mask shades the desktop
// instead), and in front the two invisible luminance readers under the notch.
Item {
    id: root

    property NotchController controller
    readonly property alias model: backdrop
    readonly property var v: backdrop.values

    NotchBackdropModel {
        id: backdrop
        controller: root.controller
    }

    // Follows the controller's animation, and a spring of its own during vertical swipes.
    property real blurHeight: 1
    ModelAnimation on blurHeight { to: root.v.blurHeight ?? 1; model: backdrop; modelProperty: "values" }
    property real fillOpacity: 0
    ModelAnimation on fillOpacity {
        to: root.controller && root.controller.hasProgressiveBlur ? 1 : 0
        model: root.controller
        modelProperty: "hasProgressiveBlur"
    }

    // back: the shaded margin, the expanded notch's size plus the feathered
    // reach on the leading, trailing and bottom edges.
    Item {
        id: blurLayer
        objectName: "progressiveBlurLayer"
        readonly property real reach: (root.v.blurOutset ?? 60) + (root.v.blurEdgeClearance ?? 96)
        readonly property real notchWidth: root.v.expandedWidth ?? 0
        visible: root.v.progressiveBlur === true
        x: (root.width - notchWidth) / 2
        width: notchWidth
        height: root.blurHeight

        ProgressiveBlurMask {
            objectName: "progressiveBlurFill"
            x: -blurLayer.reach
            width: blurLayer.notchWidth + 2 * blurLayer.reach
            height: root.blurHeight + blurLayer.reach
            maxBlurRadius: 1.0
            maskScale: 0.5
            maskProvider: BlurMasks.roundedRectangle(36, 30, {
                bottom: BlurMasks.edge(true, root.v.blurEdgeClearance ?? 96),
                leading: BlurMasks.edge(true, root.v.blurEdgeClearance ?? 96),
                trailing: BlurMasks.edge(true, root.v.blurEdgeClearance ?? 96)
            }, false)
            // The mask is black; this much of it shades the desktop.
            opacity: 0.35 * root.fillOpacity
            visible: opacity > 0
        }
    }

    // front: the readers, across the notch's width, at its bottom edge.
    Item {
        id: lumaFrame
        objectName: "lumaFrame"
        enabled: false
        width: root.v.lumaWidth ?? 1
        height: root.v.frameHeight ?? 1
        x: (root.width - width) / 2

        Row {
            objectName: "lumaStrip"
            y: root.v.stripOffset ?? 0
            width: lumaFrame.width
            height: root.v.stripHeight ?? 1

            Repeater {
                model: root.v.isSampling === true && root.controller ? 2 : 0
                MaterialBackdropLumaReader {
                    width: lumaFrame.width * 0.5
                    height: root.v.stripHeight ?? 1
                    aggregator: backdrop.aggregator
                    allowsFilteredLuma: false
                    lumaUpdateRate: 0.25
                    resampleGeneration: root.controller.backdropLumaGeneration
                }
            }
        }
    }
}
