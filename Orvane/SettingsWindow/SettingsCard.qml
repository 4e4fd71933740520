import QtQuick
import Orvane

// One card of a settings pane: dividers between rows, corner radius 9 (the
// card grows it to 13 on system 26 or later), an optional header 8 above.
Section {
    property string cardName: header
    showDividers: true
    topCornerRadius: 9
    bottomCornerRadius: 9
}
