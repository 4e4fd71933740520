import QtQuick
import Orvane

// The symbol of an all-day event: a star for a holiday, a gift for a birthday,
// a calendar otherwise. While its button is held the glyph turns white on the
// solid capsule; the icon set has no separate circle layer, so the whole glyph
// takes the first colour of that palette.
SymbolImage {
    property bool isPressed: false
    property color labelColor: "white"
    pointSize: 13
    weight: "regular"
    color: isPressed ? "white" : labelColor
}
