import QtQuick
import Orvane

// An icon button of the notch, the media controls and the lock screen: the label
// fills the button, the whole rounded area reacts, a grey fill shows at once
// while hovered and fades out with a 0.25 spring after the pointer leaves, and
// the button shrinks to 0.85 while pressed (spring of duration 0.35, bounce 0.3).
//   RoundedButtonStyle { cornerRadius: 16; showsHoverEffect: true; contentItem: SymbolImage { ... } }
// A plain item with a pointer area rather than a control template: the closed
// notch draws a picture of these buttons, and that picture should not load the
// control templates' library.
Item {
    id: control
    property real cornerRadius: 0
    property bool showsHoverEffect: true
    property bool isDark: ColorPalette.dark
    property string text
    property font font
    readonly property bool hovered: area.containsMouse
    readonly property bool pressed: area.pressed
    readonly property bool isHovering: hovered
    readonly property bool hoverFillShown: isHovering && enabled && showsHoverEffect
    readonly property real implicitContentWidth: contentItem ? contentItem.implicitWidth : 0
    readonly property real implicitContentHeight: contentItem ? contentItem.implicitHeight : 0
    readonly property Item background: hitShape
    signal clicked()

    // What the template gave for free: a button to assistive technology.
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (enabled) clicked()

    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight
    opacity: enabled ? 1 : 0.5
    containmentMask: hitShape

    // The label: fills the button, over the fill.
    property Item contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: ColorPalette.colorFor("PrimaryLabel", control.isDark)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    property Item placedContent: null
    onContentItemChanged: placeContent()
    Component.onCompleted: placeContent()
    function placeContent() {
        if (placedContent === contentItem) return
        if (placedContent) placedContent.parent = null
        placedContent = contentItem
        if (!contentItem) return
        contentItem.parent = control
        contentItem.anchors.fill = control
        contentItem.z = 1
    }

    RoundedShape {
        id: hitShape
        anchors.fill: parent
        radius: control.cornerRadius
        RoundedShape {
            id: hoverFill
            objectName: "hoverFill"
            anchors.fill: parent
            radius: control.cornerRadius
            readonly property color gray: ColorPalette.colorFor("SystemGray", control.isDark)
            fillColor: Qt.rgba(gray.r, gray.g, gray.b, StyleRules.hoverFillOpacity(control.isDark))
            ModelAnimation on opacity { id: hoverMotion; to: 0 }
        }
    }

    // Entering shows the fill at once; leaving fades it; a change of the
    // enabled state or the setting shows or hides it at once.
    property bool fillWasShown: false
    function refreshFill(leaving) {
        const shown = hovered && enabled && showsHoverEffect
        if (shown === fillWasShown) return
        fillWasShown = shown
        if (shown) hoverMotion.snapTo(1)
        else if (leaving) hoverMotion.animateTo(0, Motion.spring(0.25, 1.0))
        else hoverMotion.snapTo(0)
    }
    onHoveredChanged: refreshFill(!hovered)
    onEnabledChanged: refreshFill(false)
    onShowsHoverEffectChanged: refreshFill(false)

    MouseArea {
        id: area
        anchors.fill: parent
        enabled: control.enabled
        hoverEnabled: true
        containmentMask: hitShape
        onClicked: control.clicked()
    }

    ModelAnimation on scale { to: control.pressed ? 0.85 : 1; animation: Motion.springDuration(0.35, 0.3) }
}
