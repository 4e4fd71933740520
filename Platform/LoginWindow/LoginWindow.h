#pragma once

#include "Platform/Platform.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The system's login window as the lock screen sees it: a reader that prints the
// login window's preferences as an XML property list, and whether it offers
// fingerprint unlocking. Linux has no such preferences: natively there is no
// reader and the callers' defaults stand.
class LoginWindow : public QObject {
    Q_OBJECT
public:
    // One run of the preferences reader.
    class Reader {
    public:
        virtual ~Reader() = default;
        virtual bool isRunning() const = 0;
        // Ends a running reader; its finish still follows.
        virtual void terminate() = 0;
    };
    // Called once when the reader ends, on a thread of the platform's choosing,
    // with everything it wrote (output and errors together).
    using Finished = std::function<void(const QByteArray& output)>;

    // Starts the reader; null when it cannot be started (no finish follows then).
    virtual std::shared_ptr<Reader> startPreferencesReader(Finished finished) = 0;
    virtual bool isTouchIdAvailable() const = 0;

    static std::unique_ptr<LoginWindow> create(Platform::Mode mode);
};

// The simulated login window: its reader prints the preferences it was given
// (on the next turn of the main loop), or never answers while it "hangs".
class SimulatedLoginWindow final : public LoginWindow {
    Q_OBJECT
public:
    std::shared_ptr<Reader> startPreferencesReader(Finished finished) override;
    bool isTouchIdAvailable() const override { return m_touchId; }

    // None: there are no preferences to read, so no reader starts.
    void setPreferences(std::optional<QString> plist) { m_preferences = std::move(plist); }
    void setHangs(bool hangs) { m_hangs = hangs; }
    void setTouchIdAvailable(bool available) { m_touchId = available; }
    std::optional<QString> preferences() const { return m_preferences; }
    bool hangs() const { return m_hangs; }
    // Readers started so far, and those ended by terminate().
    int readersStarted() const { return m_started; }
    int readersTerminated() const { return m_terminated; }

private:
    std::optional<QString> m_preferences;
    bool m_hangs = false;
    bool m_touchId = false;
    int m_started = 0;
    int m_terminated = 0;
};

class NativeLoginWindow final : public LoginWindow {
    Q_OBJECT
public:
    std::shared_ptr<Reader> startPreferencesReader(Finished) override { return nullptr; }
    bool isTouchIdAvailable() const override { return false; }
};
