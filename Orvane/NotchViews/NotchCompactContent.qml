import QtQuick
import Orvane

// The compact slots of the closed notch: notifications and live activities in one
// depth stack, and under them the quick peek, centred in the notch frame.
Item {
    id: compactRoot

    // Above the notch's own pointer area: a click on a live activity's column is
    // that column's alone (a press still reaches the notch through the column).
    z: 1

    property NotchController controller
    property NotchViewModel viewModel
    property real edgeStretchedWidth: 0
    // The notch's hover, which the live activity's columns read.
    property bool pointerHovered: false
    property point pointerScenePosition

    readonly property var lay: viewModel ? viewModel.layout : ({})
    readonly property real upperHeight: notifications.height
    readonly property real quickPeekHeight: (lay.hasQuickPeekSlot === true) ? quickPeekSlotHeight : 0
    // Flexible spacers of no minimum length share what the slots leave.
    readonly property real slotsTop: (height - upperHeight - quickPeekHeight) / 2

    function alignedX(slotWidth) {
        const alignment = lay.stretchAlignment ?? (Qt.AlignTop | Qt.AlignHCenter)
        if (alignment & Qt.AlignLeft) return (width - edgeStretchedWidth) / 2
        if (alignment & Qt.AlignRight) return (width + edgeStretchedWidth) / 2 - slotWidth
        return (width - slotWidth) / 2
    }

    property real upperBlur: 0
    ModelAnimation on upperBlur { id: upperBlurMotion; to: compactRoot.lay.upperSlotBlur ?? 0; model: compactRoot.viewModel; modelProperty: "layout" }
    property real upperOffsetY: 0
    ModelAnimation on upperOffsetY { to: compactRoot.lay.upperSlotOffsetY ?? 0; model: compactRoot.viewModel; modelProperty: "layout" }
    property real quickPeekSlotHeight: 0
    ModelAnimation on quickPeekSlotHeight { to: compactRoot.lay.quickPeekHeight ?? 0; model: compactRoot.viewModel; modelProperty: "layout" }
    property real qpOffsetY: -6
    ModelAnimation on qpOffsetY { to: compactRoot.lay.quickPeekOffsetY ?? -6; model: compactRoot.viewModel; modelProperty: "layout" }
    property real qpOpacity: 0
    ModelAnimation on qpOpacity { to: (compactRoot.lay.quickPeekOpacity ?? 0) * (compactRoot.lay.quickPeekSwipeOpacity ?? 1); model: compactRoot.viewModel; modelProperty: "layout" }
    property real qpBlur: 10
    ModelAnimation on qpBlur { id: qpBlurMotion; to: Math.hypot(compactRoot.lay.quickPeekBlur ?? 10, compactRoot.lay.quickPeekSwipeBlur ?? 0); model: compactRoot.viewModel; modelProperty: "layout" }
    property real qpScaleX: 0.75
    ModelAnimation on qpScaleX { to: compactRoot.lay.quickPeekScaleX ?? 0.75; model: compactRoot.viewModel; modelProperty: "layout" }
    property real qpScaleY: 0
    ModelAnimation on qpScaleY { to: (compactRoot.lay.quickPeekScaleY ?? 0) * (compactRoot.lay.quickPeekSwipeScaleY ?? 1); model: compactRoot.viewModel; modelProperty: "layout" }

    // Upper slot: notifications, then the live activities over them.
    Item {
        id: upperSlot
        objectName: "upperSlot"
        width: compactRoot.edgeStretchedWidth
        height: compactRoot.upperHeight
        x: compactRoot.alignedX(width)
        y: compactRoot.slotsTop + compactRoot.upperOffsetY
        layer.enabled: (compactRoot.upperBlur > 0.05 || upperBlurMotion.running) && opacity > 0
        layer.smooth: true
        layer.effect: BlurLayer { blur: compactRoot.upperBlur }

        NotchNotificationsView {
            id: notifications
            width: upperSlot.width
            controller: compactRoot.controller
            viewModel: compactRoot.viewModel
        }
        Item {
            id: liveActivitiesSlot
            objectName: "liveActivitiesSlot"
            anchors.fill: parent
            NotchLiveActivitiesView {
                anchors.fill: parent
                controller: compactRoot.controller
                viewModel: compactRoot.viewModel
                pointerHovered: compactRoot.pointerHovered
                pointerScenePosition: compactRoot.pointerScenePosition
            }
        }
    }

    // Quick-peek slot, only with notch metrics.
    Item {
        id: quickPeekSlot
        objectName: "quickPeekSlot"
        visible: compactRoot.lay.hasQuickPeekSlot === true
        width: compactRoot.edgeStretchedWidth
        height: compactRoot.quickPeekHeight
        x: compactRoot.alignedX(width)
        y: compactRoot.slotsTop + compactRoot.upperHeight + compactRoot.qpOffsetY
        opacity: compactRoot.qpOpacity
        layer.enabled: (compactRoot.qpBlur > 0.05 || qpBlurMotion.running) && opacity > 0
        layer.smooth: true
        layer.effect: BlurLayer { blur: compactRoot.qpBlur }
        transform: Scale { origin.x: quickPeekSlot.width / 2; xScale: compactRoot.qpScaleX; yScale: compactRoot.qpScaleY }
        NotchQuickPeekView {
            // Faded out, it stops (a long title would otherwise scroll unseen).
            visible: compactRoot.qpOpacity > 0.001
            width: quickPeekSlot.width
            height: Math.max(quickPeekSlot.height, 36.8)
            controller: compactRoot.controller
        }
    }
}
