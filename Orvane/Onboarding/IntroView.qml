import QtQuick
import Qt5Compat.GraphicalEffects
import Orvane

// The end of the walk-through: the icon and name enter on the jingle's
// timeline, then the description, the gesture cards and Get Started. Hovering
// over the header lights it up for a while.
Item {
    id: view
    property QtObject controller
    property IntroViewModel page
    property string appName
    property bool darkAppearance: true
    readonly property bool hovering: page ? page.isHovering : false
    readonly property bool atLeast26: StyleRules.isAtLeast26()
    readonly property color pink: ColorPalette.color("OrvanePinkColor")
    readonly property color violet: ColorPalette.color("OrvaneVioletColor")
    // The introduction is dark: its texts take the dark appearance's labels.
    readonly property color primary: ColorPalette.colorFor("PrimaryLabel", darkAppearance)
    readonly property color secondary: ColorPalette.colorFor("SecondaryLabel", darkAppearance)

    implicitWidth: 536
    implicitHeight: body.implicitHeight + 24 + 48

    Component.onCompleted: if (page) page.startIntro()
    Component.onDestruction: if (page) page.stopIntro()


    Column {
        id: body
        x: 48
        y: 24
        width: 440

        // The header: icon and name, with the particles and glows around them.
        Item {
            id: header
            objectName: "header"
            width: parent.width
            height: 160 + 48

            property real glowIn: 0
            ModelAnimation on glowIn { to: view.page && view.page.ambianceHasEntered ? 1 : 0; animation: Motion.spring(4.0, 1.0) }
            property real iconIn: 0
            ModelAnimation on iconIn { to: view.page && view.page.appIconHasEntered ? 1 : 0; animation: Motion.spring(2.0, 1.0) }
            property real nameIn: 0
            ModelAnimation on nameIn { to: view.page && view.page.nameHasEntered ? 1 : 0; animation: Motion.spring(2.0, 1.0) }
            property real hoverIn: 0
            ModelAnimation on hoverIn { to: view.hovering ? 1 : 0; animation: Motion.springDuration(0.6, 0.4) }

            // The pink glow, rising behind the header.
            RadialGradient {
                width: 480 + 2 * 124
                height: width
                anchors.centerIn: parent
                anchors.verticalCenterOffset: -160
                opacity: 0.15 * header.glowIn
                scale: 1.15 - 0.15 * header.glowIn
                gradient: Gradient {
                    GradientStop { position: 0.0; color: view.pink }
                    GradientStop { position: 0.45; color: view.pink }
                    GradientStop { position: 0.5; color: Qt.rgba(view.pink.r, view.pink.g, view.pink.b, 0) }
                }
            }
            // The hover glow.
            RadialGradient {
                width: 208 + 2 * 52
                height: width
                anchors.centerIn: parent
                anchors.verticalCenterOffset: 24
                opacity: 0.25 * header.hoverIn
                visible: opacity > 0
                gradient: Gradient {
                    GradientStop { position: 0.0; color: Qt.lighter(view.violet, 1.15) }
                    GradientStop { position: 0.4; color: Qt.lighter(view.pink, 1.15) }
                    GradientStop { position: 0.5; color: Qt.rgba(view.pink.r, view.pink.g, view.pink.b, 0) }
                }
            }
            // The icon's shadow comes in with the hover.
            ItemShadow {
                target: appIcon
                radius: 10
                offsetY: 10
                shadowColor: Qt.rgba(0, 0, 0, 0.3 * header.hoverIn)
            }
            IntroAppIcon {
                id: appIcon
                objectName: "appIcon"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 0
                size: 160
                opacity: header.iconIn
                scale: 1.15 - 0.15 * header.iconIn
            }
            Item {
                id: nameBox
                anchors.horizontalCenter: parent.horizontalCenter
                width: name.implicitWidth
                height: name.implicitHeight
                // Bottom-aligned with the icon, lowered a little more while hovered.
                y: 160 - height + 48 + 4 * header.hoverIn + 20 * (1 - header.nameIn)
                opacity: header.nameIn
                Text {
                    id: name
                    objectName: "name"
                    text: view.appName
                    textFormat: Text.PlainText
                    // The system font's stand-in, whose metrics put the letters under the
                    // icon clear of it; heavy is the weight before black.
                    font.family: "Inter"
                    font.pixelSize: 76
                    font.weight: Font.ExtraBold
                    color: view.primary
                    visible: false
                }
                ItemShadow {
                    target: nameFill
                    radius: 6
                    offsetY: 1
                    shadowColor: Qt.rgba(0, 0, 0, 0.3)
                }
                // The name's gradient, wider while hovered.
                RadialGradient {
                    id: nameFill
                    anchors.fill: name
                    source: name
                    verticalOffset: -height / 2
                    horizontalRadius: width * (0.55 + 0.15 * header.hoverIn)
                    verticalRadius: height * (0.55 + 0.15 * header.hoverIn) * 2
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: view.pink }
                        GradientStop { position: 1.0; color: view.primary }
                    }
                }
            }
            AmbianceParticles {
                objectName: "particles"
                width: 480
                height: 480
                anchors.centerIn: parent
                anchors.verticalCenterOffset: -32
                birthRate: 10
                lifespan: 4.0
                opacity: header.hoverIn
                enabled: false
            }
            // The hover region is the header's own frame.
            HoverHandler {
                id: hover
                onHoveredChanged: if (view.page) view.page.handleHover(hovered)
            }
        }

        Text {
            id: description
            objectName: "description"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 352
            topPadding: 66 - 48
            property real enter: 0
            ModelAnimation on enter { to: view.page && view.page.textHasEntered ? 1 : 0; animation: Motion.spring(1.5, 1.0) }
            transform: Translate { y: 16 * (1 - description.enter) }
            opacity: enter
            text: qsTrId("intro.description")
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 15
            font.weight: Font.Medium
            color: view.primary
        }

        // The cards, the footer and the button enter together.
        Column {
            id: footer
            objectName: "footer"
            width: parent.width
            property real enter: 0
            ModelAnimation on enter { to: view.page && view.page.footerHasEntered ? 1 : 0; animation: Motion.spring(1.5, 1.0) }
            transform: Translate { y: 12 * (1 - footer.enter) }
            opacity: enter

            Item {
                width: parent.width
                height: cards.height + 64
                Container {
                    id: cards
                    y: 32
                    width: implicitWidth
                    height: implicitHeight
                    anchors.horizontalCenter: parent.horizontalCenter
                    cornerRadius: 12
                    innerPadding: 24
                    isDark: view.darkAppearance
                    // The cards share the row's height: the tallest one's, so the
                    // glyphs line up at the top and the captions at the bottom.
                    Row {
                        id: cardRow
                        objectName: "cardRow"
                        spacing: 0
                        readonly property real cardHeight: Math.max(skipCard.implicitHeight, toggleCard.implicitHeight,
                                                                    expandedCard.implicitHeight)
                        GestureCard { id: skipCard; kind: "skipMedia"; dark: view.darkAppearance; height: cardRow.cardHeight }
                        Rule { tint: view.primary; height: cardRow.cardHeight }
                        GestureCard { id: toggleCard; kind: "toggleOpen"; dark: view.darkAppearance; height: cardRow.cardHeight }
                        Rule { tint: view.primary; height: cardRow.cardHeight }
                        GestureCard {
                            id: expandedCard
                            kind: "expandedView"
                            dark: view.darkAppearance
                            height: cardRow.cardHeight
                        }
                    }
                }
            }
            PointText {
                objectName: "footerText"
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width
                text: qsTrId("intro.footer")
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                pointSize: 14.5
                weight: Font.Medium
                color: view.secondary
            }
            Item {
                width: parent.width
                height: getStarted.height + 19
                DefaultButtonStyle {
                    id: getStarted
                    objectName: "getStarted"
                    y: 19
                    x: 100
                    width: parent.width - 200
                    isPrimary: true
                    cornerRadius: 9
                    elementMinHeight: 40
                    font.pixelSize: 14
                    font.weight: Font.Normal
                    text: qsTrId("common.getStarted")
                    onClicked: if (view.page) view.page.getStarted()
                }
            }
        }
    }

    component Rule: Item {
        property color tint
        width: 33
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 1
            height: parent.height
            color: parent.tint
            opacity: 0.075
        }
    }
}
