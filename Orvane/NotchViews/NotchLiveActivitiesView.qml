import QtQuick
import Orvane

// The compact live activity beside the notch: a leading column left of the camera
// housing and a trailing one right of it, each 35 points wide, with what the
// activity shows in them (the track's artwork and its meter, the padlock, the
// adjustment). Every number comes from the model; this file composes them and
// animates each with the motion the model recorded for it.
Item {
    id: view
    objectName: "liveActivitiesView"

    property NotchController controller
    // The root view's model, for the notch's press while a column is pressed.
    property NotchViewModel viewModel
    // The pointer over the notch, from the notch's hover (scene coordinates).
    property bool pointerHovered: false
    property point pointerScenePosition
    readonly property alias model: liveModel

    NotchLiveActivitiesModel {
        id: liveModel
        controller: view.controller
    }
    Component.onDestruction: liveModel.handleDisappear()

    readonly property var f: liveModel.frame
    readonly property var np: liveModel.nowPlaying
    readonly property var lk: liveModel.lock
    readonly property var adj: liveModel.adjusting
    readonly property var cal: liveModel.calendar
    readonly property bool calendarWithArtwork: activity === "isCalendar" && cal.nowPlayingAvailable === true
    readonly property string activity: liveModel.activity
    readonly property real columnHeight: f.columnHeight ?? 0

    // Pointer input reaches the columns only while an activity shows on the closed notch.
    enabled: f.hitTesting === true

    // animated values of the frame

    property real padX: 0
    ModelAnimation on padX { to: view.f.horizontalPadding ?? 0; model: liveModel; modelProperty: "frame" }
    property real bodyOpacity: 1
    ModelAnimation on bodyOpacity { to: view.f.opacity ?? 1; model: liveModel; modelProperty: "frame" }
    property real bodyBlur: 0
    ModelAnimation on bodyBlur { id: bodyBlurMotion; to: view.f.blur ?? 0; model: liveModel; modelProperty: "frame" }
    property real popX: 1
    ModelAnimation on popX { to: view.f.popX ?? 1; model: liveModel; modelProperty: "frame" }
    property real popY: 1
    ModelAnimation on popY { to: view.f.popY ?? 1; model: liveModel; modelProperty: "frame" }
    property real squeezeX: 1
    ModelAnimation on squeezeX { to: view.f.squeezeX ?? 1; model: liveModel; modelProperty: "frame" }
    property real squeezeY: 1
    ModelAnimation on squeezeY { to: view.f.squeezeY ?? 1; model: liveModel; modelProperty: "frame" }

    // animated values of the now-playing contents

    property real holderScale: 1
    ModelAnimation on holderScale { to: view.np.holderScale ?? 1; model: liveModel; modelProperty: "nowPlaying" }
    property real artworkOpacity: 1
    ModelAnimation on artworkOpacity { to: view.np.artworkOpacity ?? 1; model: liveModel; modelProperty: "nowPlaying" }
    property real slotPeekScale: 1
    ModelAnimation on slotPeekScale { to: view.np.slotPeekScale ?? 1; model: liveModel; modelProperty: "nowPlaying" }
    property real cornerRadius: 5
    ModelAnimation on cornerRadius { to: view.np.cornerRadius ?? 5; model: liveModel; modelProperty: "nowPlaying" }
    property real trailingPadding: 1
    ModelAnimation on trailingPadding { to: view.np.trailingPadding ?? 1; model: liveModel; modelProperty: "nowPlaying" }
    property real hoverOpacity: 1
    ModelAnimation on hoverOpacity { to: view.np.hoverOpacity ?? 1; model: liveModel; modelProperty: "nowPlaying" }
    property real hoverScale: 1
    ModelAnimation on hoverScale { to: view.np.hoverScale ?? 1; model: liveModel; modelProperty: "nowPlaying" }
    property real hoverBlur: 0
    ModelAnimation on hoverBlur { to: view.np.hoverBlur ?? 0; model: liveModel; modelProperty: "nowPlaying" }
    property real hoverBrightness: 0
    ModelAnimation on hoverBrightness { to: view.np.hoverBrightness ?? 0; model: liveModel; modelProperty: "nowPlaying" }
    property real hoverSaturation: 1
    ModelAnimation on hoverSaturation { to: view.np.hoverSaturation ?? 1; model: liveModel; modelProperty: "nowPlaying" }
    property real hoverGlyphOpacity: 0
    ModelAnimation on hoverGlyphOpacity { to: view.np.hoverGlyphOpacity ?? 0; model: liveModel; modelProperty: "nowPlaying" }
    property real hoverGlyphScale: 0.5
    ModelAnimation on hoverGlyphScale { to: view.np.hoverGlyphScale ?? 0.5; model: liveModel; modelProperty: "nowPlaying" }
    property real hoverGlyphBlur: 2
    ModelAnimation on hoverGlyphBlur { id: hoverGlyphBlurMotion; to: view.np.hoverGlyphBlur ?? 2; model: liveModel; modelProperty: "nowPlaying" }
    property real meterOpacity: 1
    ModelAnimation on meterOpacity { to: view.np.meterOpacity ?? 1; model: liveModel; modelProperty: "nowPlaying" }

    // animated values of the padlock (as the lock state's own change moved)

    property real shackleScaleX: 1
    ModelAnimation on shackleScaleX { to: view.lk.shackleScaleX ?? 1; model: liveModel; modelProperty: "lock" }
    property real shackleOffsetX: 0
    ModelAnimation on shackleOffsetX { to: view.lk.shackleOffsetX ?? 0; model: liveModel; modelProperty: "lock" }
    property real bodyOffsetX: 0
    ModelAnimation on bodyOffsetX { to: view.lk.bodyOffsetX ?? 0; model: liveModel; modelProperty: "lock" }

    readonly property var glyphTransition: Transitions.combined(Transitions.scale(0.00001), Transitions.blurReplace(true))
    readonly property var symbolTransition: Transitions.combined(Transitions.scale(0.00001), Transitions.opacity())

    // the two columns, popped and squeezed with the notch about its top centre

    Item {
        id: body
        objectName: "liveActivitiesBody"
        anchors.fill: parent
        opacity: view.bodyOpacity
        layer.enabled: (view.bodyBlur > 0.05 || bodyBlurMotion.running) && opacity > 0
        layer.smooth: true
        layer.effect: BlurLayer { blur: view.bodyBlur }
        transform: [
            Scale { origin.x: body.width / 2; xScale: view.popX; yScale: view.popY },
            Scale { origin.x: body.width / 2; xScale: view.squeezeX; yScale: view.squeezeY }
        ]

        Repeater {
            model: [true, false]
            delegate: columnComponent
        }
    }

    Component {
        id: columnComponent
        Item {
            id: column
            required property bool modelData
            readonly property bool leading: modelData
            objectName: leading ? "leadingActivityColumn" : "trailingActivityColumn"
            x: leading ? view.padX : body.width - view.padX - width
            readonly property string side: leading ? "leading" : "trailing"
            function value(name, fallback) { return view.f[column.side + name] ?? fallback }

            property real columnOpacity: 0
            ModelAnimation on columnOpacity { to: column.value("Opacity", 0); model: liveModel; modelProperty: "frame" }
            property real columnBlur: 10
            ModelAnimation on columnBlur { id: columnBlurMotion; to: column.value("Blur", 10); model: liveModel; modelProperty: "frame" }
            property real widthScale: 0.1
            ModelAnimation on widthScale { to: column.value("WidthScale", 0.1); model: liveModel; modelProperty: "frame" }
            property real elevatedScaleX: 1
            ModelAnimation on elevatedScaleX { to: column.value("ElevatedScaleX", 1); model: liveModel; modelProperty: "frame" }
            property real pressedScaleY: 1
            ModelAnimation on pressedScaleY { to: column.value("PressedScaleY", 1); model: liveModel; modelProperty: "frame" }
            property real expandedScale: 1
            ModelAnimation on expandedScale { to: column.value("ExpandedScale", 1); model: liveModel; modelProperty: "frame" }
            property real pullScale: 1
            ModelAnimation on pullScale { to: column.value("PullScale", 1); model: liveModel; modelProperty: "frame" }

            // The column's frame sits a point low (its top padding); its content is
            // drawn a point higher again.
            width: view.f.columnWidth ?? 35
            height: view.columnHeight
            y: (view.height - height) / 2 + 1
            opacity: columnOpacity
            layer.enabled: (columnBlur > 0.05 || columnBlurMotion.running) && opacity > 0
            layer.smooth: true
            layer.effect: BlurLayer { blur: column.columnBlur }
            readonly property real outerEdge: leading ? 0 : width
            transform: [
                Scale { origin.x: column.leading ? column.width / 2 : column.width; origin.y: column.height / 2; xScale: column.widthScale },
                Scale { origin.x: column.outerEdge; origin.y: column.height / 2; xScale: column.elevatedScaleX },
                Scale { origin.x: column.outerEdge; origin.y: column.height / 2; yScale: column.pressedScaleY },
                Scale { origin.x: column.outerEdge; origin.y: column.height / 2; xScale: column.expandedScale; yScale: column.expandedScale },
                Scale { origin.x: column.outerEdge; origin.y: column.height / 2; xScale: column.pullScale; yScale: column.pullScale }
            ]

            Item {
                id: contentHolder
                objectName: column.side + "ActivityContent"
                anchors.fill: parent
                transform: Translate { y: -1 }

                Loader {
                    anchors.fill: parent
                    sourceComponent: {
                        if (column.leading) {
                            if (view.activity === "isLocked") return lockComponent
                            if (view.activity === "isAdjusting") return adjustingLeadingComponent
                            if (view.activity === "isCalendar") return calendarLeadingComponent
                            return null
                        }
                        if (view.activity === "isAdjusting") return adjustingTrailingComponent
                        if (view.activity === "isCalendar") return calendarTrailingComponent
                        if (view.activity === "isPlaying") return nowPlayingTrailingComponent
                        return null
                    }
                }
                // The artwork holder comes and goes with its own blur-replace. It lies
                // beneath the content above, so the calendar's badge sits on the artwork.
                Loader {
                    anchors.fill: parent
                    z: -1
                    active: column.leading
                    sourceComponent: artworkSlotComponent
                }
            }

            // The whole frame takes the pointer; a click goes to this column only,
            // while a press still squeezes the notch.
            MouseArea {
                objectName: column.side + "ActivityClickArea"
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton
                onPressed: if (view.viewModel) view.viewModel.handlePressChanged()
                onPositionChanged: if (pressed && view.viewModel) view.viewModel.handlePressChanged()
                onReleased: if (view.viewModel) view.viewModel.handlePressEnded()
                onCanceled: if (view.viewModel) view.viewModel.handlePressEnded()
                onClicked: (mouse) => column.leading ? liveModel.handleLeadingTap(mouse.modifiers) : liveModel.handleTrailingTap()
            }
            // The notch's own hover reports where the pointer is; a column under it
            // is hovered (one hover area, so the notch and the column both see it).
            readonly property bool hovered: view.enabled && view.pointerHovered
                                            && column.contains(column.mapFromItem(null, view.pointerScenePosition))
            onHoveredChanged: liveModel.dispatchHover(column.leading, hovered)
        }
    }

    // the artwork slot (leading, now playing)

    Component {
        id: artworkSlotComponent
        // Fills the column; the slot hangs from its leading edge.
        Item {
            Item {
                id: slot
                objectName: "artworkSlot"
                readonly property real side: view.np.slotSide ?? 20
                width: (view.np.slotLeadingPadding ?? 7) + side
                height: side
                y: (view.columnHeight - height) / 2 + (view.np.slotOffsetY ?? 0)
                // Under the calendar glyph the slot does not grow with the peek; the
                // calendar content as a whole does.
                readonly property real peekScale: view.activity === "isCalendar" ? view.calendarContentPeekScale : view.slotPeekScale
                transform: Scale { xScale: slot.peekScale; yScale: slot.peekScale }

                KeyedTransition {
                    id: holder
                    objectName: "artworkHolder"
                    x: view.np.slotLeadingPadding ?? 7
                    width: slot.side
                    height: slot.side
                    key: view.activity === "isPlaying" ? "artwork" : view.calendarWithArtwork ? "calendarArtwork" : null
                    // Beneath the calendar glyph it grows in from a blur.
                    transition: key === "calendarArtwork" || (key === null && view.activity === "isCalendar")
                                ? Transitions.combined(Transitions.modifier(Transitions.blur(4), Transitions.blur(0)), Transitions.scale(0.6))
                                : Transitions.blurReplace(true)
                    animation: view.activity === "isCalendar" ? Motion.springDuration(0.5, 0.375) : undefined
                    model: view.controller
                    modelProperty: "liveActivity"
                    delegate: Item {
                        property var key
                        width: slot.side
                        height: slot.side
                        implicitWidth: slot.side
                        implicitHeight: slot.side
                        scale: view.holderScale
                        Item {
                            objectName: "nowPlayingArtwork"
                            anchors.fill: parent
                            opacity: view.artworkOpacity
                            Rectangle {
                                objectName: "artworkPlaceholder"
                                anchors.fill: parent
                                visible: view.np.hasArtwork !== true
                                radius: view.np.baseCornerRadius ?? 5
                                // Black brightened by 0.08.
                                color: Qt.rgba(0.08, 0.08, 0.08, 1)
                                SymbolImage {
                                    anchors.centerIn: parent
                                    name: "music.note"
                                    pointSize: 9
                                    weight: "semibold"
                                    color: Qt.rgba(0.557, 0.557, 0.576, 0.55)
                                }
                            }
                            ArtworkTransition {
                                objectName: "artworkTransition"
                                anchors.fill: parent
                                identity: view.np.artworkIdentity ?? "no-artwork"
                                contentRevision: 0
                                cornerRadius: view.cornerRadius
                                mirrored: view.np.mirrored === true
                                transitionEnabled: view.np.transitionEnabled !== false
                                blendMode: "normal"
                                source: view.np.artworkSource ?? ""
                            }
                        }
                    }
                }
            }
        }
    }

    // the trailing side (now playing)

    Component {
        id: nowPlayingTrailingComponent
        Item {
            id: trailing
            // A 34-point frame, centred in the column's trailing-aligned 35.
            readonly property real frameWidth: 34
            readonly property string layerKind: view.np.layer ?? "none"
            readonly property real side: view.np.artworkSide ?? 20
            readonly property real focusSide: view.np.focusFrameSide ?? 20
            readonly property real contentWidth: layerKind === "focusSymbol" ? Math.max(side, focusSide) : side
            readonly property var layerKey: layerKind === "focusSymbol" ? "focus:" + (view.np.focusSymbol ?? "")
                                          : layerKind === "none" ? null : layerKind

            Item {
                id: stack
                objectName: "trailingStack"
                width: trailing.contentWidth
                height: parent.height
                x: (parent.width - trailing.frameWidth) + (trailing.frameWidth - trailing.contentWidth - view.trailingPadding) / 2

                KeyedTransition {
                    id: firstLayer
                    objectName: "trailingFirstLayer"
                    anchors.fill: parent
                    key: trailing.layerKey
                    transition: trailing.layerKind === "playPause" ? view.symbolTransition : view.glyphTransition
                    model: liveModel
                    modelProperty: "nowPlaying"
                    delegate: Item {
                        id: layerItem
                        required property var key
                        readonly property string kind: String(key).startsWith("focus:") ? "focusSymbol" : String(key)
                        implicitWidth: kind === "focusSymbol" ? trailing.focusSide : trailing.side
                        implicitHeight: implicitWidth
                        Loader {
                            anchors.fill: parent
                            sourceComponent: layerItem.kind === "waveform" ? meterComponent
                                           : layerItem.kind === "focusSymbol" ? focusComponent
                                           : layerItem.kind === "playPause" ? playPauseComponent : null
                        }
                    }
                }

                // Revealed while hovered, over the dimmed meter or Focus symbol.
                SymbolImage {
                    id: hoverGlyph
                    objectName: "hoverPlayPause"
                    visible: view.np.hasHoverGlyph === true
                    anchors.centerIn: parent
                    name: view.np.playPauseSymbol ?? "play.fill"
                    pointSize: 12
                    color: "white"
                    opacity: view.hoverGlyphOpacity
                    scale: view.hoverGlyphScale
                    layer.enabled: (view.hoverGlyphBlur > 0.05 || hoverGlyphBlurMotion.running) && opacity > 0
                    layer.smooth: true
                    layer.effect: BlurLayer { blur: view.hoverGlyphBlur }
                }
            }
        }
    }

    Component {
        id: meterComponent
        LiveActivityHoverEffects {
            objectName: "meter"
            hoverOpacity: view.hoverOpacity
            hoverScale: view.hoverScale
            hoverBlur: view.hoverBlur
            brightness: view.hoverBrightness
            saturation: view.hoverSaturation
            Waveform {
                objectName: "waveform"
                anchors.fill: parent
                opacity: view.meterOpacity
                isPlaying: view.np.isPlaying === true
                isPaused: view.np.meterPaused === true
                color: view.np.meterColor ?? "grey"
                artworkSource: view.np.cutoutSource ?? ""
                amplitudeWidth: 2
                amplitudeHeight: 12
                amplitudeCount: 5
                amplitudeSpacing: 1.5
                duration: 0.2
                pauseDuration: 0.3
                audioSourceRevision: view.np.songChangeToken ?? 0
                usesLiveSpectrum: view.np.usesLiveSpectrum === true
            }
        }
    }

    Component {
        id: focusComponent
        LiveActivityHoverEffects {
            id: focusSymbol
            objectName: "focusSymbol"
            hoverOpacity: view.hoverOpacity
            hoverScale: view.hoverScale
            hoverBlur: view.hoverBlur
            brightness: view.hoverBrightness
            saturation: view.hoverSaturation
            readonly property real symbolSize: view.np.focusSymbolSize ?? 14
            readonly property bool hasArtwork: (view.np.cutoutSource ?? "").length > 0

            // The symbol in the palette's tint, or a window onto the artwork.
            SymbolImage {
                id: template
                objectName: "focusTemplate"
                // Aligned to the trailing edge of its frame.
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.verticalCenterOffset: view.np.focusOffsetY ?? 0
                name: view.np.focusSymbol ?? ""
                pointSize: focusSymbol.symbolSize
                weight: "semibold"
                color: view.np.focusTint ?? "grey"
                // An artwork that gives no picture leaves the tinted symbol.
                visible: !(focusSymbol.hasArtwork && artworkWindow.hasContents)
            }
            SymbolImage {
                id: focusMask
                anchors.fill: template
                name: template.name
                pointSize: template.pointSize
                weight: template.weight
                color: "white"
                visible: false
            }
            ArtworkWindow {
                id: artworkWindow
                objectName: "focusWindow"
                anchors.fill: focusMask
                source: view.np.cutoutSource ?? ""
                maskSource: focusMask
            }
        }
    }

    Component {
        id: playPauseComponent
        Item {
            objectName: "playPause"
            opacity: 0.85
            SymbolImage {
                anchors.centerIn: parent
                name: view.np.playPauseSymbol ?? "play.fill"
                pointSize: 12
                color: view.np.playPauseColor ?? "grey"
            }
        }
    }

    // the padlock (leading, locked screen)

    Component {
        id: lockComponent
        Item {
            Item {
                id: padlock
                objectName: "lockGlyph"
                x: view.lk.leadingPadding ?? 7
                width: view.lk.frameSide ?? 20
                height: width
                y: (view.columnHeight - height) / 2 + (view.lk.offsetY ?? -0.5)
                opacity: 0.9

                Item {
                    id: shackle
                    objectName: "lockShackle"
                    width: view.lk.imageSide ?? 16
                    height: width
                    anchors.centerIn: parent
                    transform: [
                        Scale { origin.x: shackle.width; xScale: view.shackleScaleX },
                        Translate { x: view.shackleOffsetX }
                    ]
                    Image {
                        anchors.fill: parent
                        source: "qrc:/Orvane/Resources/images/lock.top.svg"
                        sourceSize: Qt.size(width * 2, height * 2)
                        smooth: true
                    }
                }
                Item {
                    id: lockBody
                    objectName: "lockBody"
                    width: view.lk.imageSide ?? 16
                    height: width
                    anchors.centerIn: parent
                    transform: Translate { x: view.bodyOffsetX }
                    Image {
                        anchors.fill: parent
                        source: "qrc:/Orvane/Resources/images/lock.bottom.svg"
                        sourceSize: Qt.size(width * 2, height * 2)
                        smooth: true
                    }
                }
            }
        }
    }

    // the calendar (the next event)

    property color calendarTint: cal.tint ?? "transparent"
    ModelAnimation on calendarTint { to: view.cal.tint ?? "transparent"; animation: Motion.spring(0.2, 1.0) }
    property real calendarContentPeekScale: 1
    ModelAnimation on calendarContentPeekScale { to: view.cal.contentPeekScale ?? 1; model: liveModel; modelProperty: "calendar" }
    property real calendarGlyphPeekScale: 1
    ModelAnimation on calendarGlyphPeekScale { to: view.cal.glyphPeekScale ?? 1; model: liveModel; modelProperty: "calendar" }
    property real badgeOffsetX: 0
    ModelAnimation on badgeOffsetX { to: view.cal.badgeOffsetX ?? 0; animation: Motion.springDuration(0.45, 0.375) }
    property real badgeOffsetY: 0
    ModelAnimation on badgeOffsetY { to: view.cal.badgeOffsetY ?? 0; animation: Motion.springDuration(0.45, 0.375) }
    property real badgeCircleLine: 0
    ModelAnimation on badgeCircleLine { to: view.cal.circleLineWidth ?? 0; animation: Motion.springDuration(0.45, 0.375) }
    readonly property var timerMotion: cal.isWidening === true ? Motion.none() : Motion.springDuration(0.5, 0.45)
    // With the change that moved them: the hover's spring, or the one the model
    // keys on the event starting or ending.
    property real timerOpacity: 1
    ModelAnimation on timerOpacity { to: view.cal.timerOpacity ?? 1; model: liveModel; modelProperty: "calendar" }
    property real timerScale: 1
    ModelAnimation on timerScale { to: view.cal.timerScale ?? 1; model: liveModel; modelProperty: "calendar" }
    property real timerBlur: 0
    ModelAnimation on timerBlur { to: view.cal.timerBlur ?? 0; animation: Motion.spring(0.2, 1.0) }
    property real timerBrightness: 0
    ModelAnimation on timerBrightness { to: view.cal.timerBrightness ?? 0; animation: Motion.spring(0.2, 1.0) }
    property real timerSaturation: 1
    ModelAnimation on timerSaturation { to: view.cal.timerSaturation ?? 1; animation: Motion.spring(0.2, 1.0) }
    property real cameraOpacity: 0
    ModelAnimation on cameraOpacity { to: view.cal.cameraOpacity ?? 0; animation: Motion.spring(0.2, 1.0) }
    property real cameraScale: 0.5
    ModelAnimation on cameraScale { to: view.cal.cameraScale ?? 0.5; animation: Motion.spring(0.2, 1.0) }
    property real cameraBlur: 2
    ModelAnimation on cameraBlur { id: cameraBlurMotion; to: view.cal.cameraBlur ?? 2; animation: Motion.spring(0.2, 1.0) }
    property real ringProgress: 0
    ModelAnimation on ringProgress { to: view.cal.progress ?? 0; animation: Motion.spring(0.3, 1.0) }
    readonly property var calendarGlyphTransition: Transitions.combined(Transitions.modifier(Transitions.blur(4), Transitions.blur(0)), Transitions.scale(0.6))

    Component {
        id: calendarLeadingComponent
        Item {
            id: calendarLeading
            objectName: "calendarLeading"
            // The glyph hangs from the column's leading edge, a point low, and grows
            // about its top leading corner while its peek shows.
            Item {
                id: calendarGlyph
                objectName: "calendarGlyph"
                visible: view.cal.hasEvent === true
                readonly property real size: view.cal.glyphSize ?? 14
                x: view.cal.glyphLeadingPadding ?? 9
                y: (view.columnHeight - size) / 2 + 1
                width: size
                height: size
                transform: [
                    Scale { xScale: view.calendarContentPeekScale; yScale: view.calendarContentPeekScale
                            origin.x: -calendarGlyph.x; origin.y: -calendarGlyph.y },
                    Scale { xScale: view.calendarGlyphPeekScale; yScale: view.calendarGlyphPeekScale }
                ]

                // The whole glyph, while no track holds the column.
                KeyedTransition {
                    objectName: "calendarFullGlyph"
                    anchors.fill: parent
                    key: view.cal.nowPlayingAvailable === true ? null : "full"
                    transition: view.calendarGlyphTransition
                    animation: Motion.springDuration(0.5, 0.375)
                    delegate: Item {
                        property var key
                        implicitWidth: calendarGlyph.size
                        implicitHeight: calendarGlyph.size
                        CalendarBadgeGlyph {
                            anchors.centerIn: parent
                            width: implicitWidth
                            height: implicitHeight
                            pointSize: calendarGlyph.size
                            badgeColor: view.cal.fullGlyphPaintsBadge === true ? view.calendarTint : "transparent"
                            calendarColor: view.calendarTint
                        }
                    }
                }
                // The badge, set off from the artwork by a black ring while a track plays.
                Item {
                    objectName: "calendarBadge"
                    anchors.fill: parent
                    transform: Translate { x: view.badgeOffsetX; y: view.badgeOffsetY }
                    // The circle's outline is stroked on its edge, half outside: a
                    // Rectangle's border lies inside, so the circle grows by the line
                    // and the clock face leaves a black ring round it on the artwork.
                    Rectangle {
                        objectName: "calendarBadgeCircle"
                        readonly property real s: calendarGlyph.size / 14
                        width: (view.cal.circleWidth ?? 7) + view.badgeCircleLine
                        height: (view.cal.circleHeight ?? 7.25) + view.badgeCircleLine
                        radius: Math.min(width, height) / 2
                        x: (parent.width - width) / 2 + 5.75 * s
                        y: (parent.height - height) / 2 + 2.75 * s
                        color: "black"
                        border.color: "black"
                        border.width: view.badgeCircleLine
                        antialiasing: true
                    }
                    CalendarBadgeGlyph {
                        anchors.centerIn: parent
                        width: implicitWidth
                        height: implicitHeight
                        pointSize: calendarGlyph.size
                        badgeColor: view.calendarTint
                        calendarColor: "transparent"
                    }
                }
            }
        }
    }

    Component {
        id: calendarTrailingComponent
        Item {
            objectName: "calendarTrailing"
            visible: view.cal.hasEvent === true
            // A 34-point frame aligned trailing, inside the column's padding.
            Item {
                id: timerFrame
                width: 34
                height: parent.height
                x: parent.width - width - (view.f.calendarTrailingPadding ?? 9)

                LiveActivityHoverEffects {
                    objectName: "calendarTimer"
                    anchors.fill: parent
                    hoverOpacity: view.timerOpacity
                    hoverScale: view.timerScale
                    hoverBlur: view.timerBlur
                    brightness: view.timerBrightness
                    saturation: view.timerSaturation

                    KeyedTransition {
                        anchors.fill: parent
                        contentAlignment: Qt.AlignRight | Qt.AlignVCenter
                        key: view.cal.timer === "ring" || view.cal.timer === "countdown" ? view.cal.timer : null
                        transition: view.glyphTransition
                        animation: view.timerMotion
                        delegate: Item {
                            id: timerItem
                            required property var key
                            implicitWidth: key === "ring" ? (view.cal.ringSize ?? 14) + (view.cal.ringTrailingPadding ?? 1) : 34
                            implicitHeight: 16
                            CircularProgress {
                                objectName: "calendarRing"
                                visible: timerItem.key === "ring"
                                x: -lineWidth / 2
                                anchors.verticalCenter: parent.verticalCenter
                                width: implicitWidth
                                height: implicitHeight
                                progress: view.ringProgress
                                color: view.calendarTint
                                size: view.cal.ringSize ?? 14
                                lineWidth: view.cal.ringLineWidth ?? 2.5
                            }
                            NumericText {
                                objectName: "calendarCountdown"
                                visible: timerItem.key === "countdown"
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                text: view.cal.countdownText ?? ""
                                countsDown: false
                                color: view.calendarTint
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                                font.letterSpacing: -0.25
                                animation: Motion.spring(0.5, 1.0)
                            }
                        }
                    }
                }

                // The camera over an event with a meeting link, while hovered.
                SymbolImage {
                    objectName: "calendarCamera"
                    visible: view.cameraOpacity > 0.001
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    name: "video.fill"
                    pointSize: 11.5
                    color: view.cal.cameraColor ?? "grey"
                    opacity: view.cameraOpacity
                    scale: view.cameraScale
                    layer.enabled: (view.cameraBlur > 0.05 || cameraBlurMotion.running) && opacity > 0
                    layer.smooth: true
                    layer.effect: BlurLayer { blur: view.cameraBlur }
                }
            }
        }
    }

    // the adjustment (drawn black over the rose notch)

    Component {
        id: adjustingLeadingComponent
        Item {
            SymbolImage {
                objectName: "adjustingArrow"
                x: view.adj.arrowPadding ?? 10
                anchors.verticalCenter: parent.verticalCenter
                name: "arrow.up.and.down"
                pointSize: view.adj.arrowSize ?? 13.5
                color: "black"
            }
        }
    }
    Component {
        id: adjustingTrailingComponent
        Item {
            NumericText {
                objectName: "adjustingValue"
                anchors.right: parent.right
                anchors.rightMargin: view.adj.trailingPadding ?? 9.5
                anchors.verticalCenter: parent.verticalCenter
                text: view.adj.text ?? ""
                color: "black"
                font.pixelSize: 13
                font.weight: Font.Medium
                font.letterSpacing: 0.1
                animation: Motion.spring(0.5, 1.0)
            }
        }
    }
}
