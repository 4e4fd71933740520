import QtQuick

// The accessibility permission page of the walk-through.
OnboardingPage {
    title: qsTrId("app.onboarding.accessibility.title")
    detail: qsTrId("app.onboarding.accessibility.detail")
    onAction: {
        if (controller.requestPermission) controller.requestPermission()
        controller.continueOnboarding()
    }
}
