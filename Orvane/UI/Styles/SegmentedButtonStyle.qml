import QtQuick
import QtQuick.Templates as T
import Orvane

// One segment of a segmented picker: a flat rounded cell with a rest fill, a
// pressed fill drawn over the label, an accent tint on the selected segment of a
// key window (only with `showsSelectionHighlight`), an inner and an outer border.
// The picker sets `segmentedButtonIsSelected` and
// `segmentedButtonShowsPressedState` for each segment. At least 34 high; the
// radius grows by 1 on system 26 or later unless `adjustsForSystem` is false.
T.AbstractButton {
    id: control
    property real cornerRadius: 9
    property bool showsSelectionHighlight: true
    property bool adjustsForSystem: true
    property real elementMinHeight: 34
    property bool segmentedButtonIsSelected: false
    property bool segmentedButtonShowsPressedState: true
    property bool windowIsKey: Window.active

    readonly property real storedCornerRadius: adjustsForSystem
        ? StyleRules.adjustedRadius(StyleRules.SegmentedButton, cornerRadius) : cornerRadius
    readonly property bool pressedLook: StyleRules.segmentedPressedLook(pressed, enabled, segmentedButtonShowsPressedState)

    padding: 0.5
    implicitWidth: implicitContentWidth + 1
    implicitHeight: Math.max(elementMinHeight, implicitContentHeight) + 1
    opacity: enabled ? 1 : 0.5

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: ColorPalette.primary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Item {
        RoundedShape {
            objectName: "restFill"
            anchors.fill: parent
            anchors.margins: 0.5
            visible: control.enabled && !control.pressedLook
            radius: control.storedCornerRadius
            fillColor: ColorPalette.colors.SegmentedButtonBackground
        }
        RoundedShape {
            objectName: "outerBorder"
            anchors.fill: parent
            anchors.margins: -0.5
            inset: 0.5
            radius: control.storedCornerRadius + 0.5
            strokeWidth: 1
            strokePlacement: RoundedShape.Centred
            strokeColor: ColorPalette.colors.SegmentedButtonOuterBorder
        }
    }
    // Drawn over the label.
    Item {
        anchors.fill: parent
        anchors.margins: 0.5
        z: 1
        RoundedShape {
            objectName: "pressedFill"
            anchors.fill: parent
            visible: control.pressedLook
            radius: control.storedCornerRadius
            fillColor: ColorPalette.colors.SegmentedButtonFocusBackground
        }
        Loader {
            objectName: "selectionTint"
            anchors.fill: parent
            active: control.showsSelectionHighlight
            // Added onto the segment (plus-lighter); drawn only while it shows.
            sourceComponent: BlendModeItem {
                objectName: "selectionTintBlend"
                blendMode: "plusLighter"
                opacity: StyleRules.segmentedTintOpacity(control.segmentedButtonIsSelected, control.windowIsKey)
                visible: opacity > 0
                RoundedShape {
                    objectName: "selectionTintShape"
                    anchors.fill: parent
                    radius: control.storedCornerRadius - 0.5
                    fillColor: ColorPalette.saturated(ColorPalette.brightened(ColorPalette.accent, 0.2), 1.2)
                }
            }
        }
        RoundedShape {
            objectName: "innerBorder"
            anchors.fill: parent
            radius: control.storedCornerRadius
            strokeWidth: 1
            strokeColor: ColorPalette.colors.SegmentedButtonInnerBorder
        }
    }
}
