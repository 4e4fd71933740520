import QtQuick
import Qt5Compat.GraphicalEffects

// The blur used as an item's layer effect, with `blur` in points like a view's
// blur radius (the fast blur's radius spans about two of those).
//   layer.enabled: amount > 0.05 && opacity > 0; layer.effect: BlurLayer { blur: amount }
FastBlur {
    property real blur: 0
    radius: Math.min(64, blur * 2)
    transparentBorder: true
}
