import QtQuick
import Orvane

// A faint light band just outside the notch that keeps it apart from a dark
// desktop: its opacity follows the backdrop luminance measured under the notch,
// and a notification with a colour of its own tints it.
Item {
    id: view

    property NotchController controller
    property bool isVisible: false
    property string styleName: "notch"
    property real bottomCornerRadius: 0
    property real thickness: 1.5
    readonly property alias model: outline
    readonly property real drawnOpacity: outline.strength * animatedOpacity

    NotchContrastOutlineModel {
        id: outline
        controller: view.controller
        isVisible: view.isVisible
    }

    property real animatedOpacity: 0
    ModelAnimation on animatedOpacity {
        id: fade
        to: outline.targetOpacity
        animation: Motion.easeOut(0.4)
    }

    // The band needs room outside the notch's rectangle.
    NotchContrastOutlineShape {
        objectName: "contrastOutlineShape"
        readonly property real room: 4
        x: -room
        y: -room
        width: view.width + 2 * room
        height: view.height + 2 * room
        reach: room
        style: view.styleName
        bottomCornerRadius: view.bottomCornerRadius
        thickness: view.thickness
        color: outline.color
        fillOpacity: view.drawnOpacity
        visible: view.drawnOpacity > 0
    }

    // A value already measured shows at once, without a fade-in.
    Component.onCompleted: {
        outline.appear()
        fade.snapTo(outline.targetOpacity)
    }
    Component.onDestruction: outline.disappear()
}
