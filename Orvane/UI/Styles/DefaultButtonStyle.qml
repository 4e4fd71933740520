import QtQuick
import QtQuick.Templates as T
import Orvane

// The standard push button: full width, at least 40 high, the accent fill and a
// white label when lit (pressed, or primary while its window is key).
//   DefaultButtonStyle { text: qsTrId("app.onboarding.continue"); isPrimary: true; cornerRadius: 9 }
// `cornerRadius` is the radius for systems before 26; the style stores it 1.5
// larger on 26 or later, unless `adjustsForSystem` is false (fields as given).
T.AbstractButton {
    id: control
    property bool isPrimary: false
    property real cornerRadius: 9
    property bool adjustsForSystem: true
    property real elementMinHeight: 40
    // The window's key state; a test or an owner may set it.
    property bool windowIsKey: Window.active

    readonly property real storedCornerRadius: adjustsForSystem
        ? StyleRules.adjustedRadius(StyleRules.DefaultButton, cornerRadius) : cornerRadius
    readonly property bool lit: StyleRules.isLit(pressed, isPrimary, windowIsKey)
    readonly property color labelColor: lit ? "white" : ColorPalette.primary

    hoverEnabled: false
    leftPadding: 12
    rightPadding: 12
    topPadding: 0
    bottomPadding: 2
    font.weight: Font.Medium
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(elementMinHeight, implicitContentHeight + topPadding + bottomPadding)
    opacity: enabled ? 1 : 0.5

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.labelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: RaisedButtonBackground {
        family: "Button"
        lit: control.lit
        whiteFillOpacity: control.isPrimary && control.windowIsKey && control.pressed ? 0.2 : 0
        topLeftRadius: control.storedCornerRadius; topRightRadius: control.storedCornerRadius
        bottomLeftRadius: control.storedCornerRadius; bottomRightRadius: control.storedCornerRadius
    }
}
