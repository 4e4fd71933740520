import QtQuick
import Orvane

// The player of the expanded notch, in its full or compact form. The expanded view
// loads it by address, so the player's views are loaded with the first one shown
// instead of with the notch at start.
MediaPlayer {
    // The NotchExpandedView it shows in.
    property var view

    notchController: view ? view.controller : null
    compensatesForNotch: view ? view.model.screenHasNotch : false
    hasExpand: true
    hasTranslucency: false
    blendMode: "normal"
    centerMarqueeText: false
    titleSymbolColor: Qt.rgba(ColorPalette.systemGray.r, ColorPalette.systemGray.g, ColorPalette.systemGray.b, 0.85)
    fixedProgressSectionWidth: undefined
    showsControlHoverEffect: true
    allowsArtworkFlip: true
    artworkTapAction: null
    controlStripSnapshotImage: view ? view.stripImage : undefined
    controlStripSnapshotSize: view ? view.stripSize : undefined
    controlStripSnapshotScale: view ? view.stripScale : undefined
}
