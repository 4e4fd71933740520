import QtQuick
import Orvane

// The gear badge of the automation pages, laid on the hand tile's corner.
SymbolRectangle {
    name: "gearshape.2.fill"
    color: ColorPalette.color("OrvaneStoneColor")
    highlightColor: "transparent"
    symbolColor: "white"
    size: 23
    imageScale: SymbolRectangleMetrics.Small
    symbolWeight: "medium"
    radiusMultiplier: StyleRules.isAtLeast26() ? 0.26875 : 0.25
}
