import QtQuick

// The music permission page of the walk-through.
OnboardingPage {
    title: qsTrId("app.onboarding.music.title")
    detail: qsTrId("app.onboarding.music.detail")
    onAction: {
        if (controller.requestPermission) controller.requestPermission()
        controller.continueOnboarding()
    }
}
