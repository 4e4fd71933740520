import QtQuick

// The last page of the walk-through.
OnboardingPage {
    title: qsTrId("app.onboarding.intro.title")
    detail: qsTrId("app.onboarding.intro.detail")
    actionTitle: qsTrId("app.onboarding.finish")
    onAction: controller.continueOnboarding()
}
