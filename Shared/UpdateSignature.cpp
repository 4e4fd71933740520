#include "Shared/UpdateSignature.h"

#include <QFile>
#include <QLoggingCategory>

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

Q_LOGGING_CATEGORY(lcUpdateSignature, "com.pruvelkaston.Orvane.UpdateSignature")

namespace UpdateSignature {
namespace {
struct FdCloser {
    int fd;
    ~FdCloser() { if (fd >= 0) ::close(fd); }
};
}

QByteArray publicKeyFromBase64(const QByteArray& base64)
{
    const auto decoded = QByteArray::fromBase64Encoding(base64.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != publicKeyLength) return {};
    return decoded.decoded;
}

QByteArray sha256OfFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return {};
    FdCloser closer{fd};
    return sha256OfDescriptor(fd);
}

QByteArray sha256OfDescriptor(int fd)
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return {};
    char buffer[1 << 16];
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, offset);
        if (got < 0) {
            if (errno == EINTR) continue;
            return {};
        }
        if (got == 0) break;
        offset += got;
        if (EVP_DigestUpdate(context.get(), buffer, size_t(got)) != 1) return {};
    }
    QByteArray digest(digestLength, Qt::Uninitialized);
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), reinterpret_cast<unsigned char*>(digest.data()), &length) != 1
        || length != unsigned(digestLength))
        return {};
    return digest;
}

QByteArray readSignatureFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return {};
    FdCloser closer{fd};
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size != signatureLength) return {};
    QByteArray signature(signatureLength, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < signatureLength) {
        const ssize_t got = ::read(fd, signature.data() + filled, size_t(signatureLength - filled));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return {};
        filled += got;
    }
    return signature;
}

bool verifyDigest(const QByteArray& digest, const QByteArray& signature, const QByteArray& publicKey)
{
    if (digest.size() != digestLength || signature.size() != signatureLength || publicKey.size() != publicKeyLength)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(publicKey.constData()),
                                    size_t(publicKey.size())),
        EVP_PKEY_free);
    if (!key) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // Ed25519 hashes internally, so the one-shot verify takes no digest of its own.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char*>(digest.constData()),
                            size_t(digest.size()))
        == 1;
}

bool verifyArchive(const QString& archivePath, const QString& signaturePath, const QByteArray& publicKey)
{
    if (publicKey.size() != publicKeyLength) {
        qCWarning(lcUpdateSignature) << "no update signing key in this build";
        return false;
    }
    const QByteArray digest = sha256OfFile(archivePath);
    if (digest.isEmpty()) {
        qCWarning(lcUpdateSignature) << "update archive unreadable";
        return false;
    }
    return verifyArchiveDigest(digest, signaturePath, publicKey);
}

bool verifyArchiveDigest(const QByteArray& digest, const QString& signaturePath, const QByteArray& publicKey)
{
    if (publicKey.size() != publicKeyLength) {
        qCWarning(lcUpdateSignature) << "no update signing key in this build";
        return false;
    }
    const QByteArray signature = readSignatureFile(signaturePath);
    if (signature.isEmpty()) {
        qCWarning(lcUpdateSignature) << "update signature missing or malformed";
        return false;
    }
    if (!verifyDigest(digest, signature, publicKey)) {
        qCWarning(lcUpdateSignature) << "update signature does not match the archive";
        return false;
    }
    return true;
}
}
