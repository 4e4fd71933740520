import QtQuick
import Orvane

// The frame of every modal window: the content stacked with `sectionSpacing`
// between its top-level views, over a frosted menu material in the window's
// appearance (`dark`: the system's unless the window forces one), clipped to the
// rounded outline of `cornerRadius` (as the window passes it) and, before system
// 26, ringed by a faint white hairline. The card stays at the top centre of a
// larger frame. It adds no padding; buttons inside use DefaultButton.
Item {
    id: root
    property real sectionSpacing: 12
    property real cornerRadius: 12
    property bool dark: ColorPalette.dark
    default property alias content: column.data
    // Read once, when the frame is made.
    readonly property bool showsHairline: !isAtLeast26
    property bool isAtLeast26: false
    Component.onCompleted: isAtLeast26 = StyleRules.isAtLeast26()

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    Item {
        id: card
        objectName: "card"
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: column.implicitWidth
        height: column.implicitHeight
        layer.enabled: true
        layer.effect: AlphaMaskEffect { maskSource: cardMask }

        GlassEffectView {
            objectName: "material"
            anchors.fill: parent
            material: Materials.Menu
            blendingMode: 0
            frosted: true
            cornerRadius: 0
            dark: root.dark
        }
        Column {
            id: column
            spacing: root.sectionSpacing
        }
        RoundedShape {
            objectName: "hairline"
            anchors.fill: parent
            visible: root.showsHairline
            radius: root.cornerRadius
            strokeWidth: 1
            strokeColor: Qt.rgba(1, 1, 1, 0.25)
        }
    }
    RoundedShape {
        id: cardMask
        anchors.fill: card
        visible: false
        radius: root.cornerRadius
        fillColor: "black"
    }
}
