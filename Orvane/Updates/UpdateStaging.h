#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Where downloaded archives wait for the helper, and how one is trusted: its
// SHA-256 must be the release's, and the release's signature must be the
// update key's Ed25519 signature of that digest. The signature is kept beside
// the archive as "<archive>.sig", where the helper checks it again.
namespace UpdateStaging {
// Paths::dataDir() + "/Updates".
QString defaultFolder();
// Makes the folder (owner only, 0700); false with the reason when it cannot.
bool prepareFolder(const QString& folder, QString* error);
// "<asset>_<tag>", each reduced to [A-Za-z0-9._-]; none when a part is empty, "." or "..".
std::optional<QString> stagedName(const QString& assetName, const QString& tag);

// The key updates are checked against: the one given for this run (simulated
// platform only), else the one compiled in; empty when there is none.
QByteArray trustedKey();
void setKeyForThisRun(const QByteArray& key);
QByteArray compiledKey();

enum class Verdict { verified, unverifiable, mismatch };
// Hashes the file (slow: run it off the main thread) and checks the signature.
Verdict verify(const QString& archive, const QString& sha256Hex, const QByteArray& signature, const QByteArray& key);
// Writes the 64 signature bytes to "<archive>.sig", owner only.
bool writeSignature(const QString& archive, const QByteArray& signature);
// Removes the archive and its signature.
void remove(const QString& archive);
}
