import QtQuick
import Orvane

// The player's title block: the title marquee with its badge (or a placeholder
// while there is no title) over the artist marquee, both looping in one period.
// Inside the expanded notch the block opens the source application.
Item {
    id: block
    property MediaPlayerModel model
    property bool compactMode: false
    property bool centerMarqueeText: false
    property bool compensatesForNotch: false
    property bool hasExpand: false
    property color titleSymbolColor: "grey"
    property string blendMode: "normal"

    readonly property var t: model ? model.titles : ({})
    readonly property real topPadding: compactMode ? 7 : (compensatesForNotch ? 23 : 11)
    readonly property real lineSpacing: compactMode ? 1.5 : 0.5
    readonly property real offsetX: compactMode ? -2 : (centerMarqueeText ? -11 : 0)
    readonly property int alignment: centerMarqueeText ? Qt.AlignHCenter : Qt.AlignLeft
    readonly property bool dark: model ? model.dark : ColorPalette.dark
    readonly property color gray: ColorPalette.colorFor("SystemGray", dark)
    readonly property color grey55: Qt.rgba(gray.r, gray.g, gray.b, 0.55)
    readonly property color grey85: Qt.rgba(gray.r, gray.g, gray.b, 0.85)
    readonly property real cycleTime: t.cycleTime !== undefined ? t.cycleTime : 0
    readonly property var titleKey: t.hasTitle ? "t" + t.displayTitle : (t.isPlaying ? "p1" : "p0")

    implicitHeight: topPadding + 16 + lineSpacing + 15.5
    transform: Translate { x: block.offsetX }

    HighlightButtonStyle {
        id: button
        objectName: "titleButton"
        anchors.fill: parent
        // Without the expanded notch there is no button and taps fall through.
        enabled: block.hasExpand
        mode: "opacity"
        value: 0.2
        pressAnimation: Motion.spring(0.25, 1.0)
        onClicked: if (block.model) block.model.openSourceApp()

        contentItem: BlendModeItem {
            blendMode: block.blendMode

            KeyedTransition {
                id: titleRow
                objectName: "titleRow"
                y: block.topPadding
                width: parent.width
                height: 16
                key: block.titleKey
                transition: Transitions.blurReplace(true)
                animation: Motion.spring(0.35, 1.0)
                contentAlignment: block.alignment | Qt.AlignVCenter
                delegate: Item {
                    property var key
                    readonly property bool isTitle: typeof key === "string" && key.charAt(0) === "t"
                    implicitWidth: titleRow.width
                    implicitHeight: 16
                    MarqueeText {
                        objectName: "titleMarquee"
                        visible: parent.isTitle
                        anchors.fill: parent
                        text: parent.isTitle ? parent.key.substring(1) : ""
                        textSize: 13.5
                        textWeight: Font.DemiBold
                        textColor: block.model ? block.model.primaryColor : ColorPalette.colorFor("OrvanePrimaryColor", block.dark)
                        kerning: 0.05
                        isCentered: block.centerMarqueeText
                        leadingSymbolSize: 13
                        leadingSymbolColor: block.grey55
                        leadingSymbolPadding: 3
                        trailingSymbol: block.t.titleSymbol !== undefined ? block.t.titleSymbol : ""
                        trailingSymbolSize: 11
                        trailingSymbolColor: block.t.isFormatBadge ? block.grey55 : block.titleSymbolColor
                        trailingSymbolPadding: block.t.titleSymbolPadding !== undefined ? block.t.titleSymbolPadding : 3.5
                        gradientStops: [0, 0.03, 0.97, 1]
                        totalCycleTime: block.cycleTime
                    }
                    PointText {
                        objectName: "titlePlaceholder"
                        visible: !parent.isTitle
                        anchors.fill: parent
                        anchors.leftMargin: block.centerMarqueeText ? 0 : 4.5
                        verticalAlignment: Text.AlignVCenter
                        horizontalAlignment: block.centerMarqueeText ? Text.AlignHCenter : Text.AlignLeft
                        text: parent.isTitle ? "" : qsTrId(parent.key === "p1" ? "media.noTitle" : "media.notPlaying")
                        pointSize: 13.5
                        weight: Font.DemiBold
                        color: block.grey55
                    }
                }
            }

            KeyedTransition {
                id: artistRow
                objectName: "artistRow"
                y: block.topPadding + 16 + block.lineSpacing
                width: parent.width
                height: 15.5
                key: block.t.displayArtist !== undefined ? block.t.displayArtist : ""
                transition: Transitions.blurReplace(true)
                animation: Motion.spring(0.35, 1.0)
                contentAlignment: block.alignment | Qt.AlignVCenter
                delegate: MarqueeText {
                    property var key
                    objectName: "artistMarquee"
                    implicitWidth: artistRow.width
                    implicitHeight: 15.5
                    text: key !== undefined ? key : ""
                    textSize: 13
                    textWeight: Font.Medium
                    textColor: block.grey85
                    kerning: 0.05
                    isCentered: block.centerMarqueeText
                    leadingSymbolSize: 13
                    leadingSymbolColor: block.grey55
                    leadingSymbolPadding: 3
                    trailingSymbolSize: 11
                    trailingSymbolColor: block.grey55
                    trailingSymbolPadding: 3.5
                    gradientStops: [0, 0.03, 0.97, 1]
                    totalCycleTime: block.cycleTime
                }
            }
        }
    }
}
