import QtQuick
import Qt5Compat.GraphicalEffects

// The clear-glass material's edges alone: a light 1-point inner border that
// catches the light along the upper right and lower left, and a dark 1-point
// border just outside the shape. The outer border shows or hides at once.
//   ClearGlassBorderEffectView { anchors.fill: parent; cornerRadius: 20; showsOuterBorder: true }
Item {
    id: root

    property real cornerRadius: 0
    property bool showsOuterBorder: true

    Item {
        id: innerContainer
        x: -1; y: -1
        width: root.width + 2
        height: root.height + 2
        z: 1000

        Item {
            id: innerMiddle
            anchors.fill: parent
            layer.enabled: true
            layer.effect: OpacityMask { maskSource: gradientMask }

            Rectangle {
                id: innerBorder
                x: 1; y: 1
                width: root.width
                height: root.height
                radius: root.cornerRadius
                color: "transparent"
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.2)
            }
        }

        LinearGradient {
            id: gradientMask
            anchors.fill: parent
            visible: false
            start: Qt.point(width * 1.0, 0)
            end: Qt.point(width * -0.1781383141456687, height * 0.29967919007833865)
            gradient: Gradient {
                GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0) }
                GradientStop { position: 0.125; color: Qt.rgba(0, 0, 0, 0.5) }
                GradientStop { position: 0.25; color: Qt.rgba(0, 0, 0, 1) }
                GradientStop { position: 0.5; color: Qt.rgba(0, 0, 0, 1) }
                GradientStop { position: 0.75; color: Qt.rgba(0, 0, 0, 1) }
                GradientStop { position: 0.875; color: Qt.rgba(0, 0, 0, 0.5) }
                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0) }
            }
        }
    }

    Rectangle {
        id: outerBorder
        objectName: "outerBorder"
        x: -1; y: -1
        width: root.width + 2
        height: root.height + 2
        z: 1001
        radius: root.cornerRadius + 1
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(0, 0, 0, 0.1375)
        visible: root.showsOuterBorder
    }
}
