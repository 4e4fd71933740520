import QtQuick

// The calendar permission page of the walk-through.
OnboardingPage {
    title: qsTrId("app.onboarding.calendar.title")
    detail: qsTrId("app.onboarding.calendar.detail")
    onAction: {
        if (controller.requestPermission) controller.requestPermission()
        controller.continueOnboarding()
    }
}
