#include "Orvane/App/ModalControllers.h"

#include "Orvane/App/ActivationPolicy.h"
#include "Orvane/App/PermissionHelper.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/Settings/AppInfo.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Orvane/Status/ConnectivityManager.h"
#include "Platform/Simulator/WindowTags.h"

#include <QPropertyAnimation>
#include <QThreadPool>

void ModalWindowController::show()
{
    if (!m_window) {
        ModalWindow::Options options;
        options.isClosable = m_parameters.isClosable;
        options.cornerRadius = m_parameters.cornerRadius;
        if (m_parameters.onCloseAppliesRule) {
            options.onClose = [this] {
                m_window.reset();
                ActivationPolicy::setActivationPolicyIfNeeded();
            };
        }
        m_window.reset(new ModalWindow(QUrl(QStringLiteral("qrc:/Orvane/") + m_parameters.content), options,
                                       contentProperties()));
        m_window->setTitle(AppInfo::name());
        WindowTags::tag(m_window.get(), m_parameters.kind);
    }
    if (m_parameters.dark) m_window->setDarkAppearance(true);
    m_window->makeKeyAndOrderFront();
    m_window->orderFrontRegardless();
    ActivationPolicy::shared().setPolicy(ActivationPolicy::Policy::regular);
}

void ModalWindowController::closeWindow()
{
    if (!m_window) return;
    m_window->close();
    m_window.reset();
}

void OnboardingPageController::continueOnboarding()
{
    closeWindow();
    showNext();
}

// MARK: pages

MusicController::MusicController() : OnboardingPageController({QStringLiteral("Onboarding/MusicView.qml")}) {}
MusicController& MusicController::shared()
{
    static MusicController* instance = new MusicController;
    return *instance;
}
void MusicController::showNext() { BrowserController::shared().show(); }

void MusicController::requestAutomationPermission()
{
    // Only one of the two is asked, Spotify first.
    for (const char* id : {"com.spotify.client", "com.apple.Music"}) {
        const QString bundleIdentifier = QString::fromLatin1(id);
        if (!PermissionHelper::isApplicationInstalled(bundleIdentifier)) continue;
        PermissionHelper::requestAutomationPermission(bundleIdentifier);
        return;
    }
}

const QStringList BrowserController::supportedBrowserBundleIdentifiers{
    QStringLiteral("com.apple.Safari"), QStringLiteral("com.google.Chrome"), QStringLiteral("company.thebrowser.dia")};

BrowserController::BrowserController() : OnboardingPageController({QStringLiteral("Onboarding/BrowserView.qml")}) {}
BrowserController& BrowserController::shared()
{
    static BrowserController* instance = new BrowserController;
    return *instance;
}
void BrowserController::showNext() { CalendarController::shared().show(); }

void BrowserController::checkPermission()
{
    const auto browser = PermissionHelper::defaultBrowserBundleIdentifier();
    if (!browser || !supportedBrowserBundleIdentifiers.contains(*browser)) return;
    if (!PermissionHelper::isApplicationInstalled(*browser)) return;
    PermissionHelper::requestAutomationPermission(*browser);
}

CalendarController::CalendarController()
    : OnboardingPageController({QStringLiteral("Onboarding/CalendarAccessView.qml")})
{
}
CalendarController& CalendarController::shared()
{
    static CalendarController* instance = new CalendarController;
    return *instance;
}
void CalendarController::showNext() { BluetoothController::shared().show(); }

BluetoothController::BluetoothController()
    : OnboardingPageController({QStringLiteral("Onboarding/BluetoothView.qml")})
{
}
BluetoothController& BluetoothController::shared()
{
    static BluetoothController* instance = new BluetoothController;
    return *instance;
}
void BluetoothController::showNext() { AccessibilityController::shared().show(); }

QVariantMap BluetoothController::makeContent()
{
    return {{"controller", QVariant::fromValue<QObject*>(this)},
            {"connectivity", QVariant::fromValue<QObject*>(&ConnectivityManager::shared())}};
}

AccessibilityController::AccessibilityController()
    : OnboardingPageController({QStringLiteral("Onboarding/AccessibilityView.qml")})
{
}
AccessibilityController& AccessibilityController::shared()
{
    static AccessibilityController* instance = new AccessibilityController;
    return *instance;
}
void AccessibilityController::showNext() { IntroController::shared().show(); }

IntroController::IntroController()
    : OnboardingPageController({QStringLiteral("Onboarding/IntroView.qml"), false, false, 12, true})
{
}
IntroController& IntroController::shared()
{
    static IntroController* instance = new IntroController;
    return *instance;
}

void IntroController::showNext()
{
    // The walk-through is over: the notch comes up and the application goes back to the tray.
    SettingsStore::shared().set(SettingsKeys::isFirstLaunch, false);
    ActivationPolicy::setActivationPolicyIfNeeded();
    NotchCoordinator::shared().refreshControllers();
}

// MARK: About and update

AboutController::AboutController()
    : ModalWindowController({QStringLiteral("Updates/AboutView.qml"), true, true, 6, true, QStringLiteral("about")})
{
}
AboutController& AboutController::shared()
{
    static AboutController* instance = new AboutController;
    return *instance;
}

QVariantMap AboutController::makeContent()
{
    return {{"controller", QVariant::fromValue<QObject*>(this)}, {"versionText", AppInfo::versionAndBuild()}};
}

UpdateController::UpdateController()
    : ModalWindowController({QStringLiteral("Updates/UpdateView.qml"), false, false, 12, false, QStringLiteral("update")})
{
}
UpdateController& UpdateController::shared()
{
    static UpdateController* instance = new UpdateController;
    return *instance;
}

void UpdateController::close(ModalWindow* window)
{
    if (window) {
        window->hide();
        window->close();
    }
    m_window.reset();
    ActivationPolicy::setActivationPolicyIfNeeded();
}

void UpdateController::animateHeight(ModalWindow* window, double height)
{
    if (!window) return;
    // Qt measures from the top, so keeping the top edge means keeping y.
    auto* animation = new QPropertyAnimation(window, "height", window);
    animation->setDuration(350);
    animation->setEasingCurve(QEasingCurve::InQuad);
    animation->setEndValue(int(std::round(height)));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
