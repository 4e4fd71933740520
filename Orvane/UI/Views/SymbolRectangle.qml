import QtQuick
import Orvane

// The rounded application-icon tile: a gradient tile over a brightened backing,
// an optional forehead strip, and one content, text over an asset image over a
// private symbol over a symbol. With the application-icon padding the tile is
// 5/6 of `size`, centred, and every measure follows that edge.
//   SymbolRectangle { name: "gearshape.fill"; color: "#8e8e93"; highlightColor: "transparent"
//                     symbolColor: "white"; size: 22; imageScale: SymbolRectangleMetrics.Medium; radiusMultiplier: 0.225 }
// (`imageScale` is the content's scale; Item's own `scale` keeps its meaning.)
Item {
    id: root
    property string name
    property string internalSystemName
    property string imageName
    property var imageSize
    property var text
    property color color: "gray"
    property color highlightColor: "transparent"
    property color symbolColor: "white"
    property var foreheadColor
    property real size: 22
    property int imageScale: SymbolRectangleMetrics.Medium
    property bool usesAppIconPadding: false
    property size symbolOffset: Qt.size(0, 0)
    property string symbolWeight: "medium"
    property string internalSymbolWeight: "medium"
    property real radiusMultiplier: 0.225

    readonly property real edge: SymbolRectangleMetrics.edge(size, usesAppIconPadding)
    readonly property real radius: edge * radiusMultiplier
    readonly property real contentEdge: edge * SymbolRectangleMetrics.rawValue(imageScale)
    readonly property string shownText: text === undefined || text === null ? "" : String(text)
    readonly property int contentKind: SymbolRectangleMetrics.contentKind(shownText, imageName, internalSystemName, name)
    readonly property bool hasForehead: foreheadColor !== undefined && foreheadColor !== null

    implicitWidth: size
    implicitHeight: size

    ItemShadow {
        target: tile
        radius: root.edge * 0.015
        offsetY: root.edge * 0.015
        shadowColor: Qt.rgba(0, 0, 0, 0.2)
    }
    Item {
        id: tile
        objectName: "tile"
        anchors.centerIn: parent
        width: root.edge
        height: root.edge

        RoundedShape {
            objectName: "backing"
            anchors.fill: parent
            radius: root.radius
            fillColor: ColorPalette.brightened(root.color, 0.2)
        }
        RoundedShape {
            objectName: "face"
            anchors.fill: parent
            radius: root.radius
            gradient: true
            topColor: root.highlightColor
            bottomColor: root.color
        }
        Item {
            objectName: "forehead"
            visible: root.hasForehead
            width: parent.width
            height: root.edge * 0.275
            readonly property color tint: root.hasForehead ? root.foreheadColor : "transparent"
            RoundedShape {
                anchors.fill: parent
                topLeftRadius: root.radius; topRightRadius: root.radius
                bottomLeftRadius: 0; bottomRightRadius: 0
                fillColor: ColorPalette.brightened(parent.tint, 0.1)
            }
            RoundedShape {
                anchors.fill: parent
                topLeftRadius: root.radius; topRightRadius: root.radius
                bottomLeftRadius: 0; bottomRightRadius: 0
                gradient: true
                topColor: "transparent"
                bottomColor: parent.tint
            }
        }

        NumericText {
            objectName: "text"
            visible: root.contentKind === SymbolRectangleMetrics.TextContent
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: root.edge * 0.2125 / 2
            text: root.shownText
            color: root.symbolColor
            font.pixelSize: Math.max(1, root.edge * 0.5125)
            font.weight: Font.Medium
            font.letterSpacing: root.edge * 0.0025
            animation: Motion.spring(0.5, 1.0)
        }
        Item {
            objectName: "image"
            visible: root.contentKind === SymbolRectangleMetrics.ImageContent
            readonly property real side: root.imageSize !== undefined && root.imageSize !== null ? root.imageSize : root.contentEdge
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: root.edge * root.symbolOffset.width
            anchors.verticalCenterOffset: root.edge * root.symbolOffset.height
            width: side
            height: side
            Image {
                id: asset
                anchors.fill: parent
                visible: false
                fillMode: Image.PreserveAspectFit
                source: parent.visible ? SymbolRectangleMetrics.assetImageUrl(root.imageName) : ""
            }
            ColorOverlayEffect {
                anchors.fill: parent
                sourceItem: asset
                color: root.symbolColor
            }
        }
        SymbolImage {
            objectName: "privateSymbol"
            visible: root.contentKind === SymbolRectangleMetrics.PrivateSymbolContent
                     && SymbolRectangleMetrics.resolvesPrivateSymbol(root.internalSystemName, root.contentEdge, root.internalSymbolWeight)
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: root.edge * root.symbolOffset.width
            anchors.verticalCenterOffset: root.edge * root.symbolOffset.height
            name: visible ? root.internalSystemName : ""
            pointSize: root.contentEdge
            weight: root.internalSymbolWeight
            color: root.symbolColor
        }
        SymbolImage {
            objectName: "symbol"
            visible: root.contentKind === SymbolRectangleMetrics.SymbolContent
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: root.edge * root.symbolOffset.width
            anchors.verticalCenterOffset: root.edge * root.symbolOffset.height
            name: visible ? root.name : ""
            pointSize: root.contentEdge
            weight: root.symbolWeight
            color: root.symbolColor
        }
    }
}
