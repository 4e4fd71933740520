import QtQuick
import Orvane

// A rounded, bordered frame for a small mock-up of the program, optionally over
// the desktop's wallpaper. The card, `frameHeight` tall and as wide as the item
// less the padding, holds the fill, the wallpaper component (when `usesWallpaper`)
// and the content, placed by `alignment` inside `innerPadding`, all clipped to its
// rounded outline; a hairline inside the outline lightens (dark) or darkens
// (light) what lies under it. Half a point of padding surrounds the card, and a
// 1-point ring on it, black at 0.3 in the dark appearance, clear in the light one.
// A drag that starts on it does not move the window. The radius grows by 4 on
// system 26 or later.
//   PreviewContainer { frameHeight: 120; cornerRadius: 16; usesWallpaper: true; alignment: Qt.AlignTop
//                      wallpaper: Component { PreviewWallpaperBackground { blurRadius: 6 } }
//                      DummyNotch { … } }
Item {
    id: root
    property real frameHeight: 120
    property real cornerRadius: 12
    property real innerPadding: 0
    property bool usesWallpaper: true
    property bool isLight: false
    property int alignment: Qt.AlignCenter
    property Component wallpaper
    default property alias content: holder.data
    property bool isDark: ColorPalette.dark

    readonly property real storedCornerRadius: StyleRules.adjustedRadius(StyleRules.Container, cornerRadius)
    readonly property color fillColor: isLight && isDark ? Qt.rgba(1, 1, 1, 0.04)
                                     : !isDark ? Qt.rgba(0, 0, 0, 0.025) : Qt.rgba(0, 0, 0, 0.075)

    implicitHeight: frameHeight + 1

    WindowBackgroundDragExclusion { anchors.fill: parent; z: -1 }

    Item {
        id: card
        objectName: "card"
        anchors.fill: parent
        anchors.margins: 0.5
        layer.enabled: true
        layer.effect: ShapeMaskEffect { cornerRadius: root.storedCornerRadius }

        Rectangle {
            objectName: "fill"
            anchors.fill: parent
            color: root.fillColor
        }
        Loader {
            objectName: "wallpaper"
            anchors.fill: parent
            active: root.usesWallpaper
            sourceComponent: root.wallpaper
        }
        Item {
            id: holder
            anchors.fill: parent
            anchors.margins: root.innerPadding
            // One content item, placed by the alignment.
            readonly property Item child: children.length > 0 ? children[0] : null
            onChildChanged: place()
            onWidthChanged: place()
            onHeightChanged: place()
            function place() {
                if (!child) return
                const a = root.alignment
                child.x = (a & Qt.AlignLeft) ? 0 : (a & Qt.AlignRight) ? width - child.width : (width - child.width) / 2
                child.y = (a & Qt.AlignTop) ? 0 : (a & Qt.AlignBottom) ? height - child.height : (height - child.height) / 2
            }
        }
    }
    BlendModeItem {
        objectName: "innerBorder"
        anchors.fill: card
        blendMode: root.isDark ? "plusLighter" : "plusDarker"
        RoundedShape {
            anchors.fill: parent
            radius: root.storedCornerRadius
            strokeWidth: 1
            strokeColor: root.isDark ? Qt.rgba(1, 1, 1, 0.1) : Qt.rgba(0, 0, 0, 0.1)
        }
    }
    RoundedShape {
        objectName: "outerBorder"
        anchors.fill: parent
        anchors.margins: -0.5
        inset: 0.5
        radius: root.storedCornerRadius + 0.5
        strokeWidth: 1
        strokePlacement: RoundedShape.Centred
        strokeColor: root.isDark ? Qt.rgba(0, 0, 0, 0.3) : "transparent"
    }
}
