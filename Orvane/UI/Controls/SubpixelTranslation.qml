import QtQuick

// Moves an item by a fractional offset, with no rounding to points or pixels.
//   transform: SubpixelTranslation { x: 0.3; y: -0.7 }
Translate {}
