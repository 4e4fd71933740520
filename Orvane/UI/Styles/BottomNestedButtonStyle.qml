import QtQuick
import Orvane

// The lower button of a group: at least 34 high, its top corners 1 and its
// bottom corners 4 larger on system 26 or later. Disabled, it has no fill.
CornerButtonStyle {
    element: StyleRules.BottomNestedButton
    family: "NestedButton"
    elementMinHeight: 34
    hidesFillWhenDisabled: true
}
