import QtQuick
import Orvane

// The frame of a notch notification or HUD: a leading column left of the camera
// housing and a trailing column right of it, each replacing its content with a
// scale and blur when the notification changes, fading and narrowing away when
// none is presented, and stretching while a media key pushes past its end.
Item {
    id: frame

    property NotchController controller
    property NotchViewModel viewModel

    readonly property var lay: viewModel ? viewModel.layout : ({})
    readonly property bool uses: lay.usesNotchMetrics === true
    readonly property string notification: viewModel ? viewModel.notificationName : "none"

    height: lay.notificationColumnHeight ?? 0
    enabled: lay.notificationHitTesting === true

    function animated(name, fallback) { return lay[name] ?? fallback }

    property real columnOpacity: 0
    ModelAnimation on columnOpacity { to: frame.animated("notificationColumnOpacity", 0); model: frame.viewModel; modelProperty: "layout" }
    property real columnBlur: 10
    ModelAnimation on columnBlur { id: columnBlurMotion; to: frame.animated("notificationColumnBlur", 10); model: frame.viewModel; modelProperty: "layout" }
    property real columnScaleX: 0.1
    ModelAnimation on columnScaleX { to: frame.animated("notificationColumnScaleX", 0.1); model: frame.viewModel; modelProperty: "layout" }
    property real elevatedScaleX: 1
    ModelAnimation on elevatedScaleX { to: frame.animated("notificationElevatedScaleX", 1); model: frame.viewModel; modelProperty: "layout" }
    property real pressedScaleY: 1
    ModelAnimation on pressedScaleY { to: frame.animated("notificationPressedScaleY", 1); model: frame.viewModel; modelProperty: "layout" }
    property real pullScale: 1
    ModelAnimation on pullScale { to: frame.animated("notificationPullScale", 1); model: frame.viewModel; modelProperty: "layout" }
    property real edgeLeading: 1
    ModelAnimation on edgeLeading { to: frame.animated("notificationEdgeLeading", 1); model: frame.viewModel; modelProperty: "layout" }
    property real edgeTrailing: 1
    ModelAnimation on edgeTrailing { to: frame.animated("notificationEdgeTrailing", 1); model: frame.viewModel; modelProperty: "layout" }
    property real bodyPopX: 1
    ModelAnimation on bodyPopX { to: frame.animated("notificationBodyPopX", 1); model: frame.viewModel; modelProperty: "layout" }
    property real bodyPopY: 1
    ModelAnimation on bodyPopY { to: frame.animated("notificationBodyPopY", 1); model: frame.viewModel; modelProperty: "layout" }
    property real squeezeX: 1
    ModelAnimation on squeezeX { to: frame.animated("notificationSqueezeX", 1); model: frame.viewModel; modelProperty: "layout" }
    property real squeezeY: 1
    ModelAnimation on squeezeY { to: frame.animated("notificationSqueezeY", 1); model: frame.viewModel; modelProperty: "layout" }

    transform: [
        Scale { origin.x: frame.width / 2; xScale: frame.bodyPopX; yScale: frame.bodyPopY },
        Scale { origin.x: frame.width / 2; xScale: frame.squeezeX; yScale: frame.squeezeY }
    ]

    // The battery, Focus, device and time-to-leave contents' numbers.
    NotificationContentModel {
        id: contentsModel
        controller: frame.controller
    }
    readonly property alias contentModel: contentsModel

    readonly property var replacement: Transitions.combined(Transitions.scale(0.00001), Transitions.blurReplace(true))

    Item {
        id: leadingColumn
        objectName: "leadingColumn"
        height: frame.height
        width: leadingContent.implicitWidth
        opacity: frame.columnOpacity
        layer.enabled: (frame.columnBlur > 0.05 || columnBlurMotion.running) && opacity > 0
        layer.smooth: true
        layer.effect: BlurLayer { blur: frame.columnBlur }
        transform: [
            Scale { origin.x: leadingColumn.width / 2; origin.y: leadingColumn.height / 2; xScale: frame.columnScaleX },
            Scale { origin.y: leadingColumn.height / 2; xScale: frame.elevatedScaleX },
            Scale { origin.y: leadingColumn.height / 2; yScale: frame.pressedScaleY },
            Scale { origin.x: leadingColumn.width; origin.y: leadingColumn.height / 2; xScale: frame.pullScale; yScale: frame.pullScale },
            Scale { origin.x: leadingColumn.width; origin.y: leadingColumn.height / 2; xScale: frame.edgeLeading }
        ]

        KeyedTransition {
            id: leadingContent
            objectName: "leadingContent"
            height: parent.height
            width: implicitWidth
            key: frame.notification !== "none" ? frame.notification : null
            transition: frame.replacement
            model: frame.controller
            modelProperty: "notification"
            contentAlignment: Qt.AlignLeft | Qt.AlignVCenter
            delegate: NotificationContent {
                leading: true
                controller: frame.controller
                viewModel: frame.viewModel
                contentModel: contentsModel
                columnHeight: frame.height
            }
        }
    }

    Item {
        id: trailingColumn
        objectName: "trailingColumn"
        width: NotificationMetrics.trailingColumnWidth()
        height: frame.height
        x: frame.width - width
        opacity: frame.columnOpacity
        layer.enabled: (frame.columnBlur > 0.05 || columnBlurMotion.running) && opacity > 0
        layer.smooth: true
        layer.effect: BlurLayer { blur: frame.columnBlur }
        transform: [
            Scale { origin.x: trailingColumn.width; origin.y: trailingColumn.height / 2; xScale: frame.columnScaleX },
            Scale { origin.x: trailingColumn.width; origin.y: trailingColumn.height / 2; xScale: frame.elevatedScaleX },
            Scale { origin.x: trailingColumn.width; origin.y: trailingColumn.height / 2; yScale: frame.pressedScaleY },
            Scale { origin.y: trailingColumn.height / 2; xScale: frame.pullScale; yScale: frame.pullScale },
            Scale { origin.y: trailingColumn.height / 2; xScale: frame.edgeTrailing }
        ]

        KeyedTransition {
            id: trailingContent
            objectName: "trailingContent"
            anchors.fill: parent
            key: frame.notification !== "none" ? frame.notification : null
            transition: frame.replacement
            model: frame.controller
            modelProperty: "notification"
            contentAlignment: Qt.AlignRight | Qt.AlignVCenter
            delegate: NotificationContent {
                leading: false
                controller: frame.controller
                viewModel: frame.viewModel
                contentModel: contentsModel
                columnHeight: frame.height
            }
        }
    }
}
