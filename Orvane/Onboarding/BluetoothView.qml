import QtQuick

// The bluetooth permission page of the walk-through.
OnboardingPage {
    title: qsTrId("app.onboarding.bluetooth.title")
    detail: qsTrId("app.onboarding.bluetooth.detail")
    onAction: {
        if (controller.requestPermission) controller.requestPermission()
        controller.continueOnboarding()
    }
}
