import QtQuick
import Orvane

// The inside of the notch body: the notch fill and, over it, the expanded view in
// a container that fades, blurs and shrinks it away while the notch is closed,
// with the dark shade of an upward swipe. The item spans the body plus the shape's flare room on each side.
Item {
    id: layerRoot

    property NotchController controller
    property NotchViewModel viewModel
    property bool notchless: true
    property real fillWidth: 0
    property real containerWidth: 0
    property real topCornerRadius: 0
    property real bottomCornerRadius: 0
    // Nothing above this item draws it translucent.
    property bool bodyOpaque: false

    readonly property var lay: viewModel ? viewModel.layout : ({})
    // The pointer has come near the notch, or it opened.
    readonly property bool approached: expandedView.model.isApproached
    readonly property real flare: 48
    readonly property real bodyWidth: Math.max(0, width - 2 * flare)

    property real expandedOpacity: 0
    ModelAnimation on expandedOpacity { id: expandedOpacityMotion; to: (layerRoot.lay.expandedOpacity ?? 0) * (layerRoot.lay.expandedSwipeOpacity ?? 1); model: layerRoot.viewModel; modelProperty: "layout" }
    property real expandedBlur: 16
    ModelAnimation on expandedBlur { id: expandedBlurMotion; to: Math.hypot(layerRoot.lay.expandedBlur ?? 16, layerRoot.lay.expandedSwipeBlur ?? 0); model: layerRoot.viewModel; modelProperty: "layout" }
    property real expandedScale: 1
    ModelAnimation on expandedScale { id: expandedScaleMotion; to: layerRoot.lay.expandedScale ?? 1; model: layerRoot.viewModel; modelProperty: "layout" }
    property real shadeOpacity: 0
    ModelAnimation on shadeOpacity { to: layerRoot.lay.closingShadeOpacity ?? 0; model: layerRoot.viewModel; modelProperty: "layout" }

    // The software scene graph draws no layer effects: there the expanded view is
    // kept inside the notch's rectangle instead of its outline.
    readonly property bool masksOutline: GraphicsInfo.api !== GraphicsInfo.Software

    // Open and at rest, the expanded view neither fades, blurs nor scales.
    readonly property bool viewMoves: expandedOpacity < 0.999 || expandedOpacityMotion.running
        || expandedBlur > 0.05 || expandedBlurMotion.running
        || Math.abs(expandedScale - 1) > 0.0005 || expandedScaleMotion.running
        || Math.abs(containerWidth - fillWidth) > 0.5
    // The body is clipped to the notch outline, so the expanded view is only ever
    // seen inside it. The outline clip below does that without a layer, but with a
    // hard edge; while the view moves or the shade shows, a mask over the whole body
    // smooths that edge. The mask redraws the body into a layer whenever anything
    // inside changes (a playing meter: every frame), so it is off at rest.
    readonly property bool masksNow: masksOutline && ((expandedOpacity > 0.001 && viewMoves) || closingShade.visible)
    // Where the body is opaque for certain, in this item's coordinates: nothing
    // under it shows there. Empty while the body is translucent.
    readonly property rect opaqueRect: opaqueInside.visible
        ? Qt.rect(opaqueCore.x, opaqueCore.y, opaqueCore.width, opaqueCore.height) : Qt.rect(0, 0, 0, 0)

    Item {
        id: clipped
        objectName: "clippedBody"
        anchors.fill: parent
        layer.enabled: layerRoot.masksNow
        layer.effect: AlphaMaskEffect { maskSource: bodyMask }

        NotchShape {
            id: fill
            objectName: "notchFill"
            x: layerRoot.flare + (layerRoot.bodyWidth - layerRoot.fillWidth) / 2 - flareMargin
            width: layerRoot.fillWidth + 2 * flareMargin
            height: layerRoot.height
            pill: layerRoot.notchless
            topCornerRadius: layerRoot.topCornerRadius
            bottomCornerRadius: layerRoot.bottomCornerRadius
            color: layerRoot.controller && layerRoot.controller.isAdjusting ? ColorPalette.colorFor("OrvaneRoseColor", true)
                                                                             : "black"
        }

        // The body's inside again, as opaque rectangles clear of the outline's
        // smoothed edges: Qt Quick draws opaque items first and skips the pixels they
        // cover in the blended ones under them, so each frame blends the shadow and
        // the fill only along the outline. Only where nothing above makes the body
        // translucent, or the fill would show twice.
        Item {
            id: opaqueInside
            objectName: "opaqueInside"
            visible: layerRoot.bodyOpaque && fill.color.a >= 1
            readonly property real x0: fill.x + fill.flareMargin + 2
            readonly property real x1: fill.x + fill.width - fill.flareMargin - 2
            readonly property real r: Math.max(0, layerRoot.bottomCornerRadius)
            readonly property real y0: layerRoot.notchless ? r : 0
            Rectangle {
                id: opaqueCore
                x: opaqueInside.x0
                y: opaqueInside.y0
                width: Math.max(0, opaqueInside.x1 - opaqueInside.x0)
                height: Math.max(0, layerRoot.height - opaqueInside.r - 2 - y)
                color: fill.color
            }
            Rectangle {
                x: opaqueInside.x0 - 2 + opaqueInside.r
                y: layerRoot.notchless ? 2 : 0
                width: Math.max(0, opaqueInside.x1 - opaqueInside.x0 + 4 - 2 * opaqueInside.r)
                height: Math.max(0, layerRoot.height - 2 - y)
                color: fill.color
            }
        }

        // The expanded view and the shade, kept inside the outline.
        OutlineClip {
            id: outlineClip
            objectName: "outlineClip"
            anchors.fill: parent
            active: layerRoot.masksOutline
            shape: Qt.rect(fill.x + fill.flareMargin, 0, Math.max(0, fill.width - 2 * fill.flareMargin), fill.height)
            // A pill is rounded all round, to at most half its height.
            bottomRadius: fill.pill ? Math.min(layerRoot.bottomCornerRadius, fill.height / 2) : layerRoot.bottomCornerRadius
            topRadius: fill.pill ? bottomRadius : 0

            Item {
                id: container
                objectName: "expandedContainer"
                width: layerRoot.containerWidth
                height: layerRoot.height
                x: layerRoot.flare + (layerRoot.bodyWidth - width) / 2
                clip: !layerRoot.masksOutline
                opacity: layerRoot.expandedOpacity
                layer.enabled: (layerRoot.expandedBlur > 0.05 || expandedBlurMotion.running) && opacity > 0
                layer.smooth: true
                layer.effect: BlurLayer { blur: layerRoot.expandedBlur }
                transform: Scale { origin.x: container.width / 2; xScale: layerRoot.expandedScale; yScale: layerRoot.expandedScale }

                NotchExpandedView {
                    id: expandedView
                    objectName: "expandedView"
                    controller: layerRoot.controller
                    width: layerRoot.controller ? layerRoot.controller.notchExpandedWidth : 0
                    height: container.height
                    x: (container.width - width) / 2
                }
            }

            RadialShade {
                id: closingShade
                objectName: "closingShade"
                // Over the container, so neither its fade nor its blur or scale touch it: a
                // collapsing swipe that has already closed the notch keeps its shade.
                x: container.x
                width: container.width
                height: container.height
                visible: layerRoot.shadeOpacity > 0.001
                verticalOffset: -height / 2
                horizontalRadius: 90 * 1.8
                verticalRadius: 90
                color: Qt.rgba(0, 0, 0, layerRoot.shadeOpacity)
                innerStop: 0.625
            }
        }
    }

    Item {
        id: bodyMask
        anchors.fill: parent
        visible: false

        NotchShape {
            x: fill.x
            width: fill.width
            height: fill.height
            pill: fill.pill
            topCornerRadius: fill.topCornerRadius
            bottomCornerRadius: fill.bottomCornerRadius
        }
    }
}
