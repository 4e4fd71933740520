/*
 * Keeps downloaded archives in a private folder and decides whether one matches its release. The
 * steps build on each other: the folder is prepared, a file name is derived from asset and tag,
 * the archive is verified, and its signature is written beside it. The one shared state is the run
 * key, which takes precedence over the compiled key.
 */
#include "Orvane/Updates/UpdateStaging.h"

#include "Platform/Platform.h"
#include "Shared/UpdateSignature.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

namespace UpdateStaging {
namespace {
// Has no lock, so the key must be set before other threads read it; verify takes its key as an
// argument instead.
QByteArray& runKey()
{
    static QByteArray key;
    return key;
}
}

QString defaultFolder() { return QDir(Paths::dataDir()).filePath(QStringLiteral("Updates")); }

bool prepareFolder(const QString& folder, QString* error)
{
    if (!QDir().mkpath(folder)) {
        if (error) *error = QStringLiteral("Could not make the folder %1.").arg(folder);
        return false;
    }
    const QFileInfo info(folder);
    // Another user's folder, or a link placed there, is never written into.
    struct stat status {};
    // lstat describes a link itself, so a link to a folder fails the directory test even though
    // mkpath accepts it.
    if (::lstat(QFile::encodeName(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode)
        || status.st_uid != ::getuid()) {
        if (error) *error = QStringLiteral("The folder %1 is not this user's own.").arg(folder);
        return false;
    }
    // Comes after the ownership test because chmod would follow a link.
    if ((status.st_mode & 0777) != 0700 && ::chmod(QFile::encodeName(folder).constData(), 0700) != 0) {
        if (error) *error = QStringLiteral("Could not make the folder %1 private.").arg(folder);
        return false;
    }
    return true;
}

std::optional<QString> stagedName(const QString& assetName, const QString& tag)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    QString asset = assetName;
    QString version = tag;
    asset.remove(unsafe);
    version.remove(unsafe);
    // Tested after the removal, which can itself produce such a part: "/.." becomes "..".
    for (const QString& part : {asset, version})
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return std::nullopt;
    return asset + QLatin1Char('_') + version;
}

QByteArray compiledKey()
{
#ifdef ORVANE_UPDATE_PUBLIC_KEY
    return UpdateSignature::publicKeyFromBase64(QByteArrayLiteral(ORVANE_UPDATE_PUBLIC_KEY));
#else
    return {};
#endif
}

QByteArray trustedKey() { return runKey().isEmpty() ? compiledKey() : runKey(); }

void setKeyForThisRun(const QByteArray& key) { runKey() = key; }

Verdict verify(const QString& archive, const QString& sha256Hex, const QByteArray& signature, const QByteArray& key)
{
    if (sha256Hex.isEmpty() || signature.size() != UpdateSignature::signatureLength
        || key.size() != UpdateSignature::publicKeyLength)
        return Verdict::unverifiable;
    const QByteArray digest = UpdateSignature::sha256OfFile(archive);
    // An archive that yields no digest counts as a mismatch, not as unverifiable.
    if (digest.isEmpty() || digest.toHex() != sha256Hex.toLatin1()) return Verdict::mismatch;
    return UpdateSignature::verifyDigest(digest, signature, key) ? Verdict::verified : Verdict::mismatch;
}

bool writeSignature(const QString& archive, const QByteArray& signature)
{
    QSaveFile file(archive + QStringLiteral(".sig"));
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // QSaveFile replaces the target only on commit, so a short write leaves an earlier signature
    // file untouched.
    return file.write(signature) == signature.size() && file.commit();
}

void remove(const QString& archive)
{
    QFile::remove(archive);
    QFile::remove(archive + QStringLiteral(".sig"));
}
}
