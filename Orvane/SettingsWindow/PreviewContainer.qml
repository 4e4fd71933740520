import QtQuick
import Qt5Compat.GraphicalEffects
import Orvane

// A rounded preview over the desktop's wallpaper: the wallpaper component (or,
// without `usesWallpaper` or a picture, the container colour) fills the card,
// the content sits at `alignment` inside `innerPadding`, and a hairline border
// finishes the edge.
//   PreviewContainer { height: 120; cornerRadius: 16; usesWallpaper: true; alignment: Qt.AlignTop
//                      wallpaper: Component { PreviewWallpaperBackground { blurRadius: 6 } }
//                      DummyNotch { … } }
Item {
    id: root
    property real cornerRadius: 12
    property real innerPadding: 0
    property bool usesWallpaper: true
    property bool isLight: false
    property int alignment: Qt.AlignCenter
    property Component wallpaper
    default property alias content: holder.data

    readonly property real storedCornerRadius: StyleRules.adjustedRadius(StyleRules.Container, cornerRadius)

    Item {
        id: card
        anchors.fill: parent
        layer.enabled: true
        layer.effect: OpacityMask { maskSource: mask }

        Rectangle {
            anchors.fill: parent
            color: root.isLight ? ColorPalette.colors.ContainerLightBackground : ColorPalette.colors.ContainerBackground
        }
        Loader {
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
    RoundedShape {
        id: mask
        anchors.fill: parent
        visible: false
        radius: root.storedCornerRadius
        fillColor: "black"
    }
    RoundedShape {
        anchors.fill: parent
        radius: root.storedCornerRadius
        strokeWidth: 1
        strokeColor: ColorPalette.colors.ContainerInnerBorder
    }
}
