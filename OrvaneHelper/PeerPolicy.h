#pragma once

#include <QDBusConnection>
#include <QString>

#include <functional>

// Decides whether a unique bus name may call the helper.
class PeerPolicy {
public:
    virtual ~PeerPolicy() = default;
    // `done` runs once, later, on the main thread.
    virtual void check(const QDBusConnection& bus, const QString& uniqueName, std::function<void(bool)> done) = 0;
};

// Only the application: the same user, running the Orvane executable that sits
// beside the helper, as the bus daemon's credentials and /proc say.
class CredentialsPeerPolicy final : public PeerPolicy {
public:
    explicit CredentialsPeerPolicy(QString expectedExecutable);
    static QString defaultApplicationExecutable();
    void check(const QDBusConnection& bus, const QString& uniqueName, std::function<void(bool)> done) override;

private:
    QString m_expected;
};
