#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <optional>

// Shaders and layer effects render nothing on the offscreen platform's software
// scene graph. A test that looks at their pixels starts itself again on a real
// X server (Xvfb) with OpenGL; this returns the child's exit code when it did so,
// and nothing when the test should run here (already under Xvfb, another
// platform, or no Xvfb installed).
inline std::optional<int> relaunchUnderXvfb(int argc, char** argv)
{
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("offscreen")
        || qEnvironmentVariableIsSet("ORVANE_UNDER_XVFB"))
        return std::nullopt;
    QCoreApplication probe(argc, argv);
    const QString session = qEnvironmentVariable("ORVANE_XVFB_SESSION");
    if (session.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        qWarning("no Xvfb or no ORVANE_XVFB_SESSION: the test runs on the offscreen platform");
        return std::nullopt;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("ORVANE_UNDER_XVFB"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // A display of the child's own, so these tests run side by side.
    QStringList arguments{session, QCoreApplication::applicationFilePath()};
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    child.start(QStringLiteral("bash"), arguments);
    // Within the test command's own limit (300 s).
    if (child.waitForFinished(290000)) return child.exitCode();
    qWarning("the test under Xvfb did not finish");
    return 1;
}
