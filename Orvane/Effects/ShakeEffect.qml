import QtQuick

// Shakes a view sideways: 3 points each way through one and a half swings as
// `position` runs from 0 to 1, back at rest at both ends. Layout is untouched.
//   transform: ShakeEffect { position: shakes }   with  ModelAnimation on shakes { ... }
Translate {
    property real position: 0
    x: 3 * Math.sin(position * 3 * Math.PI)
    y: 0
}
