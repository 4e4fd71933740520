#include "OrvaneHelper/PeerPolicy.h"

#include "Shared/PeerCredentials.h"

#include <QCoreApplication>
#include <QDir>

CredentialsPeerPolicy::CredentialsPeerPolicy(QString expectedExecutable) : m_expected(std::move(expectedExecutable)) {}

QString CredentialsPeerPolicy::defaultApplicationExecutable()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Orvane"));
}

void CredentialsPeerPolicy::check(const QDBusConnection& bus, const QString& uniqueName, std::function<void(bool)> done)
{
    PeerCredentials::lookUp(bus, uniqueName, [expected = m_expected, done = std::move(done)](const PeerCredentials::Peer& peer) {
        done(PeerCredentials::isTrusted(peer, expected));
    });
}
