#pragma once

#include "Orvane/UI/Containers/ModalWindow.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

// A controller that owns at most one modal window hosting one view.
class ModalWindowController : public QObject {
    Q_OBJECT
public:
    // The open window; none when closed.
    ModalWindow* windowController() const { return m_window.get(); }
    // Shows the window, creating it once; the application becomes regular.
    void show();
    // Closes the open window and forgets it (the pages' continue actions do this).
    void closeWindow();

protected:
    struct Parameters {
        QString content;   // QML file under qrc:/Orvane/
        bool isClosable = false;
        bool onCloseAppliesRule = false;
        double cornerRadius = 12;
        bool dark = false;
        QString kind = QStringLiteral("onboarding");
    };
    explicit ModalWindowController(Parameters parameters) : m_parameters(std::move(parameters)) {}
    virtual QVariantMap contentProperties() { return {{"controller", QVariant::fromValue<QObject*>(this)}}; }
    // The new window is made; what lives with it can now be given to it.
    virtual void windowCreated(ModalWindow*) {}
    // The window is about to close: what runs for it stops now, not when it is deleted.
    virtual void windowClosing() {}
    // Closes the open window without passing it on.
    void closeWindowForGood();

    std::unique_ptr<ModalWindow, void (*)(ModalWindow*)> m_window{nullptr, [](ModalWindow* w) { w->dispose(); }};

private:
    // The onboarding pages pass their window on to the page that follows.
    bool handsOverItsWindow() const;

    Parameters m_parameters;
};

// The onboarding pages: each page's continue action closes its own window and
// shows the next one. A page with work of its own has a view model, made with
// its window and ended with it.
class OnboardingPageController : public ModalWindowController {
    Q_OBJECT
public:
    Q_INVOKABLE void continueOnboarding();
    // The open page's view model; none while closed or for a page without one.
    QObject* page() const { return m_page; }

    // What the pages asked of the system in this run, for the simulator's State.
    struct Requests {
        int calendar = 0;
        int bluetooth = 0;
        int accessibility = 0;
    };
    static Requests& requests();

protected:
    using ModalWindowController::ModalWindowController;
    virtual void showNext() = 0;
    virtual QObject* makePage() { return nullptr; }
    QVariantMap contentProperties() override;
    void windowCreated(ModalWindow* window) override;
    void windowClosing() override;

private:
    QPointer<QObject> m_page;
};

class MusicController final : public OnboardingPageController {
    Q_OBJECT
public:
    static MusicController& shared();
    // Asks about the one installed player, without waiting, then advances.
    Q_INVOKABLE void continueAction();
    void requestAutomationPermission();

private:
    MusicController();
    void showNext() override;
};

class BrowserController final : public OnboardingPageController {
    Q_OBJECT
public:
    static BrowserController& shared();
    static const QStringList supportedBrowserBundleIdentifiers;
    // Asks about the default browser when it is a supported one, without waiting, then advances.
    Q_INVOKABLE void continueAction();
    void checkPermission();

private:
    BrowserController();
    void showNext() override;
};

// The calendar permission page.
class CalendarController final : public OnboardingPageController {
    Q_OBJECT
public:
    static CalendarController& shared();

private:
    CalendarController();
    void showNext() override;
    QObject* makePage() override;
};

class BluetoothController final : public OnboardingPageController {
    Q_OBJECT
public:
    static BluetoothController& shared();

private:
    BluetoothController();
    void showNext() override;
    QObject* makePage() override;
};

class AccessibilityController final : public OnboardingPageController {
    Q_OBJECT
public:
    static AccessibilityController& shared();

private:
    AccessibilityController();
    void showNext() override;
    QObject* makePage() override;
};

class IntroController final : public OnboardingPageController {
    Q_OBJECT
public:
    static IntroController& shared();
    // The shared close routine: closes and forgets the window, then applies the activation rule.
    void close();
    // Get Started: the first launch is over, the notch controllers refresh (before
    // the window closes) and the network monitor starts if this run has not.
    void getStarted();
    // Tests replace what Get Started asks of the shell (none: the live shell).
    struct ShellHooks {
        std::function<void()> refreshNotchControllers;
        std::function<void()> startNetworkMonitorIfNeeded;
    };
    void setShellHooks(ShellHooks hooks) { m_hooks = std::move(hooks); }

private:
    IntroController();
    void showNext() override;
    QObject* makePage() override;
    void windowCreated(ModalWindow* window) override;
    ShellHooks m_hooks;
};

class AboutController final : public ModalWindowController {
    Q_OBJECT
public:
    static AboutController& shared();

private:
    AboutController();
    QVariantMap contentProperties() override { return makeContent(); }
    QVariantMap makeContent();
};

class UpdateController final : public ModalWindowController {
    Q_OBJECT
public:
    static UpdateController& shared();
    // Orders out and closes the given window, forgets it and applies the activation rule.
    void close(ModalWindow* window);
    // Grows or shrinks the window to the height, keeping its top edge in place.
    void animateHeight(ModalWindow* window, double height);

private:
    UpdateController();
};
