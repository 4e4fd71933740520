import QtQuick
import Qt5Compat.GraphicalEffects
import Orvane

// The About window: the icon, the name in large type and the version. Hovering
// over the icon and name plays the pad sound and lights them for a while: the
// name's gradient widens and a glow and the drifting particles fade in.
Item {
    id: about
    property QtObject controller
    property bool darkAppearance: true
    property string versionText
    // The view model; a test may give its own.
    property AboutViewModel model: AboutViewModel {}
    readonly property bool hovering: model ? model.isHovering : false
    readonly property bool atLeast26: StyleRules.isAtLeast26()
    readonly property color pink: ColorPalette.color("OrvanePinkColor")
    readonly property color violet: ColorPalette.color("OrvaneVioletColor")
    // The window is dark: its primary colour is white.
    readonly property color primary: ColorPalette.colorFor("PrimaryLabel", true)

    implicitWidth: 352
    implicitHeight: 28 + header.height + 18 + card.height + 52

    Component.onDestruction: if (model) model.stopAmbiance()

    // Every hover change moves on the 0.6-s spring with a bounce of 0.4.
    property real hoverIn: 0
    ModelAnimation on hoverIn { to: about.hovering ? 1 : 0; animation: Motion.springDuration(0.6, 0.4) }

    Item {
        id: header
        objectName: "header"
        y: 28
        width: parent.width
        // The icon and name, and the 48 points under them, all take the hover.
        height: 122 + name.implicitHeight + 48

        // The glows behind the block.
        RadialGradient {
            width: 480 + 2 * 124
            height: width
            anchors.centerIn: parent
            anchors.verticalCenterOffset: -168
            opacity: 0.15
            gradient: Gradient {
                GradientStop { position: 0.0; color: about.pink }
                GradientStop { position: 0.45; color: about.pink }
                GradientStop { position: 0.5; color: Qt.rgba(about.pink.r, about.pink.g, about.pink.b, 0) }
            }
        }
        RadialGradient {
            objectName: "hoverGlow"
            width: 208 + 2 * 52
            height: width
            anchors.centerIn: parent
            anchors.verticalCenterOffset: 6
            opacity: 0.25 * about.hoverIn
            visible: opacity > 0
            gradient: Gradient {
                GradientStop { position: 0.0; color: Qt.lighter(about.violet, 1.15) }
                GradientStop { position: 0.4; color: Qt.lighter(about.pink, 1.15) }
                GradientStop { position: 0.5; color: Qt.rgba(about.pink.r, about.pink.g, about.pink.b, 0) }
            }
        }
        ItemShadow {
            target: icon
            radius: 10
            offsetY: 10
            shadowColor: Qt.rgba(0, 0, 0, 0.3 * Math.max(0, about.hoverIn))
        }
        IntroAppIcon {
            id: icon
            objectName: "appIcon"
            size: 160
            x: (header.width - width) / 2
            y: 0
        }
        Item {
            id: nameBox
            x: (header.width - width) / 2
            y: 122 + 4 * about.hoverIn
            width: name.implicitWidth
            height: name.implicitHeight
            Text {
                id: name
                objectName: "name"
                text: about.model ? about.model.appName : ""
                textFormat: Text.PlainText
                // The system font's stand-in, whose metrics put the letters under the
                // icon clear of it; heavy is the weight before black.
                font.family: "Inter"
                font.pixelSize: 76
                font.weight: Font.ExtraBold
                color: about.primary
                visible: false
            }
            ItemShadow {
                target: nameFill
                radius: 6
                offsetY: 1
                shadowColor: Qt.rgba(0, 0, 0, 0.3)
            }
            // Pink at the top edge into white, wider while hovered.
            RadialGradient {
                id: nameFill
                anchors.fill: name
                source: name
                verticalOffset: -height / 2
                horizontalRadius: width * (0.55 + 0.15 * about.hoverIn)
                verticalRadius: height * (0.55 + 0.15 * about.hoverIn) * 2
                gradient: Gradient {
                    GradientStop { position: 0.0; color: about.pink }
                    GradientStop { position: 1.0; color: about.primary }
                }
            }
        }
        AmbianceParticles {
            objectName: "particles"
            width: 480
            height: 480
            anchors.centerIn: parent
            anchors.verticalCenterOffset: -48
            birthRate: 8.5
            lifespan: 3.5
            opacity: Math.max(0, Math.min(1, about.hoverIn))
            enabled: false
        }
        HoverHandler {
            onHoveredChanged: if (about.model) about.model.handleHover(hovered)
        }
    }

    Container {
        id: card
        objectName: "versionCard"
        y: header.y + header.height + 18
        x: (about.width - width) / 2
        width: implicitWidth
        height: implicitHeight
        cornerRadius: about.atLeast26 ? 11.5 : 10
        innerPadding: 10
        // The window is always dark, whatever the application's appearance.
        isDark: about.darkAppearance
        background: Component {
            Rectangle { color: ColorPalette.colorFor("ContainerBackground", about.darkAppearance) }
        }
        Text {
            objectName: "version"
            leftPadding: 5
            rightPadding: 5
            text: about.model ? about.model.versionText : about.versionText
            textFormat: Text.PlainText
            font.pixelSize: 15
            font.weight: Font.Medium
            color: about.primary
            opacity: 0.35
        }
    }
}
