import QtQuick
import Orvane

// A button inside an information popover: lit only while pressed, with a white
// press fill; at least 36 high. On system 26 or later its top corners grow by 4
// and its bottom corners by 3 (4.5, 4.5, 5.5, 5.5 become 8.5 on all four).
CornerButtonStyle {
    element: StyleRules.PopoverButton
    family: "PopoverButton"
    elementMinHeight: 36
    whiteFillWhenPressed: true
}
