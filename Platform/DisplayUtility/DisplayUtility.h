#pragma once

#include "Platform/Platform.h"

#include <QObject>
#include <QStringList>

#include <memory>

class DistributedNotificationCenter;
class Workspace;

// The display utility of another maker: whether it runs, the requests posted
// to it and the notifications it posts (its on-screen-display reports, its
// launch and termination). Linux has no such utility: the native side reports
// it as not running, posts nothing and delivers nothing, because any process
// on the session bus could post in its name. The simulated one is driven by
// the simulated workspace and distributed notifications.
class DisplayUtility : public QObject {
    Q_OBJECT
public:
    static constexpr const char* bundleIdentifier = "pro.betterdisplay.BetterDisplay";
    static constexpr const char* launchedNotificationName = "pro.betterdisplay.BetterDisplay.launched";
    static constexpr const char* terminatedNotificationName = "pro.betterdisplay.BetterDisplay.terminated";
    static constexpr const char* osdNotificationName = "com.betterdisplay.BetterDisplay.osd";
    static constexpr const char* requestNotificationName = "com.betterdisplay.BetterDisplay.request";

    virtual bool isRunning() const = 0;
    // Posts a notification to the utility (its request) with a text object.
    virtual void post(const QString& name, const QString& object) = 0;

    static std::unique_ptr<DisplayUtility> create(Platform::Mode mode);

signals:
    // One of the utility's own notifications (OSD report, launched, terminated).
    void received(const QString& name, const QString& object);
};

class NativeDisplayUtility final : public DisplayUtility {
    Q_OBJECT
public:
    bool isRunning() const override { return false; }
    void post(const QString&, const QString&) override {}
};

class SimulatedDisplayUtility final : public DisplayUtility {
    Q_OBJECT
public:
    SimulatedDisplayUtility(DistributedNotificationCenter& distributed, Workspace& workspace);

    bool isRunning() const override;
    void post(const QString& name, const QString& object) override;
    // Every request posted, oldest first.
    QStringList requests() const { return m_requests; }

private:
    DistributedNotificationCenter& m_distributed;
    Workspace& m_workspace;
    QStringList m_requests;
};
