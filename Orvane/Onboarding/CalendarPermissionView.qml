import QtQuick
import Orvane

// The third page: calendar access. Continue waits for the answer.
PermissionPageFrame {
    id: view
    property QtObject controller
    property CalendarPermissionViewModel page
    glowColor: ColorPalette.color("OrvaneTealColor")
    descriptionKey: "onboarding.calendar.permissionDescription"
    // A small calendar leaf with today's day.
    badge: Component {
        SymbolRectangle {
            text: CalendarManager.dayNumber
            color: ColorPalette.color("OrvaneStoneWhiteColor")
            highlightColor: "transparent"
            symbolColor: ColorPalette.color("OrvaneStoneDarkerColor")
            foreheadColor: ColorPalette.color("OrvaneRoseColor")
            size: 23
            imageScale: SymbolRectangleMetrics.Medium
            symbolWeight: "medium"
            radiusMultiplier: StyleRules.isAtLeast26() ? 0.26875 : 0.25
        }
    }
    row: Component {
        AppRow {
            gap: 24
            apps: [
                { "symbol": "calendar", "color": "OrvaneRoseColor", "name": "Calendar", "width": 60 },
                { "symbol": "calendar.badge.clock", "color": "OrvaneCoralColor", "name": "Fantastical", "width": 76 },
                { "symbol": "notion.calendar", "color": "OrvaneStoneDarkColor", "name": "Notion", "width": 60 }
            ]
        }
    }
    onContinueClicked: if (page) page.continueAction()
}
