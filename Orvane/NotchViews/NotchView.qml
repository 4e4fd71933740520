import QtQuick
import Orvane

// The root view of the notch panel: the notch stack (body with the expanded
// layer, outline slot and shadow; skip chevron row; compact slots), centred at
// the top edge. Every number comes from the view model; this file composes them
// and animates each with the motion the model recorded for it.
Item {
    id: root

    property NotchController controller
    readonly property alias model: vm
    readonly property var lay: vm.layout
    readonly property bool ready: lay.effectiveWidth !== undefined

    NotchViewModel {
        id: vm
        controller: root.controller
    }
    Component.onDestruction: vm.handleDisappear()

    // animated values (each follows the transaction of the change that moved it)

    property real effectiveWidth: 0
    ModelAnimation on effectiveWidth { to: root.lay.effectiveWidth ?? 0; model: vm; modelProperty: "layout" }
    property real currentHeight: 0
    ModelAnimation on currentHeight { to: root.lay.currentHeight ?? 0; model: vm; modelProperty: "layout" }
    property real currentWidth: 0
    ModelAnimation on currentWidth { to: root.lay.currentWidth ?? 0; model: vm; modelProperty: "layout" }
    property real stretchedWidth: 0
    ModelAnimation on stretchedWidth { to: root.lay.stretchedWidth ?? 0; model: vm; modelProperty: "layout" }
    property real edgeStretchedWidth: 0
    ModelAnimation on edgeStretchedWidth { to: root.lay.edgeStretchedWidth ?? 0; model: vm; modelProperty: "layout" }
    property real topCornerRadius: 0
    ModelAnimation on topCornerRadius { to: root.lay.topCornerRadius ?? 0; model: vm; modelProperty: "layout" }
    property real bottomCornerRadius: 0
    ModelAnimation on bottomCornerRadius { to: root.lay.bottomCornerRadius ?? 0; model: vm; modelProperty: "layout" }
    property real swipeOffsetX: 0
    ModelAnimation on swipeOffsetX { to: root.lay.swipeOffsetX ?? 0; model: vm; modelProperty: "layout" }
    property real edgeOffsetX: 0
    ModelAnimation on edgeOffsetX { to: root.lay.edgeOffsetX ?? 0; model: vm; modelProperty: "layout" }
    property real shadowOpacity: 0
    ModelAnimation on shadowOpacity { to: root.lay.shadowOpacity ?? 0; model: vm; modelProperty: "layout" }
    property real shadowRadius: 0
    ModelAnimation on shadowRadius { to: root.lay.shadowRadius ?? 0; model: vm; modelProperty: "layout" }
    property real shadowOffsetY: 0
    ModelAnimation on shadowOffsetY { to: root.lay.shadowOffsetY ?? 0; model: vm; modelProperty: "layout" }
    property real bodyPopX: 1
    ModelAnimation on bodyPopX { to: root.lay.bodyPopX ?? 1; model: vm; modelProperty: "layout" }
    property real bodyPopY: 1
    ModelAnimation on bodyPopY { to: root.lay.bodyPopY ?? 1; model: vm; modelProperty: "layout" }
    property real chevronPopX: 1
    ModelAnimation on chevronPopX { to: root.lay.chevronPopX ?? 1; model: vm; modelProperty: "layout" }
    property real chevronPopY: 1
    ModelAnimation on chevronPopY { to: root.lay.chevronPopY ?? 1; model: vm; modelProperty: "layout" }
    property real squeezeX: 1
    ModelAnimation on squeezeX { to: root.lay.squeezeX ?? 1; model: vm; modelProperty: "layout" }
    property real squeezeY: 1
    ModelAnimation on squeezeY { to: root.lay.squeezeY ?? 1; model: vm; modelProperty: "layout" }
    property real chevronOpacity: 1
    ModelAnimation on chevronOpacity { to: root.lay.chevronOpacity ?? 1; model: vm; modelProperty: "layout" }
    property real contentOpacityProgress: 1
    ModelAnimation on contentOpacityProgress { to: root.lay.contentOpacityProgress ?? 1; model: vm; modelProperty: "layout" }
    property real contentWidthScale: 1
    ModelAnimation on contentWidthScale { to: root.lay.contentWidthScale ?? 1; model: vm; modelProperty: "layout" }
    property real compactBlur: 0
    ModelAnimation on compactBlur { id: compactBlurMotion; to: root.lay.compactBlur ?? 0; model: vm; modelProperty: "layout" }
    property real stackTopPadding: 0
    ModelAnimation on stackTopPadding { to: root.lay.stackTopPadding ?? 0; model: vm; modelProperty: "layout" }
    property real hidingOffsetY: 0
    ModelAnimation on hidingOffsetY { to: root.lay.hidingOffsetY ?? 0; model: vm; modelProperty: "layout" }
    property real hidingOpacity: 1
    ModelAnimation on hidingOpacity { to: root.lay.hidingOpacity ?? 1; model: vm; modelProperty: "layout" }
    property real hidingBlur: 0
    ModelAnimation on hidingBlur { id: hidingBlurMotion; to: root.lay.hidingBlur ?? 0; model: vm; modelProperty: "layout" }
    property real swipeUpScaleY: 1
    ModelAnimation on swipeUpScaleY { to: root.lay.swipeUpScaleY ?? 1; model: vm; modelProperty: "layout" }
    property real swipeDownScaleY: 1
    ModelAnimation on swipeDownScaleY { to: root.lay.swipeDownScaleY ?? 1; model: vm; modelProperty: "layout" }
    property real cutoutScale: 0.001
    ModelAnimation on cutoutScale { to: vm.cutoutScale; model: vm; modelProperty: "cutoutScale" }

    // The notch stack, centred at the top edge.
    Item {
        id: stack
        objectName: "notchStack"

        readonly property real padding: root.lay.expandedPadding ?? 0

        width: root.effectiveWidth
        height: root.currentHeight
        x: (root.width - width) / 2 + root.edgeOffsetX
        y: root.stackTopPadding + root.hidingOffsetY
        opacity: root.hidingOpacity

        layer.enabled: (root.hidingBlur > 0.05 || hidingBlurMotion.running) && opacity > 0
        layer.smooth: true
        layer.mipmap: true
        layer.effect: BlurLayer { blur: root.hidingBlur }

        transform: [
            Scale {
                origin.x: vm.cutoutScaleAnchor.x * stack.width
                origin.y: vm.cutoutScaleAnchor.y * stack.height
                xScale: root.cutoutScale
                yScale: root.cutoutScale
            },
            Scale { origin.x: stack.width / 2; yScale: root.swipeUpScaleY },
            Scale { origin.x: stack.width / 2; yScale: root.swipeDownScaleY }
        ]

        // notch body: the fill and the expanded layer clipped to the notch
        // shape, the outline over them, the shadow under.
        Item {
            id: body
            objectName: "notchBody"
            width: stack.width
            height: stack.height

            transform: [
                Translate { x: root.swipeOffsetX },
                Scale { origin.x: body.width / 2; xScale: root.bodyPopX; yScale: root.bodyPopY },
                Scale { origin.x: body.width / 2; xScale: root.squeezeX; yScale: root.squeezeY }
            ]

            // Drawn from the outline by one shader, so its radius, strength and
            // offset follow their springs at the same cost every frame; it leaves
            // out what the body's opaque inside covers.
            OutlineShadow {
                objectName: "notchShadow"
                shapeX: (body.width - root.stretchedWidth) / 2
                shapeWidth: root.stretchedWidth
                shapeHeight: body.height
                pillStyle: expandedLayer.notchless
                topCornerRadius: root.topCornerRadius
                bottomCornerRadius: root.bottomCornerRadius
                radius: root.shadowRadius
                strength: root.shadowOpacity
                offsetY: root.shadowOffsetY
                // The body's opaque inside hides the shadow under it.
                hiddenRect: {
                    const r = expandedLayer.opaqueRect
                    return Qt.rect(r.x + expandedLayer.x, r.y + expandedLayer.y, r.width, r.height)
                }
            }

            NotchExpandedLayer {
                id: expandedLayer
                x: -flareMargin
                width: body.width + 2 * flareMargin
                height: body.height
                controller: root.controller
                viewModel: vm
                notchless: root.lay.isNotchless ?? true
                fillWidth: root.stretchedWidth
                containerWidth: root.currentWidth
                topCornerRadius: root.topCornerRadius
                bottomCornerRadius: root.bottomCornerRadius
                bodyOpaque: stack.opacity >= 1 && root.opacity >= 1
            }

            // The contrast outline: it fades out by itself when it has nothing to frame.
            Item {
                id: outlineSlot
                objectName: "outlineSlot"
                width: root.stretchedWidth
                height: body.height
                x: (body.width - width) / 2

                NotchContrastOutlineView {
                    objectName: "contrastOutline"
                    anchors.fill: parent
                    controller: root.controller
                    isVisible: root.lay.outlineVisible === true
                    styleName: (root.lay.isNotchless ?? true) ? "pill" : "notch"
                    bottomCornerRadius: root.bottomCornerRadius
                }
            }
        }

        // skip chevron row (present only while swipe-to-skip is on)
        Item {
            id: chevronRow
            objectName: "chevronRow"
            visible: Settings.swipeToSkip === true
            enabled: false
            readonly property real padding: root.lay.chevronPadding ?? 8
            x: padding
            width: Math.max(0, stack.width - 2 * padding)
            height: Math.min(stack.height, root.lay.chevronRowMaxHeight ?? 0)
            y: (stack.height - height) / 2
            opacity: root.chevronOpacity
            transform: [
                Translate { x: root.swipeOffsetX },
                Scale { origin.x: chevronRow.width / 2; xScale: root.chevronPopX; yScale: root.chevronPopY },
                Scale { origin.x: chevronRow.width / 2; xScale: root.squeezeX; yScale: root.squeezeY }
            ]

            NotchSkipChevrons {
                objectName: "skipChevrons"
                anchors.fill: parent
                controller: root.controller
                usesNotchMetrics: root.lay.usesNotchMetrics === true
            }
        }

        // compact slots
        NotchCompactContent {
            id: compact
            objectName: "compactContent"
            width: stack.width
            height: stack.height
            controller: root.controller
            viewModel: vm
            edgeStretchedWidth: root.edgeStretchedWidth
            pointerHovered: hover.hovered
            pointerScenePosition: hover.point.scenePosition
            opacity: root.contentOpacityProgress
            layer.enabled: (root.compactBlur > 0.05 || compactBlurMotion.running) && opacity > 0
            layer.smooth: true
            layer.mipmap: true
            layer.effect: BlurLayer { blur: root.compactBlur }
            transform: Scale { origin.x: compact.width / 2; xScale: root.contentWidthScale }
        }

        // pointer: hover and press over the padded rectangle, click on the notch.
        Item {
            id: pointerArea
            objectName: "pointerArea"
            x: -stack.padding
            width: stack.width + 2 * stack.padding
            height: stack.height + stack.padding

            HoverHandler {
                id: hover
                onHoveredChanged: vm.handleHover(hovered)
            }
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton
                // A press or click on the open notch does nothing here, so it is left to the expanded content.
                enabled: !(root.controller && root.controller.isExpanded)
                onPressed: vm.handlePressChanged()
                onPositionChanged: if (pressed) vm.handlePressChanged()
                onReleased: vm.handlePressEnded()
                onCanceled: vm.handlePressEnded()
                onClicked: mouse => {
                    const insideNotch = mouse.x >= stack.padding && mouse.x <= stack.padding + stack.width
                                        && mouse.y <= stack.height
                    if (insideNotch && root.lay.hitTesting === true) vm.handleTap()
                }
            }
        }
    }

    readonly property real flareMargin: 48
}
