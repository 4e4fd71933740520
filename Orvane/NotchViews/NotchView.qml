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
    ModelAnimation on effectiveWidth { id: effectiveWidthMotion; to: root.lay.effectiveWidth ?? 0; model: vm; modelProperty: "layout" }
    property real currentHeight: 0
    ModelAnimation on currentHeight { id: currentHeightMotion; to: root.lay.currentHeight ?? 0; model: vm; modelProperty: "layout" }
    property real currentWidth: 0
    ModelAnimation on currentWidth { id: currentWidthMotion; to: root.lay.currentWidth ?? 0; model: vm; modelProperty: "layout" }
    property real stretchedWidth: 0
    ModelAnimation on stretchedWidth { id: stretchedWidthMotion; to: root.lay.stretchedWidth ?? 0; model: vm; modelProperty: "layout" }
    property real edgeStretchedWidth: 0
    ModelAnimation on edgeStretchedWidth { id: edgeStretchedWidthMotion; to: root.lay.edgeStretchedWidth ?? 0; model: vm; modelProperty: "layout" }
    property real topCornerRadius: 0
    ModelAnimation on topCornerRadius { id: topCornerRadiusMotion; to: root.lay.topCornerRadius ?? 0; model: vm; modelProperty: "layout" }
    property real bottomCornerRadius: 0
    ModelAnimation on bottomCornerRadius { id: bottomCornerRadiusMotion; to: root.lay.bottomCornerRadius ?? 0; model: vm; modelProperty: "layout" }
    property real swipeOffsetX: 0
    ModelAnimation on swipeOffsetX { id: swipeOffsetXMotion; to: root.lay.swipeOffsetX ?? 0; model: vm; modelProperty: "layout" }
    property real edgeOffsetX: 0
    ModelAnimation on edgeOffsetX { id: edgeOffsetXMotion; to: root.lay.edgeOffsetX ?? 0; model: vm; modelProperty: "layout" }
    property real shadowOpacity: 0
    ModelAnimation on shadowOpacity { id: shadowOpacityMotion; to: root.lay.shadowOpacity ?? 0; model: vm; modelProperty: "layout" }
    property real shadowRadius: 0
    ModelAnimation on shadowRadius { id: shadowRadiusMotion; to: root.lay.shadowRadius ?? 0; model: vm; modelProperty: "layout" }
    property real shadowOffsetY: 0
    ModelAnimation on shadowOffsetY { id: shadowOffsetYMotion; to: root.lay.shadowOffsetY ?? 0; model: vm; modelProperty: "layout" }
    property real bodyPopX: 1
    ModelAnimation on bodyPopX { id: bodyPopXMotion; to: root.lay.bodyPopX ?? 1; model: vm; modelProperty: "layout" }
    property real bodyPopY: 1
    ModelAnimation on bodyPopY { id: bodyPopYMotion; to: root.lay.bodyPopY ?? 1; model: vm; modelProperty: "layout" }
    property real chevronPopX: 1
    ModelAnimation on chevronPopX { id: chevronPopXMotion; to: root.lay.chevronPopX ?? 1; model: vm; modelProperty: "layout" }
    property real chevronPopY: 1
    ModelAnimation on chevronPopY { id: chevronPopYMotion; to: root.lay.chevronPopY ?? 1; model: vm; modelProperty: "layout" }
    property real squeezeX: 1
    ModelAnimation on squeezeX { id: squeezeXMotion; to: root.lay.squeezeX ?? 1; model: vm; modelProperty: "layout" }
    property real squeezeY: 1
    ModelAnimation on squeezeY { id: squeezeYMotion; to: root.lay.squeezeY ?? 1; model: vm; modelProperty: "layout" }
    property real chevronOpacity: 1
    ModelAnimation on chevronOpacity { id: chevronOpacityMotion; to: root.lay.chevronOpacity ?? 1; model: vm; modelProperty: "layout" }
    property real contentOpacityProgress: 1
    ModelAnimation on contentOpacityProgress { id: contentOpacityProgressMotion; to: root.lay.contentOpacityProgress ?? 1; model: vm; modelProperty: "layout" }
    property real contentWidthScale: 1
    ModelAnimation on contentWidthScale { id: contentWidthScaleMotion; to: root.lay.contentWidthScale ?? 1; model: vm; modelProperty: "layout" }
    property real compactBlur: 0
    ModelAnimation on compactBlur { id: compactBlurMotion; to: root.lay.compactBlur ?? 0; model: vm; modelProperty: "layout" }
    property real stackTopPadding: 0
    ModelAnimation on stackTopPadding { id: stackTopPaddingMotion; to: root.lay.stackTopPadding ?? 0; model: vm; modelProperty: "layout" }
    property real hidingOffsetY: 0
    ModelAnimation on hidingOffsetY { id: hidingOffsetYMotion; to: root.lay.hidingOffsetY ?? 0; model: vm; modelProperty: "layout" }
    property real hidingOpacity: 1
    ModelAnimation on hidingOpacity { id: hidingOpacityMotion; to: root.lay.hidingOpacity ?? 1; model: vm; modelProperty: "layout" }
    property real hidingBlur: 0
    ModelAnimation on hidingBlur { id: hidingBlurMotion; to: root.lay.hidingBlur ?? 0; model: vm; modelProperty: "layout" }
    property real swipeUpScaleY: 1
    ModelAnimation on swipeUpScaleY { id: swipeUpScaleYMotion; to: root.lay.swipeUpScaleY ?? 1; model: vm; modelProperty: "layout" }
    property real swipeDownScaleY: 1
    ModelAnimation on swipeDownScaleY { id: swipeDownScaleYMotion; to: root.lay.swipeDownScaleY ?? 1; model: vm; modelProperty: "layout" }
    property real cutoutScale: 0.001
    ModelAnimation on cutoutScale { id: cutoutScaleMotion; to: vm.cutoutScale; model: vm; modelProperty: "cutoutScale" }

    // Drawn once while still: at rest with the player's bars moving, the notch is
    // drawn into one picture and the bars alone are drawn over it, each frame. The
    // bars leave their place in the player for `barsAway` while that lasts, and go
    // back before anything else moves. Parts that change while the bars play (the
    // progress row: its fill and time labels) leave with them (`leavesWithBars`), so
    // that their changes are drawn where they are instead of drawing the picture again.
    readonly property bool moving: [
        effectiveWidthMotion, currentHeightMotion, currentWidthMotion, stretchedWidthMotion,
        edgeStretchedWidthMotion, topCornerRadiusMotion, bottomCornerRadiusMotion, swipeOffsetXMotion,
        edgeOffsetXMotion, shadowOpacityMotion, shadowRadiusMotion, shadowOffsetYMotion, bodyPopXMotion,
        bodyPopYMotion, chevronPopXMotion, chevronPopYMotion, squeezeXMotion, squeezeYMotion,
        chevronOpacityMotion, contentOpacityProgressMotion, contentWidthScaleMotion, compactBlurMotion,
        stackTopPaddingMotion, hidingOffsetYMotion, hidingOpacityMotion, hidingBlurMotion, swipeUpScaleYMotion,
        swipeDownScaleYMotion, cutoutScaleMotion
    ].some(motion => motion.running)
    readonly property bool still: !moving && !!controller && controller.isExpanded && !controller.isExpanding
        && !controller.isCollapsing && root.hidingOpacity >= 1 && root.hidingBlur <= 0.05
    property Item barsAway: null
    property var companionsAway: []
    property Item barsWatched: null
    onStillChanged: placeBars()

    function findBars(item) {
        const children = item.children
        for (let i = 0; i < children.length; ++i) {
            const child = children[i]
            if (child.objectName === "waveform" && child.home !== undefined && child.visible) return child
            const found = findBars(child)
            if (found) return found
        }
        return null
    }

    function findCompanions(item, found) {
        const children = item.children
        for (let i = 0; i < children.length; ++i) {
            const child = children[i]
            if (child.leavesWithBars === true && child.home && child.visible && child.canLeavePlace) found.push(child)
            else findCompanions(child, found)
        }
        return found
    }

    function placeBars() {
        if (still && !barsWatched) barsWatched = findBars(expandedLayer)
        const bars = still ? barsWatched : null
        const away = !!bars && bars.visible && bars.canLeavePlace && bars.isPlaying && bars.isPaused !== true
        if (away && barsAway !== bars) {
            const companions = findCompanions(expandedLayer, [])
            for (const item of [bars].concat(companions)) {
                item.awayAt = item.home.mapToItem(awayLayer, 0, 0)
                item.parent = awayLayer
            }
            barsAway = bars
            companionsAway = companions
        } else if (!away && barsAway) {
            const back = [barsAway].concat(companionsAway)
            barsAway = null
            companionsAway = []
            for (const item of back) if (item && item.home) item.parent = item.home
        }
        if (!still) barsWatched = null
    }

    Connections {
        target: root.barsWatched
        function onIsPlayingChanged() { root.placeBars() }
        function onIsPausedChanged() { root.placeBars() }
        function onVisibleChanged() { root.placeBars() }
    }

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
                id: shadow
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

    // The still picture of the stack while the bars are away: drawn into a texture
    // when something in the stack changes, and copied each frame. It holds the
    // shadow and the flares, which reach past the stack.
    ShaderEffectSource {
        id: stillSource
        objectName: "stillPictureSource"
        // Only where something is drawn: the picture is blended over the screen each
        // frame, transparent pixels too. The flares reach past the body by the top
        // corner radius (the outline and the soft edge a few pixels more), not the
        // whole room the expanded layer keeps for them; the shadow counts while it shows.
        readonly property rect area: {
            if (!root.barsAway) return Qt.rect(0, 0, 0, 0)
            const flareReach = (root.lay.isNotchless ?? true) ? 0
                : Math.min(root.flareMargin, Math.max(0, root.topCornerRadius) + 4)
            const bodyLeft = (stack.width - root.stretchedWidth) / 2
            let left = Math.min(0, bodyLeft - flareReach)
            let right = Math.max(stack.width, bodyLeft + root.stretchedWidth + flareReach)
            let top = 0
            let bottom = stack.height
            if (root.shadowOpacity > 0) {
                left = Math.min(left, shadow.x)
                right = Math.max(right, shadow.x + shadow.width)
                top = Math.min(top, shadow.y)
                bottom = Math.max(bottom, shadow.y + shadow.height)
            }
            left = Math.floor(left)
            top = Math.floor(top)
            return Qt.rect(left, top, Math.ceil(right) - left, Math.ceil(bottom) - top)
        }
        readonly property bool shown: root.barsAway !== null
        visible: false
        sourceItem: shown ? stack : null
        hideSource: shown
        sourceRect: area
        width: area.width
        height: area.height
        smooth: false
    }
    // The parts of the picture's area that hold something: under the flares' reach
    // the body's sides hold nothing, so while no shadow shows there the flares' band
    // spans the whole area and the body below it only its own width (with the soft
    // edge and the outline's room). Only the parts are copied each frame: the rest
    // of the area is transparent pixels, and copying them drew nothing.
    readonly property rect stillTop: {
        const a = stillSource.area
        if (!stillSource.shown || a.width <= 0 || a.height <= 0) return Qt.rect(0, 0, 0, 0)
        if (root.shadowOpacity > 0 || (root.lay.isNotchless ?? true)) return a
        const band = Math.min(a.height, Math.ceil(Math.max(0, root.topCornerRadius) + stillEdge))
        return Qt.rect(a.x, a.y, a.width, band)
    }
    readonly property rect stillBelow: {
        const a = stillSource.area
        const top = stillTop
        if (top.height >= a.height) return Qt.rect(0, 0, 0, 0)
        const bodyLeft = (stack.width - root.stretchedWidth) / 2
        const left = Math.max(a.x, Math.floor(Math.min(0, bodyLeft) - stillEdge))
        const right = Math.min(a.x + a.width, Math.ceil(Math.max(stack.width, bodyLeft + root.stretchedWidth) + stillEdge))
        return right > left ? Qt.rect(left, top.y + top.height, right - left, a.y + a.height - top.y - top.height)
                            : Qt.rect(0, 0, 0, 0)
    }
    // How far the outline's soft edge and the contrast outline reach past the body.
    readonly property real stillEdge: 4

    // One part of the still picture over its own rectangle (in the stack's coordinates).
    component StillPart: ShaderEffect {
        property rect part
        readonly property rect area: stillSource.area
        visible: part.width > 0 && part.height > 0
        x: part.x
        y: part.y
        width: part.width
        height: part.height
        // The picture is drawn without blending over a clear window: nothing is drawn
        // under the notch, so its pixels, the transparent ones too, are what the screen
        // shows there, and an opaque quad neither reads nor blends what is under it.
        blending: !(root.Window.window && root.Window.window.color.a === 0)
        property var source: stillSource
        // Where the part lies in the picture, as fractions of it.
        property vector4d placement: area.width > 0 && area.height > 0
            ? Qt.vector4d((part.x - area.x) / area.width, (part.y - area.y) / area.height,
                          part.width / area.width, part.height / area.height)
            : Qt.vector4d(0, 0, 1, 1)
        vertexShader: "qrc:/Orvane/NotchViews/shaders/picturepart.vert.qsb"
        fragmentShader: "qrc:/Orvane/NotchViews/shaders/picturepart.frag.qsb"
    }
    Item {
        id: stillPicture
        objectName: "stillPicture"
        visible: stillSource.shown
        x: stack.x
        y: stack.y
        StillPart { objectName: "stillPictureTop"; part: root.stillTop }
        StillPart { objectName: "stillPictureBelow"; part: root.stillBelow }
    }

    // Where the bars and their companions are drawn while away from their place: over the still picture.
    Item {
        id: awayLayer
        objectName: "barsAwayLayer"
    }

    // The opening's effects, drawn once outside the window when the pointer first
    // comes near the notch. The software rasteriser compiles code for each state a
    // program is drawn in when first drawn, which the first opening's first frames
    // would otherwise wait for. The pieces repeat the opening's nesting (the masked
    // body holding the clipped, blurred view; the shadow; the blurred slots) and go
    // once drawn.
    Loader {
        id: warmUp
        objectName: "effectsWarmUp"
        x: -400
        y: -100
        property bool done: false
        property int framesLeft: 2
        active: !done && expandedLayer.approached && expandedLayer.masksOutline
        sourceComponent: Item {
            width: 140
            height: 32
            Item {
                width: 140
                height: 32
                layer.enabled: true
                layer.effect: AlphaMaskEffect { maskSource: warmMask }
                NotchShape { width: 140; height: 32; bottomCornerRadius: 8; topCornerRadius: 4 }
                Rectangle { x: 52; width: 36; height: 24; color: "black" }
                OutlineClip {
                    anchors.fill: parent
                    shape: Qt.rect(48, 0, 44, 32)
                    bottomRadius: 8
                    Item {
                        x: 48
                        width: 44
                        height: 32
                        layer.enabled: true
                        layer.smooth: true
                        layer.effect: BlurLayer { blur: 4 }
                        Rectangle { width: 20; height: 10; color: "white" }
                    }
                }
            }
            Item {
                id: warmMask
                width: 140
                height: 32
                visible: false
                NotchShape { width: 140; height: 32; bottomCornerRadius: 8; topCornerRadius: 4 }
            }
            OutlineShadow {
                shapeX: 48
                shapeWidth: 44
                shapeHeight: 32
                bottomCornerRadius: 8
                radius: 8
                strength: 1
                offsetY: 2
                hiddenRect: Qt.rect(52, 0, 36, 24)
            }
            Item {
                width: 44
                height: 32
                layer.enabled: true
                layer.smooth: true
                layer.effect: BlurLayer { blur: 4 }
                Rectangle { width: 20; height: 10; color: "white" }
            }
        }
        Connections {
            target: warmUp.item ? warmUp.item.Window.window : null
            function onFrameSwapped() {
                if (--warmUp.framesLeft <= 0) warmUp.done = true
            }
        }
    }

    readonly property real flareMargin: 48
}
