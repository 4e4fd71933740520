import QtQuick
import Orvane

// A self-contained picture of the notch showing a volume or brightness heads-up
// display: a black notch (or pill) that widens while the display shows, with a
// level glyph and a level bar. It draws only from the values it is given.
//   DummyNotch { kind: "volume"; progress: 0.5; isMuted: false; usesNotchPresentation: true
//                hasNotification: true; showsLabel: true }
Item {
    id: root

    property string kind: "volume"       // "brightness" or "volume"
    property real progress: 0
    property bool isMuted: false
    property bool usesNotchPresentation: true
    property bool hasNotification: false
    property var shape                   // "notch", "pill" or undefined (notch when usesNotchPresentation)
    property bool showsLabel: false

    readonly property bool notchMetrics: usesNotchPresentation
    readonly property string resolvedShape: shape === "notch" || shape === "pill" ? shape
                                            : (notchMetrics ? "notch" : "pill")
    readonly property real outlineWidth: hasNotification ? (notchMetrics ? 264 : 252) : 80
    readonly property real outlineHeight: 32
    readonly property real topCornerRadius: resolvedShape === "notch" ? 8 : 16
    readonly property real bottomCornerRadius: resolvedShape === "notch" ? 11.5 : 16
    readonly property real leadingPadding: notchMetrics ? 7 : 5.5
    readonly property real trailingPadding: notchMetrics ? 11.5 : 10
    readonly property real glyphBox: notchMetrics ? 20 : 18
    readonly property real glyphFontSize: notchMetrics ? 13.5 : 11.5
    readonly property real iconLabelSpacing: notchMetrics ? 7 : 6
    readonly property string labelText: kind === "volume" ? qsTrId("common.sound") : qsTrId("common.display")
    readonly property real clampedProgress: Math.max(0, Math.min(1, progress))

    // The show and hide of the display, and the swap of the kind.
    readonly property var showMotion: Motion.springDuration(0.35, -0.2)
    readonly property var kindMotion: Motion.spring(0.4875, 1.0)
    readonly property var swapTransition: Transitions.combined(Transitions.scale(0.00001), Transitions.blurReplace(true))

    // Appearance of the two groups, animated with the show spring.
    property real shownOpacity
    property real shownBlur
    property real shownScaleX
    property real drawnWidth
    ModelAnimation on shownOpacity { to: root.hasNotification ? 1 : 0; animation: root.showMotion }
    ModelAnimation on shownBlur { to: root.hasNotification ? 0 : 10; animation: root.showMotion }
    ModelAnimation on shownScaleX { to: root.hasNotification ? 1 : 0.1; animation: root.showMotion }
    ModelAnimation on drawnWidth { to: root.outlineWidth; animation: root.showMotion }

    implicitWidth: drawnWidth
    implicitHeight: outlineHeight

    Accessible.role: Accessible.Graphic
    Accessible.name: labelText

    NotchShape {
        id: outline
        objectName: "outline"
        x: (root.width - root.drawnWidth) / 2 - flareMargin
        width: root.drawnWidth + 2 * flareMargin
        height: root.outlineHeight
        pill: root.resolvedShape === "pill"
        topCornerRadius: root.topCornerRadius
        bottomCornerRadius: root.bottomCornerRadius
        color: "black"
    }

    // The heads-up row: icon group, flexible space, bar group.
    Item {
        id: hudRow
        x: (root.width - root.drawnWidth) / 2 + root.leadingPadding
        width: root.drawnWidth - root.leadingPadding - root.trailingPadding
        height: root.outlineHeight

        Item {
            id: iconGroup
            objectName: "iconGroup"
            width: iconSwap.implicitWidth
            height: 32
            anchors.left: parent.left
            opacity: root.shownOpacity
            layer.enabled: root.shownBlur > 0.05 && opacity > 0
            layer.smooth: true
            layer.effect: BlurLayer { blur: root.shownBlur }
            transform: Scale { origin.x: iconGroup.width / 2; origin.y: 16; xScale: root.shownScaleX }

            KeyedTransition {
                id: iconSwap
                anchors.fill: parent
                key: root.kind
                animation: root.kindMotion
                transition: root.swapTransition
                delegate: Row {
                    required property var key
                    spacing: root.iconLabelSpacing
                    height: 32
                    Loader {
                        anchors.verticalCenter: parent.verticalCenter
                        sourceComponent: key === "brightness" ? sunIcon : speakerIcon
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: root.showsLabel
                        text: root.labelText
                        textFormat: Text.PlainText
                        color: "white"
                        font.family: "Inter"
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        font.letterSpacing: 0.1
                        maximumLineCount: 1
                    }
                }
            }
        }

        Item {
            id: barGroup
            objectName: "barGroup"
            anchors.right: parent.right
            width: 79.5
            height: 32
            opacity: root.shownOpacity
            layer.enabled: root.shownBlur > 0.05 && opacity > 0
            layer.smooth: true
            layer.effect: BlurLayer { blur: root.shownBlur }
            transform: Scale { origin.x: barGroup.width; origin.y: 16; xScale: root.shownScaleX }

            KeyedTransition {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 68
                height: 4.75
                key: root.kind
                animation: root.kindMotion
                transition: root.swapTransition
                delegate: ProgressSlider {
                    required property var key
                    width: 68
                    height: 4.75
                    value: root.clampedProgress
                    fillColors: ["white"]
                }
            }
        }
    }

    Component {
        id: sunIcon
        Item {
            width: root.glyphBox
            height: root.glyphBox
            readonly property real rayScale: 0.6 + 0.4 * Math.min(Math.max(root.progress, 0), 1)
            Item {
                anchors.centerIn: parent
                width: 20
                height: 20
                scale: root.notchMetrics ? 1 : 0.9
                transform: Translate { x: 0.5; y: -0.5 }
                Rectangle {
                    anchors.centerIn: parent
                    width: 6.5; height: 6.5; radius: 3.25
                    color: "white"
                }
                Repeater {
                    model: 8
                    delegate: Item {
                        required property int index
                        anchors.centerIn: parent
                        width: 1.5
                        height: 2.5
                        rotation: index * 45
                        Rectangle {
                            width: 1.5; height: 2.5; radius: 0.75
                            color: "white"
                            // Grows from its bottom edge with the level, 5.5 points out from the centre.
                            transform: [
                                Scale { origin.x: 0.75; origin.y: 2.5; yScale: rayScale },
                                Translate { y: -5.5 }
                            ]
                        }
                    }
                }
            }
        }
    }

    Component {
        id: speakerIcon
        Item {
            width: root.glyphBox
            height: root.glyphBox
            readonly property real levelOffset: root.progress <= 0 ? 3 : root.progress <= 0.25 ? 2
                                                : root.progress < 0.75 ? 0.5 : -1
            transform: Translate { x: levelOffset }
            SymbolImage {
                anchors.centerIn: parent
                name: "speaker.fill"
                pointSize: root.glyphFontSize
                weight: "medium"
                color: "white"
            }
            // Only the waves of this symbol show: the part right of the speaker body.
            Item {
                anchors.centerIn: parent
                width: root.glyphFontSize
                height: root.glyphFontSize
                opacity: root.progress > 0.25 ? 1 : 0
                transform: [
                    Scale { origin.x: root.glyphFontSize; origin.y: root.glyphFontSize / 2; yScale: root.progress > 0.25 ? 1 : 0.5 },
                    Translate { x: 1.5 }
                ]
                Item {
                    x: parent.width * 0.55
                    width: parent.width * 0.45
                    height: parent.height
                    clip: true
                    SymbolImage {
                        x: -parent.x
                        name: "speaker.wave.1.fill"
                        pointSize: root.glyphFontSize
                        weight: "medium"
                        color: "white"
                    }
                }
            }
            // Only the waves of this symbol show: the part right of the speaker body.
            Item {
                anchors.centerIn: parent
                width: root.glyphFontSize
                height: root.glyphFontSize
                opacity: root.progress >= 0.75 ? 1 : 0
                transform: [
                    Scale { origin.x: root.glyphFontSize; origin.y: root.glyphFontSize / 2; yScale: root.progress >= 0.75 ? 1 : 0.5 },
                    Translate { x: 3.0 }
                ]
                Item {
                    x: parent.width * 0.55
                    width: parent.width * 0.45
                    height: parent.height
                    clip: true
                    SymbolImage {
                        x: -parent.x
                        name: "speaker.wave.2.fill"
                        pointSize: root.glyphFontSize
                        weight: "medium"
                        color: "white"
                    }
                }
            }
            MuteSlash {
                anchors.centerIn: parent
                opacity: root.isMuted ? 1 : 0
                rotation: 45
                transform: [
                    Scale { xScale: root.isMuted ? 1 : 0 },
                    Translate { x: -1 }
                ]
            }
        }
    }
}
