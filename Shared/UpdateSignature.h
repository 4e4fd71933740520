#pragma once

#include <QByteArray>
#include <QString>

// Whether a staged update archive was signed by the release key: an Ed25519
// signature over the SHA-256 digest of the archive's bytes. The helper checks
// it before installing; the application checks it before offering a restart.
namespace UpdateSignature {
inline constexpr int publicKeyLength = 32;
inline constexpr int signatureLength = 64;
inline constexpr int digestLength = 32;

// The raw key from its base64 form; empty unless it decodes to exactly 32 bytes.
QByteArray publicKeyFromBase64(const QByteArray& base64);

// SHA-256 of a file's bytes; empty when it cannot be read.
QByteArray sha256OfFile(const QString& path);
// SHA-256 of what an open file holds from its start; empty when it cannot be read.
QByteArray sha256OfDescriptor(int fd);

// The signature stored beside an archive: a regular file (not a link) of
// exactly 64 bytes. Empty when missing or malformed.
QByteArray readSignatureFile(const QString& path);

// Whether `signature` is `publicKey`'s Ed25519 signature over `digest`.
// A key, digest or signature of the wrong length never verifies.
bool verifyDigest(const QByteArray& digest, const QByteArray& signature, const QByteArray& publicKey);

// The whole check of an archive against the signature file `<archive>.sig`
// kept at `signaturePath` (the archive may be a private copy elsewhere).
bool verifyArchive(const QString& archivePath, const QString& signaturePath, const QByteArray& publicKey);
// The same check of an archive's digest, read beforehand.
bool verifyArchiveDigest(const QByteArray& digest, const QString& signaturePath, const QByteArray& publicKey);
}
