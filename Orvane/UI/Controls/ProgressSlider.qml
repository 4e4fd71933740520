import QtQuick
import Orvane

// The level bar of the HUDs: a capsule track with a gradient fill whose length
// follows `value` inside lower...upper, and an optional soft glow under the
// fill. It only reads its value. The fill uncovers the leading part of a
// full-width gradient (it is not squeezed as the level shrinks); equal bounds or
// a value that is not a number draw no fill.
//   ProgressSlider { width: 68; height: 20; value: level; fillColors: ["white"]; barHeight: 4.75 }
Item {
    id: root

    property real value: 0
    property real lower: 0
    property real upper: 1
    property var fillColors: []
    property color emptyColor: Qt.rgba(0.5, 0.5, 0.5, 0.4)
    property real barHeight: height
    property bool hasGlow: false
    property bool progressiveGlow: false
    property var animation: Motion.spring(0.25, 1.0)

    readonly property real targetFraction: ControlRules.clampedFraction(value, lower, upper)
    property real fraction: 0
    ModelAnimation on fraction { to: root.targetFraction; animation: root.animation }
    // The raw fraction drives the progressive glow (not-a-number gives none).
    readonly property real targetGlow: ControlRules.glowOpacity(root.upper === root.lower ? NaN
        : (root.value - root.lower) / (root.upper - root.lower), root.progressiveGlow)
    property real glowOpacity: 0
    ModelAnimation on glowOpacity { to: root.targetGlow; animation: root.animation }

    readonly property var targetColors: ControlRules.gradientColors(fillColors)
    property color shownFirst: "white"
    ModelAnimation on shownFirst { to: root.targetColors[0]; animation: Motion.spring(0.4, 1.0) }
    property color shownSecond: "white"
    ModelAnimation on shownSecond { to: root.targetColors[1]; animation: Motion.spring(0.4, 1.0) }
    property color shownEmpty: "transparent"
    ModelAnimation on shownEmpty { to: root.emptyColor; animation: Motion.spring(0.4, 1.0) }

    readonly property real fillWidth: Math.max(0, Math.min(1, fraction)) * width
    // Where the fill ends, the full-width gradient has reached this colour.
    readonly property color fillEndColor: Qt.rgba(
        shownFirst.r + (shownSecond.r - shownFirst.r) * Math.max(0, Math.min(1, fraction)),
        shownFirst.g + (shownSecond.g - shownFirst.g) * Math.max(0, Math.min(1, fraction)),
        shownFirst.b + (shownSecond.b - shownFirst.b) * Math.max(0, Math.min(1, fraction)),
        shownFirst.a + (shownSecond.a - shownFirst.a) * Math.max(0, Math.min(1, fraction)))

    Item {
        id: bar
        anchors.verticalCenter: parent.verticalCenter
        width: root.width
        height: root.barHeight

        Rectangle {
            objectName: "track"
            anchors.fill: parent
            radius: height / 2
            color: root.shownEmpty
        }
        // The leading part of the gradient that spans the whole track: the same
        // colours as masking a full-width gradient with a capsule of the fill's width.
        Rectangle {
            objectName: "fill"
            width: root.fillWidth
            height: parent.height
            radius: Math.min(width, height) / 2
            visible: width > 0
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: root.shownFirst }
                GradientStop { position: 1; color: root.fillEndColor }
            }
        }
        Item {
            id: glowSlot
            objectName: "glow"
            x: 2.5
            width: root.fillWidth
            height: parent.height
            visible: root.hasGlow && width > 0
            opacity: root.hasGlow ? root.glowOpacity : 0
            layer.enabled: visible
            layer.smooth: true
            layer.effect: BlurLayer { blur: 5 }
            Rectangle {
                anchors.fill: parent
                radius: Math.min(width, height) / 2
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Qt.rgba(root.shownFirst.r, root.shownFirst.g, root.shownFirst.b, root.shownFirst.a * 0.5) }
                    GradientStop { position: 1; color: root.shownSecond }
                }
            }
        }
    }
}
