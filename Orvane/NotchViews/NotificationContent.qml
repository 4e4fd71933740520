import QtQuick
import Orvane

// The content of one column for one notification (the key it was made for):
// the volume and brightness HUDs, the battery text and glyph, the connected
// device's picture and battery ring, the Focus symbol and state, and the time
// to leave. The numbers come from the models; content on its way out keeps
// the values last made for its own notification.
Item {
    id: content

    property var key
    property bool leading: true
    property NotchController controller
    property NotchViewModel viewModel
    property NotificationContentModel contentModel
    property real columnHeight: 0

    // This notification's content, as last made.
    readonly property var c: contentModel && key ? (contentModel.content[key] ?? ({})) : ({})

    readonly property bool uses: viewModel && viewModel.layout.usesNotchMetrics === true

    implicitWidth: loader.item ? loader.item.implicitWidth : 0
    implicitHeight: columnHeight

    Loader {
        id: loader
        height: content.columnHeight
        sourceComponent: {
            if (content.key === "didChangeVolume") return content.leading ? volumeLeading : volumeTrailing
            if (content.key === "didChangeBrightness") return content.leading ? brightnessLeading : brightnessTrailing
            if (content.key === "isCharging" || content.key === "isLowBattery" || content.key === "isLowPowerMode")
                return content.leading ? batteryLeading : batteryTrailing
            if (content.key === "isFocus") return content.leading ? focusLeading : focusTrailing
            if (content.key === "didConnectAirPods" || content.key === "isLowAirPodsBattery")
                return content.leading ? deviceLeading : deviceTrailing
            if (content.key === "timeToLeave") return content.leading ? timeToLeaveLeading : timeToLeaveTrailing
            return null
        }
    }

    Component {
        id: volumeLeading
        VolumeHudLeading {
            height: content.columnHeight
            uses: content.uses
            deviceCase: content.viewModel ? content.viewModel.notificationDeviceCase : ""
            volume: content.viewModel ? content.viewModel.volumeSource.volume : 0
            muted: content.viewModel ? content.viewModel.volumeSource.isMuted : false
        }
    }
    Component {
        id: brightnessLeading
        BrightnessHudLeading {
            height: content.columnHeight
            uses: content.uses
            brightness: content.viewModel ? content.viewModel.brightnessSource.currentBrightness : 0
            externalDisplay: content.viewModel ? content.viewModel.brightnessSource.shouldShowExternalDisplaySymbol : false
        }
    }
    Component {
        id: volumeTrailing
        HudLevel {
            height: content.columnHeight
            uses: content.uses
            isVolume: true
            level: content.viewModel ? content.viewModel.volumeSource.volume : 0
            progressStyle: Settings.volumeProgressStyle
            showsPercentage: Settings.showVolumePercentage === true
        }
    }
    Component {
        id: brightnessTrailing
        HudLevel {
            height: content.columnHeight
            uses: content.uses
            isVolume: false
            level: content.viewModel ? content.viewModel.brightnessSource.currentBrightness : 0
            progressStyle: Settings.brightnessProgressStyle
            showsPercentage: Settings.showBrightnessPercentage === true
        }
    }

    readonly property var replacement: Transitions.combined(Transitions.scale(0.00001), Transitions.blurReplace(true))

    // battery

    Component {
        id: batteryLeading
        Item {
            objectName: "batteryText"
            implicitWidth: content.c.showsText === true ? (content.c.textPadding ?? 11) + label.implicitWidth : 0
            height: content.columnHeight
            Text {
                id: label
                visible: content.c.showsText === true
                x: content.c.textPadding ?? 11
                anchors.verticalCenter: parent.verticalCenter
                text: content.c.textKey ? qsTrId(content.c.textKey) : ""
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 12
                font.weight: Font.Medium
                font.letterSpacing: 0.1
            }
        }
    }
    Component {
        id: batteryTrailing
        Item {
            implicitWidth: glyph.implicitWidth + (content.c.glyphPadding ?? 10)
            height: content.columnHeight
            Battery {
                id: glyph
                x: parent.width - width - (content.c.glyphPadding ?? 10)
                width: implicitWidth
                height: implicitHeight
                anchors.verticalCenter: parent.verticalCenter
                level: content.c.level ?? 0
                lowBatteryThreshold: content.c.threshold ?? 0.1
                showPercentage: content.c.showPercentage !== false
                isLowPowerMode: content.c.isLowPowerMode === true
                symbolReduction: content.c.symbolReduction ?? 0
            }
        }
    }

    // Focus

    Component {
        id: focusLeading
        Item {
            objectName: "focusLeading"
            readonly property real padding: content.c.focusLeadingPadding ?? 8
            implicitWidth: padding + symbolSlot.implicitWidth
            height: content.columnHeight
            property color tint: content.c.focusColor ?? "grey"
            ModelAnimation on tint { to: content.c.focusColor ?? "grey"; animation: Motion.spring(0.3, 1.0) }
            KeyedTransition {
                id: symbolSlot
                objectName: "focusSymbolSlot"
                x: parent.padding
                width: implicitWidth
                height: parent.height
                key: (content.c.focusSymbol ?? "").length > 0 ? content.c.focusSymbol : null
                transition: content.replacement
                animation: Motion.spring(0.3, 1.0)
                delegate: Item {
                    required property var key
                    implicitWidth: content.c.focusSymbolSize ?? 14
                    implicitHeight: implicitWidth
                    SymbolImage {
                        objectName: "focusNotificationSymbol"
                        anchors.centerIn: parent
                        anchors.verticalCenterOffset: content.c.focusOffsetY ?? 0
                        name: parent.key
                        pointSize: content.c.focusSymbolSize ?? 14
                        weight: "semibold"
                        color: symbolSlot.parent.tint
                    }
                }
            }
        }
    }
    Component {
        id: focusTrailing
        Item {
            objectName: "focusTrailing"
            readonly property real padding: content.c.focusTrailingPadding ?? 9
            implicitWidth: padding + labelSlot.implicitWidth
            height: content.columnHeight
            property color tint: content.c.focusColor ?? "grey"
            ModelAnimation on tint { to: content.c.focusColor ?? "grey"; animation: Motion.spring(0.3, 1.0) }
            // The label comes and goes with the setting; the word is replaced when the state switches.
            KeyedTransition {
                id: labelSlot
                anchors.right: parent.right
                anchors.rightMargin: parent.padding
                width: implicitWidth
                height: parent.height
                contentAlignment: Qt.AlignRight | Qt.AlignVCenter
                key: content.c.focusShowsLabel !== false && (content.c.focusText ?? "").length > 0 ? "label" : null
                transition: Transitions.combined(Transitions.scale(0.00001), Transitions.opacity())
                animation: Motion.easeInOut(0.2)
                delegate: Item {
                    property var key
                    implicitWidth: word.implicitWidth
                    implicitHeight: word.implicitHeight
                    KeyedTransition {
                        id: word
                        anchors.fill: parent
                        key: content.c.focusText ?? ""
                        transition: content.replacement
                        animation: Motion.spring(0.3, 1.0)
                        delegate: Text {
                            required property var key
                            objectName: "focusStateText"
                            text: key
                            textFormat: Text.PlainText
                            color: labelSlot.parent.tint
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            font.letterSpacing: 0.1
                        }
                    }
                }
            }
        }
    }

    // connected device

    Component {
        id: deviceLeading
        Item {
            objectName: "deviceLeading"
            readonly property bool threeD: content.c.deviceModel === "threeDimensional"
            readonly property real padding: threeD ? (content.c.tileLeadingPadding ?? 3.5) : (content.c.deviceSymbolPadding ?? 7)
            readonly property bool hasVideo: threeD && (content.c.videoName ?? "").length > 0
            readonly property bool hasSymbol: !threeD && (content.c.deviceSymbol ?? "").length > 0
            implicitWidth: hasVideo ? padding + (content.c.tileWidth ?? 32)
                         : hasSymbol ? padding + (content.c.deviceSymbolSize ?? 15) : 0
            height: content.columnHeight

            RoundedShape {
                id: tileMask
                visible: false
                width: tile.width
                height: tile.height
                radius: content.viewModel ? (content.viewModel.layout.notificationTileCornerRadius ?? 0) : 0
                fillColor: "white"
            }
            // The clip in a square, cut to the notch's height and rounded like its corners.
            Item {
                id: tile
                objectName: "deviceTile"
                visible: parent.hasVideo
                x: parent.padding
                width: content.c.tileWidth ?? 32
                height: content.c.tileHeight ?? 32
                anchors.verticalCenter: parent.verticalCenter
                layer.enabled: visible
                layer.effect: AlphaMaskEffect { maskSource: tileMask }
                LoopingVideo {
                    objectName: "deviceVideo"
                    name: tile.visible ? (content.c.videoName ?? "") : ""
                    width: content.c.tileSide ?? 32
                    height: width
                    x: (tile.width - width) / 2
                    y: (tile.height - height) / 2 + (content.c.tileOffsetY ?? -0.5)
                }
            }
            SymbolImage {
                objectName: "deviceSymbol"
                visible: parent.hasSymbol
                x: parent.padding
                anchors.verticalCenter: parent.verticalCenter
                name: parent.hasSymbol ? content.c.deviceSymbol : ""
                pointSize: content.c.deviceSymbolSize ?? 15
                weight: "medium"
                color: "white"
            }
        }
    }
    Component {
        id: deviceTrailing
        Item {
            objectName: "deviceTrailing"
            readonly property real padding: content.c.ringPadding ?? 10
            readonly property real ringSize: content.c.ringSize ?? 14
            implicitWidth: content.c.hasRing === true ? padding + ringSize : 0
            height: content.columnHeight
            property real level: content.c.ringLevel ?? 0
            ModelAnimation on level { to: content.c.ringLevel ?? 0; animation: Motion.spring(0.3, 1.0) }
            CircularProgress {
                objectName: "deviceRing"
                visible: content.c.hasRing === true
                // The ring's frame ends at the padding; its strokes reach past it.
                x: parent.width - parent.padding - parent.ringSize - lineWidth / 2
                anchors.verticalCenter: parent.verticalCenter
                width: implicitWidth
                height: implicitHeight
                progress: parent.level
                color: content.c.ringColor ?? "green"
                size: parent.ringSize
                lineWidth: content.c.ringLineWidth ?? 2.5
            }
        }
    }

    // time to leave

    Component {
        id: timeToLeaveLeading
        Item {
            objectName: "timeToLeaveLeading"
            readonly property real padding: content.c.timeToLeaveLeadingPadding ?? 9
            implicitWidth: padding + transport.implicitWidth
            height: content.columnHeight
            KeyedTransition {
                id: transport
                x: parent.padding
                width: implicitWidth
                height: parent.height
                key: content.c.transportSymbol ?? null
                transition: content.replacement
                animation: Motion.spring(0.3, 1.0)
                delegate: Item {
                    required property var key
                    implicitWidth: content.c.transportSize ?? 14
                    implicitHeight: implicitWidth
                    SymbolImage {
                        objectName: "transportSymbol"
                        anchors.centerIn: parent
                        name: parent.key
                        pointSize: content.c.transportSize ?? 14
                        weight: "medium"
                        color: ColorPalette.color("OrvaneSkyBrightColor")
                    }
                }
            }
        }
    }
    Component {
        id: timeToLeaveTrailing
        Item {
            objectName: "timeToLeaveTrailing"
            readonly property real padding: content.c.timeToLeaveTrailingPadding ?? 9
            implicitWidth: (content.c.travelText ?? "").length > 0 ? padding + travel.implicitWidth : 0
            height: content.columnHeight
            NumericText {
                id: travel
                objectName: "travelTime"
                visible: text.length > 0
                anchors.right: parent.right
                anchors.rightMargin: parent.padding
                anchors.verticalCenter: parent.verticalCenter
                text: content.c.travelText ?? ""
                countsDown: false
                color: ColorPalette.color("OrvaneSkyBrightColor")
                font.pixelSize: 12
                font.weight: Font.DemiBold
                font.letterSpacing: -0.25
                animation: Motion.spring(0.5, 1.0)
            }
        }
    }
}
