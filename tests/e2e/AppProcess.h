#pragma once

#include <QDBusInterface>
#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

// The real Orvane program on the simulated platform with virtual time (or the real
// clock, when a scene asks for it), driven
// through its simulator control on the test's session bus.
class AppProcess {
public:
    explicit AppProcess(const QStringList& extraEnvironment = {});
    ~AppProcess();

    // Starts the program and waits until Ping answers. Returns false on failure.
    bool start(int timeoutMs = 30000);
    // Writes a preferences file saying onboarding has finished, then starts the program
    // and waits for the notch controllers, which come 2 s after the first network report.
    bool startPastOnboarding();
    // Sends SIGTERM; returns the milliseconds it took to end, or -1 when it did not within timeoutMs.
    qint64 terminate(int timeoutMs = 2000);

    // A call to the control; on a D-Bus error the test fails and an invalid value comes back.
    QVariant call(const QString& method, const QVariantList& arguments = {});
    // A call that must fail: its D-Bus error text, or an empty text when it succeeded.
    QString callError(const QString& method, const QVariantList& arguments = {});
    QJsonObject state();
    // Virtual time only; a scene on the real clock ("ORVANE_CLOCK=" among the extra
    // environment, as the run command starts the program) waits on what it checks.
    void advance(double seconds);
    bool realClock() const;
    // What the X display shows (the simulator's Screenshot), kept under the build's artifacts
    // folder for review; a null image when it failed. Pixel (x, y) is Qt's global (x, y).
    QImage screenshot(const QString& name);
    // The windows composed off-screen (ComposeWindows), for fine detail a user does not judge.
    QImage composeWindows(const QString& name);

    QString home() const { return m_home.path(); }
    // Everything the program wrote so far (kept, so a check after a failure message still sees it all).
    QString output() const;
    QProcess& process() { return m_process; }
    QDBusInterface& control() { return *m_control; }

private:
    QTemporaryDir m_home;
    QProcess m_process;
    std::unique_ptr<QDBusInterface> m_control;
    mutable QString m_output;
};

// Pixels of the virtual display per point: the scenes run Qt at its own scale, one pixel a
// point, whatever scale the simulated screens report. With one main screen at the origin,
// the display's pixel of a point (x, y) is (x, main screen's height - y).
constexpr double displayScale = 1;

// The build's artifacts folder, where pictures are kept for review (from the test's environment).
QString artifactsFolder();
// A fresh path in the build's artifacts folder.
QString artifactPath(const QString& name);

// A cover of two colour bands, top from the first row and bottom from `bottomFrom`
// (of 120), as a player hands its artwork over: a PNG in base64.
QString bandedCoverBase64(const QColor& top, const QColor& bottom, int bottomFrom);
