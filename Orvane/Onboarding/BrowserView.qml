import QtQuick
import Orvane

// The second page: the default browser automation request.
PermissionPageFrame {
    id: view
    property QtObject controller
    glowColor: ColorPalette.accent
    descriptionKey: "onboarding.browser.permissionDescription"
    badge: Component { StoneBadge {} }
    row: Component {
        AppRow {
            apps: [
                { "symbol": "globe", "color": "OrvaneSkyColor", "name": "Safari" },
                { "symbol": "globe", "color": "OrvaneAmberColor", "name": "Chrome" },
                { "symbol": "globe", "color": "OrvaneIndigoColor", "name": "Dia" }
            ]
        }
    }
    onContinueClicked: controller.continueAction()
}
