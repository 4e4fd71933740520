import QtQuick
import Orvane

// The content of a permission popover: a picture with a badge tile, a line
// naming the application, a soft glow behind, and one button. Texts from the
// catalogue take the application's name as their one argument.
Column {
    id: root
    property Component picture
    property color glowColor: ColorPalette.accent
    property string text
    property string buttonTitle
    property bool buttonEnabled: true
    property string disabledReason
    readonly property bool atLeast26: StyleRules.isAtLeast26()
    readonly property string settingsPopoverText: text
    readonly property alias button: button
    signal pressed()

    width: 232
    spacing: 0
    // The glow stays inside the card.
    clip: true

    Item {
        width: root.width
        height: heading.implicitHeight + 18
        clip: false
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            y: heading.y + heading.height / 2 - 116 - 128
            width: 232
            height: 232
            radius: 116
            color: root.glowColor
            opacity: 0.075
            layer.enabled: true
            layer.smooth: true
            // A reach of 56 points, about 3.3 deviations; kept inside the disc's square.
            layer.effect: BlurLayer { blur: 2 * (56 + 1) / 3.3; clip: true }
        }
        Column {
            id: heading
            x: 18
            y: 18
            width: root.width - 36
            spacing: 8
            Loader { anchors.horizontalCenter: parent.horizontalCenter; sourceComponent: root.picture }
            Text {
                width: parent.width
                text: root.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.weight: Font.Medium
                // On the popover's dark material, as the information texts are.
                color: "white"
            }
        }
    }
    Item { visible: !root.atLeast26; width: 1; height: visible ? 14 : 0 }
    Rectangle {
        visible: !root.atLeast26
        x: ColorPalette.dark ? 1 : 0
        width: root.width - 2 * x
        height: visible ? 1 : 0
        color: ColorPalette.quaternary
        opacity: 0.5
    }
    Item { width: 1; height: root.atLeast26 ? 16 : 13 }
    PopoverButtonStyle {
        id: button
        objectName: "accessButton"
        x: root.atLeast26 ? 18 : 13
        width: root.width - 2 * x
        topLeftCornerRadius: 4.5
        topRightCornerRadius: 4.5
        bottomLeftCornerRadius: 5.5
        bottomRightCornerRadius: 5.5
        elementMinHeight: 36
        text: root.buttonTitle
        enabled: root.buttonEnabled
        onClicked: root.pressed()
    }
    Text {
        visible: !root.buttonEnabled && root.disabledReason.length > 0
        x: 13
        width: root.width - 26
        topPadding: 4
        text: root.disabledReason
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 11
        color: ColorPalette.secondary
    }
    Item { width: 1; height: root.atLeast26 ? 18 : 13 }
}
