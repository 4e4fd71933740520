#pragma once

#include "Platform/Platform.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

// Whether this application may send control requests to another one. Linux
// has no such gate, so the same stand-in serves both platform sets: it answers
// what it was told (granted unless a test refuses), and records each question.
class AutomationPermission {
public:
    static constexpr int granted = 0;
    static constexpr int denied = -1743;
    static constexpr int targetNotRunning = -600;

    virtual ~AutomationPermission() = default;
    // May block while the user is asked; called off the main thread.
    virtual int determinePermission(const QString& bundleIdentifier, bool askUserIfNeeded);

    void setAnswer(const QString& bundleIdentifier, int status);
    void setDefaultAnswer(int status);
    QStringList asked() const;

    static std::unique_ptr<AutomationPermission> create(Platform::Mode mode);

private:
    mutable std::mutex m_mutex;
    QHash<QString, int> m_answers;
    int m_default = granted;
    QStringList m_asked;
};
