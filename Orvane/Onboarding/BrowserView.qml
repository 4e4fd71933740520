import QtQuick

// The browser permission page of the walk-through.
OnboardingPage {
    title: qsTrId("app.onboarding.browser.title")
    detail: qsTrId("app.onboarding.browser.detail")
    onAction: {
        if (controller.requestPermission) controller.requestPermission()
        controller.continueOnboarding()
    }
}
