#pragma once

#include "Platform/Platform.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// Holds that keep the system or its display from sleeping, each named for the
// power-management tools and released by its identifier.
class PowerAssertions : public QObject {
    Q_OBJECT
public:
    // The kinds of hold, by their system names.
    static constexpr const char* noIdleSleep = "NoIdleSleepAssertion";
    static constexpr const char* noDisplaySleep = "NoDisplaySleepAssertion";
    static constexpr const char* preventUserIdleDisplaySleep = "PreventUserIdleDisplaySleep";

    // A new hold of that type at that level (255 on), or none when it cannot be made.
    virtual std::optional<quint32> create(const QString& type, int level, const QString& name) = 0;
    // Releasing an identifier that is not held does nothing.
    virtual void release(quint32 id) = 0;

    static std::unique_ptr<PowerAssertions> create(Platform::Mode mode);
};

// In memory: the holds made and still held, in order; creations can be made to fail.
class SimulatedPowerAssertions final : public PowerAssertions {
    Q_OBJECT
public:
    struct Hold {
        quint32 id = 0;
        QString type;
        int level = 0;
        QString name;
        bool operator==(const Hold&) const = default;
    };

    std::optional<quint32> create(const QString& type, int level, const QString& name) override;
    void release(quint32 id) override;

    QList<Hold> holds() const { return m_holds; }
    // Every create and release, as "create <type>" / "release <id>", for tests.
    QStringList calls() const { return m_calls; }
    void setFailing(bool failing) { m_failing = failing; }

private:
    QList<Hold> m_holds;
    QStringList m_calls;
    quint32 m_next = 1;
    bool m_failing = false;
};

// The widget layer never shows on a Linux desktop (see LockScreenOverlay), so
// nothing asks for a hold there; the native side holds nothing.
class NativePowerAssertions final : public PowerAssertions {
    Q_OBJECT
public:
    std::optional<quint32> create(const QString& type, int level, const QString& name) override;
    void release(quint32) override {}

private:
    bool m_logged = false;
};
