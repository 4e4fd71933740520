import QtQuick
import Orvane

// The project's own 52-point application picture for the onboarding rows: a
// rounded tile in the application's colour with a symbol of what it does.
SymbolRectangle {
    property string symbol
    property color tint: "gray"
    name: symbol
    color: tint
    highlightColor: "transparent"
    symbolColor: "white"
    size: 52
    usesAppIconPadding: true
    imageScale: SymbolRectangleMetrics.Medium
    radiusMultiplier: 0.225
}
