#pragma once

// Test material for the update installer: zip archives written byte by byte
// (so any entry type and mode can be planted), an Ed25519 key pair made for the
// run, and an installed application folder beside a staging folder.

#include "OrvaneHelper/UpdateHelper.h"
#include "Shared/UpdateSignature.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QtEndian>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace UpdateFixtures {

struct Entry {
    QByteArray name;
    quint32 mode;        // full st_mode: type and permission bits
    QByteArray data;     // file bytes, or a link's target
    quint32 declaredSize = 0;   // when set, the size the headers claim instead of the real one
};

inline Entry folderEntry(const QByteArray& name) { return {name.endsWith('/') ? name : name + '/', 040755, {}}; }
inline Entry fileEntry(const QByteArray& name, const QByteArray& data, quint32 mode = 0100644) { return {name, mode, data}; }
inline Entry symlinkEntry(const QByteArray& name, const QByteArray& target) { return {name, 0120777, target}; }

inline quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A zip of stored entries whose Unix modes travel in the central directory.
inline QByteArray zip(const QList<Entry>& entries)
{
    QByteArray out, central;
    auto put16 = [](QByteArray& to, quint16 v) { v = qToLittleEndian(v); to.append(reinterpret_cast<const char*>(&v), 2); };
    auto put32 = [](QByteArray& to, quint32 v) { v = qToLittleEndian(v); to.append(reinterpret_cast<const char*>(&v), 4); };
    for (const Entry& entry : entries) {
        const quint32 offset = quint32(out.size());
        const quint32 crc = crc32(entry.data);
        const quint32 size = entry.declaredSize ? entry.declaredSize : quint32(entry.data.size());
        auto header = [&](QByteArray& to, bool isCentral) {
            put32(to, isCentral ? 0x02014b50 : 0x04034b50);
            if (isCentral) put16(to, (3 << 8) | 20);   // made on Unix
            put16(to, 20);
            put16(to, 0x0800);                         // UTF-8 names
            put16(to, 0);                              // stored
            put16(to, 0);
            put16(to, 0x21);
            put32(to, crc);
            put32(to, size);
            put32(to, size);
            put16(to, quint16(entry.name.size()));
            put16(to, 0);
            if (isCentral) {
                put16(to, 0);
                put16(to, 0);
                put16(to, 0);
                put32(to, entry.mode << 16);
                put32(to, offset);
            }
            to.append(entry.name);
        };
        header(out, false);
        out.append(entry.data);
        header(central, true);
    }
    const quint32 centralOffset = quint32(out.size());
    out.append(central);
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(entries.size()));
    put16(out, quint16(entries.size()));
    put32(out, quint32(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

inline QByteArray read(const QString& path)
{
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// An Ed25519 key pair made for this run only.
class KeyPair {
public:
    KeyPair() : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free) {}
    // A key kept in a PEM file (the build tree's test key).
    explicit KeyPair(const QString& pemPath) : m_key(nullptr, EVP_PKEY_free)
    {
        const QByteArray pem = read(pemPath);
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), BIO_free);
        m_key.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    }
    bool isValid() const { return m_key != nullptr; }
    QByteArray publicKey() const
    {
        QByteArray raw(32, Qt::Uninitialized);
        size_t length = size_t(raw.size());
        EVP_PKEY_get_raw_public_key(m_key.get(), reinterpret_cast<unsigned char*>(raw.data()), &length);
        return raw;
    }
    // The signature the release tooling makes: over the archive's SHA-256 digest.
    QByteArray signDigestOf(const QString& path) const
    {
        const QByteArray digest = UpdateSignature::sha256OfFile(path);
        QByteArray signature(64, Qt::Uninitialized);
        size_t length = size_t(signature.size());
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, m_key.get());
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(digest.constData()), size_t(digest.size()));
        return signature;
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> m_key;
};

inline bool write(const QString& path, const QByteArray& bytes, QFile::Permissions permissions = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    out.write(bytes);
    out.close();
    return permissions ? out.setPermissions(permissions) : true;
}

inline QByteArray bundleJson(int build, const QByteArray& identifier = "com.pruvelkaston.Orvane")
{
    return "{\"bundleIdentifier\":\"" + identifier + "\",\"version\":\"1.0." + QByteArray::number(build)
        + "\",\"build\":" + QByteArray::number(build) + "}";
}

inline QByteArray standIn() { return read(QStringLiteral(UPDATE_STAND_IN)); }

// The entries of an application folder named `app` inside an archive.
inline QList<Entry> appEntries(const QByteArray& app, int build, const QByteArray& program,
                               const QByteArray& identifier = "com.pruvelkaston.Orvane",
                               const QByteArray& mode = {})
{
    QList<Entry> entries{folderEntry(app), fileEntry(app + "/bundle.json", bundleJson(build, identifier)), folderEntry(app + "/bin"),
                         fileEntry(app + "/bin/Orvane", program, 0100755), fileEntry(app + "/bin/OrvaneHelper", "helper", 0100755)};
    if (!mode.isEmpty()) entries.append(fileEntry(app + "/bin/mode", mode));
    return entries;
}

// Everything under a folder, by relative path: type, permission bits and bytes (or link target).
inline QMap<QString, QByteArray> snapshot(const QString& root)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat status {};
        ::lstat(QFile::encodeName(path).constData(), &status);
        QByteArray value = QByteArray::number(status.st_mode, 8) + ':';
        if (S_ISLNK(status.st_mode)) value += QFile::symLinkTarget(path).toUtf8();
        else if (S_ISREG(status.st_mode)) value += read(path);
        out.insert(QDir(root).relativeFilePath(path), value);
    }
    return out;
}

// An installed application folder (build 1) and the application's staging folder.
struct Installation {
    QTemporaryDir root;
    KeyPair keys;

    QString apps() const { return root.filePath(QStringLiteral("Applications")); }
    QString app() const { return root.filePath(QStringLiteral("Applications/Orvane.app")); }
    QString staging() const { return root.filePath(QStringLiteral("data/Orvane/Updates")); }
    QString zipPath() const { return root.filePath(QStringLiteral("data/Orvane/Updates/Orvane-2.zip")); }

    explicit Installation(const QByteArray& mode = {})
    {
        write(QDir(app()).filePath(QStringLiteral("bundle.json")), bundleJson(1));
        write(QDir(app()).filePath(QStringLiteral("bin/Orvane")), standIn(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        write(QDir(app()).filePath(QStringLiteral("bin/OrvaneHelper")), "helper",
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (!mode.isEmpty()) write(QDir(app()).filePath(QStringLiteral("bin/mode")), mode);
        QDir().mkpath(staging());
    }

    // Writes the archive and its signature (by this run's key) to `path`.
    void stage(const QByteArray& bytes, const QString& path = {}) const { stage(bytes, keys, path); }
    void stage(const QByteArray& bytes, const KeyPair& by, const QString& path = {}) const
    {
        const QString to = path.isEmpty() ? zipPath() : path;
        write(to, bytes);
        write(to + QStringLiteral(".sig"), by.signDigestOf(to));
    }

    UpdateHelper::Options options() const
    {
        UpdateHelper::Options options;
        options.publicKey = keys.publicKey();
        options.installation = app();
        options.stagingFolder = staging();
        return options;
    }

    // Private folders beside the installation that outlived an install.
    QStringList leftovers() const
    {
        return QDir(apps()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
            .filter(QStringLiteral(".update-"));
    }
};

}
