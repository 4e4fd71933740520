import QtQuick
import Orvane

// The now-playing block: artwork, titles and waveform slot, the progress row,
// the transport strip and, on demand, the volume row. The expanded notch shows
// it in a full and a compact form, the lock screen in a translucent one; its
// users pass the inputs below. It reads everything from the models through its
// MediaPlayerModel and keeps no state of its own.
Item {
    id: player
    property NotchController notchController
    property bool compensatesForNotch: false
    property bool hasExpand: false
    property bool hasTranslucency: false
    property string blendMode: "normal"
    property bool centerMarqueeText: false
    property bool compactMode: false
    property color titleSymbolColor: Qt.rgba(gray.r, gray.g, gray.b, 0.85)
    // A number, or undefined for none (the row follows the notch's width).
    property var fixedProgressSectionWidth: undefined
    property bool showsControlHoverEffect: true
    property bool allowsArtworkFlip: true
    // The artwork tap's action: a function, or null for the default. (QML keeps
    // names starting with "on" for signal handlers, so the
    // input `onArtworkTap` takes this name and a function.)
    property var artworkTapAction: null
    property var controlStripSnapshotImage: undefined
    property var controlStripSnapshotSize: undefined
    property var controlStripSnapshotScale: undefined
    // "light" or "dark" forced by the host (the lock screen's card); empty follows the system.
    property string colorScheme: ""

    readonly property alias model: playerModel
    // The appearance the whole player draws in: the forced scheme, else the system's.
    readonly property bool dark: playerModel.dark
    readonly property color gray: ColorPalette.colorFor("SystemGray", dark)
    readonly property real artworkSide: compactMode ? 55 : 56
    readonly property real buttonCornerRadius: compactMode ? 13.5 : 16
    readonly property real topPadding: hasExpand ? 18 : 16
    readonly property real leadingPadding: 18
    readonly property real trailingPadding: compactMode ? 16 : 18
    readonly property real bottomPadding: hasExpand ? 16 : 14
    readonly property real rowSpacing: compactMode ? 2.5 : 8
    readonly property var art: playerModel.artwork
    readonly property var vol: playerModel.volume
    readonly property bool volumePlaced: vol.placed === true

    implicitWidth: leadingPadding + trailingPadding + 300
    implicitHeight: topPadding + rows.implicitHeight + bottomPadding

    MediaPlayerModel {
        id: playerModel
        notchController: player.notchController
        hasExpand: player.hasExpand
        hasTranslucency: player.hasTranslucency
        compactMode: player.compactMode
        allowsArtworkFlip: player.allowsArtworkFlip
        blendMode: player.blendMode
        fixedProgressSectionWidth: player.fixedProgressSectionWidth
        hasStripSnapshot: !!player.controlStripSnapshotImage && !!player.controlStripSnapshotSize
        colorScheme: player.colorScheme
    }
    Component.onCompleted: playerModel.registerPart("player", player)
    function registerPart(name, item) { playerModel.registerPart(name, item) }

    Column {
        id: rows
        objectName: "rows"
        x: player.leadingPadding
        y: player.topPadding
        width: Math.max(0, player.width - player.leadingPadding - player.trailingPadding)
        spacing: player.rowSpacing

        // Row 1: artwork, then titles and waveform slot (compact: artwork alone).
        Item {
            id: topRow
            objectName: "topRow"
            width: rows.width
            height: Math.max(player.artworkSide, player.compactMode ? 0 : Math.max(titlesFull.implicitHeight, slot.implicitHeight))
                    + (player.compactMode ? 0 : 4)

            Item {
                id: artworkSlot
                objectName: "artworkSlot"
                width: player.artworkSide
                height: player.artworkSide
                ScaleFadeButtonStyle {
                    id: artworkButton
                    anchors.fill: parent
                    enabled: player.artworkTapAction !== null || player.hasExpand
                    onClicked: {
                        if (player.artworkTapAction) player.artworkTapAction()
                        else playerModel.openSourceApp()
                    }
                    contentItem: Item {
                        id: artwork
                        objectName: "artwork"
                        Component.onCompleted: playerModel.registerPart("artwork", artwork)
                        ModelAnimation on scale { to: player.art.scale !== undefined ? player.art.scale : 1; animation: Motion.springDuration(0.6, 0.4) }
                        BlendModeItem {
                            id: artworkImage
                            objectName: "artworkImage"
                            anchors.fill: parent
                            blendMode: player.art.blendMode !== undefined ? player.art.blendMode : "normal"
                            Component.onCompleted: playerModel.registerPart("artworkImage", artworkImage)
                            ModelAnimation on opacity { to: player.art.opacity !== undefined ? player.art.opacity : 1; animation: Motion.springDuration(0.6, 0.4) }
                            Rectangle {
                                id: placeholder
                                objectName: "artworkPlaceholder"
                                anchors.fill: parent
                                visible: player.art.hasImage !== true
                                radius: 12
                                readonly property color fill: player.art.placeholderFill !== undefined ? player.art.placeholderFill : "black"
                                readonly property real lift: player.art.placeholderBrightness !== undefined ? player.art.placeholderBrightness : 0.08
                                color: Qt.rgba(Math.min(1, fill.r + lift), Math.min(1, fill.g + lift), Math.min(1, fill.b + lift), 1)
                                SymbolImage {
                                    anchors.centerIn: parent
                                    name: "music.note"
                                    pointSize: 21.5
                                    weight: "semibold"
                                    color: Qt.rgba(player.gray.r, player.gray.g, player.gray.b, 0.425)
                                }
                            }
                            ArtworkTransition {
                                objectName: "artworkTransition"
                                anchors.fill: parent
                                identity: player.art.identity
                                contentRevision: player.art.contentRevision !== undefined ? player.art.contentRevision : 0
                                cornerRadius: player.art.cornerRadius !== undefined ? player.art.cornerRadius : 12
                                mirrored: player.art.isMirrored === true
                                transitionEnabled: player.art.isTransitionEnabled !== false
                                blendMode: "normal"
                                source: player.art.source !== undefined ? player.art.source : ""
                            }
                        }
                    }
                }
            }

            MediaPlayerTitles {
                id: titlesFull
                objectName: "titlesBeside"
                visible: !player.compactMode
                x: player.artworkSide + 11.5
                width: Math.max(0, topRow.width - x - 11.5 - slot.implicitWidth)
                model: playerModel
                compactMode: false
                centerMarqueeText: player.centerMarqueeText
                compensatesForNotch: player.compensatesForNotch
                hasExpand: player.hasExpand
                titleSymbolColor: player.titleSymbolColor
                blendMode: player.blendMode
                Component.onCompleted: if (!player.compactMode) playerModel.registerPart("title", titlesFull)
            }

            MediaPlayerWaveformSlot {
                id: slot
                objectName: "waveformSlot"
                visible: !player.compactMode
                x: topRow.width - implicitWidth
                width: implicitWidth
                height: implicitHeight
                model: playerModel
                compensatesForNotch: player.compensatesForNotch
                blendMode: player.blendMode
            }
        }

        // Row 2: progress (not in compact form).
        MediaProgressSection {
            id: progress
            objectName: "progressSection"
            visible: !player.compactMode
            anchors.horizontalCenter: parent.horizontalCenter
            width: width_
            height: implicitHeight
            model: playerModel
            blendMode: player.blendMode
            Component.onCompleted: playerModel.registerPart("progress", progress)
        }

        // Row 3: titles under the artwork (compact form).
        MediaPlayerTitles {
            id: titlesCompact
            objectName: "titlesBelow"
            visible: player.compactMode
            width: rows.width
            height: visible ? implicitHeight : 0
            model: playerModel
            compactMode: true
            centerMarqueeText: player.centerMarqueeText
            compensatesForNotch: player.compensatesForNotch
            hasExpand: player.hasExpand
            titleSymbolColor: player.titleSymbolColor
            blendMode: player.blendMode
            Component.onCompleted: if (player.compactMode) playerModel.registerPart("title", titlesCompact)
        }

        // Row 4: the strip, or while the notch changes size its still image with
        // a live play/pause button in the middle.
        Item {
            id: stripSlot
            objectName: "stripSlot"
            width: rows.width
            height: 46 + topGap
            readonly property real topGap: player.hasExpand && !player.compactMode ? 4 : 0
            readonly property bool snapshot: playerModel.showsStripSnapshot

            // The strip keeps its own height (40 in the compact form), centred in the slot's 46.
            MediaControlStrip {
                id: strip
                objectName: "controlStrip"
                visible: !stripSlot.snapshot
                y: stripSlot.topGap + (46 - height) / 2
                width: parent.width
                height: implicitHeight
                model: playerModel
                notchController: player.notchController
                compactMode: player.compactMode
                hasExpand: player.hasExpand
                blendMode: player.blendMode
                buttonCornerRadius: player.buttonCornerRadius
                showsControlHoverEffect: player.showsControlHoverEffect
                registerPart: function(name, item) { playerModel.registerPart(name, item) }
            }

            Item {
                id: snapshotForm
                objectName: "stripSnapshot"
                visible: stripSlot.snapshot
                y: stripSlot.topGap
                width: parent.width
                height: 46
                readonly property size shotSize: player.controlStripSnapshotSize ? player.controlStripSnapshotSize : Qt.size(0, 0)
                readonly property real shotScale: player.controlStripSnapshotScale ? player.controlStripSnapshotScale : 1
                // Everything but a 48-point band in the middle, where the live button sits.
                Repeater {
                    model: stripSlot.snapshot ? 2 : 0
                    delegate: Item {
                        required property int index
                        readonly property real side: Math.max(0, (snapshotForm.shotSize.width - 48) / 2)
                        x: (snapshotForm.width - snapshotForm.shotSize.width) / 2 + (index === 0 ? 0 : side + 48)
                        y: (snapshotForm.height - snapshotForm.shotSize.height) / 2
                        width: side
                        height: snapshotForm.shotSize.height
                        clip: true
                        SnapshotView {
                            x: index === 0 ? 0 : -(parent.side + 48)
                            image: player.controlStripSnapshotImage
                            snapshotSize: snapshotForm.shotSize
                            imageScale: snapshotForm.shotScale
                        }
                    }
                }
                MediaPlayPauseButton {
                    objectName: "snapshotPlayPause"
                    anchors.centerIn: parent
                    width: 48
                    height: strip.implicitHeight
                    model: playerModel
                    notchController: player.notchController
                    compactMode: player.compactMode
                    cornerRadius: player.buttonCornerRadius
                    showsHoverEffect: player.showsControlHoverEffect
                }
            }
        }

        // Row 5: the volume row (never in compact form).
        Item {
            id: volumeRow
            objectName: "volumeRow"
            visible: player.volumePlaced
            width: rows.width
            readonly property real padTop: player.hasExpand ? 4 : 2
            readonly property real padBottom: player.hasExpand ? 0 : 7
            height: visible ? padTop + (player.vol.hasContent ? 12 : 0) + padBottom : 0

            KeyedTransition {
                id: volumeContent
                y: volumeRow.padTop
                width: parent.width
                height: 12
                key: player.vol.hasContent === true ? "volume" : undefined
                transition: Transitions.modifier(Transitions.slideBlurScale(0, 8, -12, 0.875, 0.95, 0.5, 0),
                                                 Transitions.slideBlurScale(1, 0, 0, 1, 1, 0.5, 0))
                model: player.notchController
                modelProperty: "hasOutput"
                contentAlignment: Qt.AlignTop | Qt.AlignHCenter
                delegate: Item {
                    property var key
                    implicitWidth: volumeContent.width
                    implicitHeight: 12
                    opacity: player.vol.canControlVolume === true ? 1 : 0.5
                    enabled: player.vol.canControlVolume === true
                    BlendModeItem {
                        anchors.fill: parent
                        anchors.leftMargin: 9
                        anchors.rightMargin: 9
                        blendMode: player.blendMode
                        VerticalVolumeSlider {
                            objectName: "volumeSlider"
                            anchors.fill: parent
                            isDark: player.dark
                            value: player.vol.value !== undefined ? player.vol.value : 0
                            lower: 0
                            upper: 1
                            thickness: 6
                            onEdited: (v) => playerModel.volumeValueWritten(v)
                            onValueReported: (v) => playerModel.volumeValueChanged(v)
                            onEditingChanged: (editing) => playerModel.volumeEditingChanged(editing)
                        }
                    }
                }
            }
        }
    }
}
