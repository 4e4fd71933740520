import QtQuick
import QtQuick.Shapes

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
            layer.effect: AlphaMaskEffect { maskSource: gradientMask }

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

        // The light's fade across the border, along a slanted line: a shape filled
        // with a linear gradient, drawn only into the mask.
        Shape {
            id: gradientMask
            anchors.fill: parent
            visible: false
            ShapePath {
                strokeWidth: -1
                fillGradient: LinearGradient {
                    x1: gradientMask.width * 1.0
                    y1: 0
                    x2: gradientMask.width * -0.1781383141456687
                    y2: gradientMask.height * 0.29967919007833865
                    GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0) }
                    GradientStop { position: 0.125; color: Qt.rgba(0, 0, 0, 0.5) }
                    GradientStop { position: 0.25; color: Qt.rgba(0, 0, 0, 1) }
                    GradientStop { position: 0.5; color: Qt.rgba(0, 0, 0, 1) }
                    GradientStop { position: 0.75; color: Qt.rgba(0, 0, 0, 1) }
                    GradientStop { position: 0.875; color: Qt.rgba(0, 0, 0, 0.5) }
                    GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0) }
                }
                startX: 0; startY: 0
                PathLine { x: gradientMask.width; y: 0 }
                PathLine { x: gradientMask.width; y: gradientMask.height }
                PathLine { x: 0; y: gradientMask.height }
                PathLine { x: 0; y: 0 }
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
