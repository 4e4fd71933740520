import QtQuick
import Orvane

// The content of one column for one notification (the key it was made for).
// The battery, connected-device, Focus and time-to-leave contents arrive with
// their own views; until then those notifications leave the column empty.
Item {
    id: content

    property var key
    property bool leading: true
    property NotchController controller
    property NotchViewModel viewModel
    property real columnHeight: 0

    readonly property bool uses: viewModel && viewModel.layout.usesNotchMetrics === true

    implicitWidth: loader.item ? loader.item.implicitWidth : 0
    implicitHeight: columnHeight

    Loader {
        id: loader
        height: content.columnHeight
        sourceComponent: {
            if (content.key === "didChangeVolume") return content.leading ? volumeLeading : volumeTrailing
            if (content.key === "didChangeBrightness") return content.leading ? brightnessLeading : brightnessTrailing
            return null
        }
    }

    Component {
        id: volumeLeading
        VolumeHudLeading {
            height: content.columnHeight
            uses: content.uses
            deviceCase: content.viewModel ? content.viewModel.notificationDeviceCase : ""
            volume: content.viewModel ? content.viewModel.volumeSource.volume : 0
            muted: content.viewModel ? content.viewModel.volumeSource.isMuted : false
        }
    }
    Component {
        id: brightnessLeading
        BrightnessHudLeading {
            height: content.columnHeight
            uses: content.uses
            brightness: content.viewModel ? content.viewModel.brightnessSource.currentBrightness : 0
            externalDisplay: content.viewModel ? content.viewModel.brightnessSource.shouldShowExternalDisplaySymbol : false
        }
    }
    Component {
        id: volumeTrailing
        HudLevel {
            height: content.columnHeight
            uses: content.uses
            isVolume: true
            level: content.viewModel ? content.viewModel.volumeSource.volume : 0
            progressStyle: Settings.volumeProgressStyle
            showsPercentage: Settings.showVolumePercentage === true
        }
    }
    Component {
        id: brightnessTrailing
        HudLevel {
            height: content.columnHeight
            uses: content.uses
            isVolume: false
            level: content.viewModel ? content.viewModel.brightnessSource.currentBrightness : 0
            progressStyle: Settings.brightnessProgressStyle
            showsPercentage: Settings.showBrightnessPercentage === true
        }
    }
}
