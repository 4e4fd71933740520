/*
 * Shows the modal windows and strings the onboarding pages into a chain: music, browser, calendar,
 * Bluetooth, accessibility, intro. A controller's show builds its window from the stored
 * parameters, lets subclasses add content properties and attach a view model, then brings it
 * forward. Pages with a model advance when it emits wentOn, the music and browser pages through
 * continueAction, and getStarted ends the chain by storing that the first launch is over and
 * bringing up the notch. The About and update windows share the base class but stay out of the
 * hand-over. Each controller is a single instance made on first use.
 */
#include "Orvane/App/ModalControllers.h"

#include "Orvane/App/ActivationPolicy.h"
#include "Orvane/App/AppState.h"
#include "Orvane/App/PermissionHelper.h"
#include "Orvane/Calendar/CalendarManager.h"
#include "Orvane/Hardware/MediaKeyManager.h"
#include "Orvane/Hardware/SoundManager.h"
#include "Orvane/Onboarding/AccessibilityViewModel.h"
#include "Orvane/Onboarding/AppActivation.h"
#include "Orvane/Onboarding/BluetoothViewModel.h"
#include "Orvane/Onboarding/CalendarPermissionViewModel.h"
#include "Orvane/Onboarding/IntroViewModel.h"
#include "Orvane/Onboarding/OnboardingTargets.h"
#include "Platform/Accessibility/AccessibilityTrust.h"
#include "Platform/Permissions/Applications.h"
#include "Platform/Screens/Screens.h"
#include "Runtime/Scheduler.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/Settings/AppInfo.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Orvane/Status/ConnectivityManager.h"
#include "Platform/Simulator/WindowTags.h"

#include <QPropertyAnimation>
#include <QRandomGenerator>
#include <QThreadPool>

void ModalWindowController::show()
{
    if (!m_window) {
        ModalWindow::Options options;
        options.isClosable = m_parameters.isClosable;
        options.cornerRadius = m_parameters.cornerRadius;
        if (m_parameters.onCloseAppliesRule) {
            // Forgetting the window here makes the next show build a new one instead of raising
            // the closed one.
            options.onClose = [this] {
                m_window.reset();
                ActivationPolicy::setActivationPolicyIfNeeded();
            };
        }
        const QUrl content(QStringLiteral("qrc:/Orvane/") + m_parameters.content);
        // Consecutive pages share one native window: a new one for each would hold
        // the interface up while its render thread and graphics context start.
        m_window.reset(handsOverItsWindow() ? ModalWindow::takeSpareOrMake(content, options, contentProperties())
                                            : new ModalWindow(content, options, contentProperties()));
        m_window->setTitle(AppInfo::name());
        WindowTags::tag(m_window.get(), m_parameters.kind);
        // Comes after m_window is set and before the window is ordered front, so subclasses can
        // connect to it before this call shows it.
        windowCreated(m_window.get());
    }
    if (m_parameters.dark) m_window->setDarkAppearance(true);
    // Outside the creation branch: calling show on an open window raises it again.
    m_window->makeKeyAndOrderFront();
    m_window->orderFrontRegardless();
    ActivationPolicy::shared().setPolicy(ActivationPolicy::Policy::regular);
}

void ModalWindowController::closeWindow()
{
    if (!m_window) return;
    if (handsOverItsWindow()) {
        windowClosing();
        // release gives up ownership without running the deleter, so the window is not disposed
        // and can serve the next page. windowClosing has to come first, while the page's model is
        // still this controller's concern.
        m_window.release()->handOver();
        return;
    }
    closeWindowForGood();
}

void ModalWindowController::closeWindowForGood()
{
    if (!m_window) return;
    windowClosing();
    m_window->close();
    m_window.reset();
}

// The kind defaults to "onboarding", so page controllers that leave it out take part in the
// hand-over, while "about" and "update" windows are closed and disposed.
bool ModalWindowController::handsOverItsWindow() const { return m_parameters.kind == QLatin1String("onboarding"); }

void OnboardingPageController::continueOnboarding()
{
    // Close before showing: the next page can only take over a window that has already been handed
    // over.
    closeWindow();
    showNext();
}

OnboardingPageController::Requests& OnboardingPageController::requests()
{
    // One set of counters shared by the pages, raised just before each request goes out.
    static Requests counts;
    return counts;
}

QVariantMap OnboardingPageController::contentProperties()
{
    QVariantMap properties{{"controller", QVariant::fromValue<QObject*>(this)}, {"appName", AppInfo::name()}};
    // Runs once for each window built, so a reopened page starts with a fresh model. m_page does
    // not own it and becomes null when the model is deleted.
    if (QObject* page = makePage()) {
        m_page = page;
        properties.insert(QStringLiteral("page"), QVariant::fromValue(page));
    }
    return properties;
}

void OnboardingPageController::windowCreated(ModalWindow* window)
{
    // The page's model lives as long as its content.
    if (m_page) window->keepWithContent(m_page);
}

// stop is looked up by name, so a page model must offer it as a slot or invokable method. Without
// it Qt only logs a warning, and the model's work would run on until it is deleted.
void OnboardingPageController::windowClosing()
{
    // Its timers stop with the window, before the deferred delete, and an answer
    // still on its way finds the page closed.
    if (m_page) QMetaObject::invokeMethod(m_page, "stop");
}

// The pages

MusicController::MusicController() : OnboardingPageController({QStringLiteral("Onboarding/MusicView.qml")}) {}
MusicController& MusicController::shared()
{
    static MusicController* instance = new MusicController;
    return *instance;
}
void MusicController::showNext() { BrowserController::shared().show(); }

void MusicController::continueAction()
{
    // Posted, so the call from QML can return before the window that hosts it is closed.
    Scheduler::main().post([] {
        auto& controller = MusicController::shared();
        controller.requestAutomationPermission();
        controller.continueOnboarding();
    });
}

void MusicController::requestAutomationPermission()
{
    // With no target nothing is asked, and the page still advances.
    const auto target = OnboardingTargets::musicTarget(Platform::current().get<Applications>());
    if (target) PermissionHelper::requestAutomationPermission(*target);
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

void BrowserController::continueAction()
{
    Scheduler::main().post([] {
        auto& controller = BrowserController::shared();
        controller.checkPermission();
        controller.continueOnboarding();
    });
}

void BrowserController::checkPermission()
{
    // Empty when there is no browser to ask about; the walk-through goes on all the same.
    const auto browser = OnboardingTargets::browserTarget(Platform::current().get<Applications>());
    if (browser) PermissionHelper::requestAutomationPermission(*browser);
}

CalendarController::CalendarController()
    : OnboardingPageController({QStringLiteral("Onboarding/CalendarPermissionView.qml")})
{
}
CalendarController& CalendarController::shared()
{
    static CalendarController* instance = new CalendarController;
    return *instance;
}
void CalendarController::showNext() { BluetoothController::shared().show(); }

QObject* CalendarController::makePage()
{
    // The model's done callback travels with the request, so the answer comes back to the page
    // through it.
    auto* page = new CalendarPermissionViewModel([](std::function<void(bool)> done) {
        ++requests().calendar;
        CalendarManager::shared().requestCalendarAccess(std::move(done));
    });
    // Queued, because continueOnboarding stops the model and gives its window away; the model's
    // own emit has to finish first.
    connect(page, &CalendarPermissionViewModel::wentOn, this, &OnboardingPageController::continueOnboarding,
            Qt::QueuedConnection);
    return page;
}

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

QObject* BluetoothController::makePage()
{
    // Unlike the calendar request, this one carries no callback, so the model gets no answer
    // through it.
    auto* page = new BluetoothViewModel(Scheduler::main(), [] {
        ++requests().bluetooth;
        ConnectivityManager::shared().requestBluetoothAccess();
    });
    connect(page, &BluetoothViewModel::wentOn, this, &OnboardingPageController::continueOnboarding,
            Qt::QueuedConnection);
    return page;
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

QObject* AccessibilityController::makePage()
{
    auto& platform = Platform::current();
    // The notch check is made once, from the screens present when the page is built.
    auto* page = new AccessibilityViewModel(
        {Scheduler::main(), platform.get<AccessibilityTrust>(),
         [] {
             ++requests().accessibility;
             MediaKeyManager::shared().requestAccessibilityPermission();
         },
         [] { return QRandomGenerator::global()->generateDouble(); }},
        AccessibilityViewModel::hasNotch(platform.get<Screens>().screens()));
    page->watchActivation(new AppActivation(page));
    // Takes the place of continueOnboarding here: the window closes at once, and the intro page is
    // shown from posted work in a later step instead of in the same call.
    connect(page, &AccessibilityViewModel::wentOn, this, [this] {
        closeWindow();
        Scheduler::main().post([] { IntroController::shared().show(); });
    }, Qt::QueuedConnection);
    return page;
}

IntroController::IntroController()
    : OnboardingPageController({QStringLiteral("Onboarding/IntroView.qml"), false, false, 12, true})
{
}
IntroController& IntroController::shared()
{
    static IntroController* instance = new IntroController;
    return *instance;
}

// The last page has no successor. When reached through continueOnboarding the window is already
// handed over, so getStarted finds none and posts no close.
void IntroController::showNext() { getStarted(); }

QObject* IntroController::makePage()
{
    return new IntroViewModel({Scheduler::main(), &SoundManager::shared(), [] { IntroController::shared().getStarted(); }});
}

void IntroController::windowCreated(ModalWindow* window)
{
    // The base call ties the view model to the window's content; without it nothing here would end
    // the model with its page.
    OnboardingPageController::windowCreated(window);
    // With a hook installed the live notch is left alone. Otherwise the connection below fires for
    // one frame only, and is queued because frameSwapped can be emitted on the render thread.
    if (m_hooks.refreshNotchControllers) return;
    // The notch comes up at Get Started: its panels are built while the page is read,
    // once the page has drawn, so the click has only to show them.
    connect(window, &QQuickWindow::frameSwapped, this, [] { NotchCoordinator::shared().prepareControllers(); },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void IntroController::close()
{
    // The walk-through ends here: no page follows to take the window, and a window
    // left animating would only make the close wait on its frames.
    closeWindowForGood();
    // This window is made with onCloseAppliesRule false, so the rule has to be applied by hand
    // once the window is gone.
    ActivationPolicy::setActivationPolicyIfNeeded();
}

void IntroController::getStarted()
{
    // The walk-through is over: the notch comes up and the application goes back to the tray.
    SettingsStore::shared().set(SettingsKeys::isFirstLaunch, false);
    // Posted, so the notch refresh below runs first and the intro model, which calls this, is not
    // stopped in the middle of its own call.
    if (windowController()) Scheduler::main().post([] { IntroController::shared().close(); });
    if (m_hooks.refreshNotchControllers) m_hooks.refreshNotchControllers();
    else NotchCoordinator::shared().refreshControllers();
    // A first run never started the network monitor, so no update check would
    // run before the next launch.
    if (m_hooks.startNetworkMonitorIfNeeded) {
        // Each hook is tested on its own: with only one installed, the other step still goes to
        // the live shell.
        m_hooks.startNetworkMonitorIfNeeded();
    } else if (!AppState::shared().isReachabilityMonitorRunning()) {
        // Skipped while a monitor is running, so a later pass through the walk-through does not
        // start it twice.
        AppState::shared().startReachabilityMonitor();
    }
}

// About and update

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

// A null window skips only the hide and close; the controller's own window is still forgotten and
// the rule applied.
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
    // No start value is set, so the animation begins at the current height. The target is rounded
    // because a window's height is an int: 412.6 ends at 413.
    animation->setEndValue(int(std::round(height)));
    // The animation deletes itself when done, and as a child of the window it goes with it if the
    // window is deleted earlier.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
