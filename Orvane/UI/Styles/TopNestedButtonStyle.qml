import QtQuick
import Orvane

// The upper button of a group: at least 34 high, its top corners 4 and its
// bottom corners 1 larger on system 26 or later. Disabled, it has no fill.
CornerButtonStyle {
    element: StyleRules.TopNestedButton
    family: "NestedButton"
    elementMinHeight: 34
    hidesFillWhenDisabled: true
}
