import QtQuick
import Orvane

// A plain button inside a modal window: the default row style with radius 9
// (10.5 on system 26 or later), not primary.
DefaultButtonStyle {
    isPrimary: false
    cornerRadius: 9
}
