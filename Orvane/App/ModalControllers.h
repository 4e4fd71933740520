#pragma once

#include "Orvane/UI/Containers/ModalWindow.h"

#include <QObject>
#include <QPointer>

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

    std::unique_ptr<ModalWindow, void (*)(ModalWindow*)> m_window{nullptr, [](ModalWindow* w) { w->deleteLater(); }};

private:
    Parameters m_parameters;
};

// The onboarding pages: each page's continue action closes its own window and
// shows the next one.
class OnboardingPageController : public ModalWindowController {
    Q_OBJECT
public:
    Q_INVOKABLE void continueOnboarding();

protected:
    using ModalWindowController::ModalWindowController;
    virtual void showNext() = 0;
};

class MusicController final : public OnboardingPageController {
    Q_OBJECT
public:
    static MusicController& shared();
    Q_INVOKABLE void requestPermission() { requestAutomationPermission(); }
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
    Q_INVOKABLE void requestPermission() { checkPermission(); }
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
};

class BluetoothController final : public OnboardingPageController {
    Q_OBJECT
public:
    static BluetoothController& shared();

private:
    BluetoothController();
    void showNext() override;
    QVariantMap contentProperties() override { return makeContent(); }
    QVariantMap makeContent();
};

class AccessibilityController final : public OnboardingPageController {
    Q_OBJECT
public:
    static AccessibilityController& shared();

private:
    AccessibilityController();
    void showNext() override;
};

class IntroController final : public OnboardingPageController {
    Q_OBJECT
public:
    static IntroController& shared();

private:
    IntroController();
    void showNext() override;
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
