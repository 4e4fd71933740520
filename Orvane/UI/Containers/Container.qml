import QtQuick
import Orvane

// The large rounded card of the onboarding, About and update windows: fills the
// space it is given, paints the container colour (the light one with `isLight`),
// lays the content with `innerPadding` over an optional `background`, clips to
// its rounded outline and draws a double hairline: an inner line inside the edge
// and an outer one just outside it, all in the appearance `isDark` names (the
// system's unless its window forces one). The radius grows by 4 on system 26 or later.
//   Container { cornerRadius: 12; innerPadding: 20; Text { text: "…" } }
Item {
    id: root
    enum Style { Standard, Preview }

    property real cornerRadius: 12
    property real innerPadding: 0
    property bool isLight: false
    property int style: Container.Standard
    property Component background
    property bool isDark: ColorPalette.dark
    default property alias content: column.data

    readonly property real storedCornerRadius: StyleRules.adjustedRadius(StyleRules.Container, cornerRadius)
    readonly property bool previewBorders: style === Container.Preview && !isDark
    readonly property color innerBorderColor: ColorPalette.colorFor(previewBorders ? "SegmentedButtonInnerBorder"
                                                                                   : "ContainerInnerBorder", isDark)
    readonly property color outerBorderColor: ColorPalette.colorFor(previewBorders ? "SegmentedButtonOuterBorder"
                                                                                   : "ContainerOuterBorder", isDark)

    implicitWidth: column.implicitWidth + 2 * innerPadding + 1
    implicitHeight: column.implicitHeight + 2 * innerPadding + 1

    Item {
        id: card
        anchors.fill: parent
        anchors.margins: 0.5
        layer.enabled: true
        layer.effect: AlphaMaskEffect { maskSource: cardMask }

        Rectangle {
            objectName: "fill"
            anchors.fill: parent
            color: ColorPalette.colorFor(root.isLight ? "ContainerLightBackground" : "ContainerBackground", root.isDark)
        }
        Loader {
            anchors.fill: parent
            sourceComponent: root.background
        }
        Column {
            id: column
            anchors.centerIn: parent
            spacing: 0
        }
    }
    RoundedShape {
        id: cardMask
        anchors.fill: card
        visible: false
        radius: root.storedCornerRadius
        fillColor: "black"
    }
    RoundedShape {
        objectName: "innerBorder"
        anchors.fill: card
        radius: root.storedCornerRadius
        strokeWidth: 1
        strokeColor: root.innerBorderColor
    }
    RoundedShape {
        objectName: "outerBorder"
        anchors.fill: parent
        anchors.margins: -0.5
        inset: 0.5
        radius: root.storedCornerRadius + 0.5
        strokeWidth: 1
        strokePlacement: RoundedShape.Centred
        strokeColor: root.outerBorderColor
    }
}
