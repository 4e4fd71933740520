#include "Shared/UpdateSignature.h"

#include <QFile>
#include <QLoggingCategory>

#include <openssl/evp.h>
#include <openssl/opensslv.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <type_traits>

Q_LOGGING_CATEGORY(lcUpdateSignature, "com.pruvelkaston.Orvane.UpdateSignature")

namespace UpdateSignature {
namespace {
struct FdCloser {
    int fd;
    ~FdCloser() { if (fd >= 0) ::close(fd); }
};

// The crypto library is opened when an archive is first checked, not at exec: the
// application checks one only when an update has been downloaded.
struct Crypto {
    decltype(&EVP_MD_CTX_new) mdContextNew = nullptr;
    decltype(&EVP_MD_CTX_free) mdContextFree = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
    decltype(&EVP_DigestInit_ex) digestInit = nullptr;
    decltype(&EVP_DigestUpdate) digestUpdate = nullptr;
    decltype(&EVP_DigestFinal_ex) digestFinal = nullptr;
    decltype(&EVP_PKEY_new_raw_public_key) rawPublicKey = nullptr;
    decltype(&EVP_PKEY_free) keyFree = nullptr;
    decltype(&EVP_DigestVerifyInit) verifyInit = nullptr;
    decltype(&EVP_DigestVerify) verify = nullptr;
    bool loaded = false;
};

const Crypto& crypto()
{
    static const Crypto opened = [] {
        Crypto c;
        // The library of the major version the headers are from.
        constexpr char name[] = "libcrypto.so." QT_STRINGIFY(OPENSSL_VERSION_MAJOR);
        void* handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            qCWarning(lcUpdateSignature) << "cannot open" << name << ::dlerror();
            return c;
        }
        const auto bind = [handle](auto& function, const char* symbol) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, symbol));
            return function != nullptr;
        };
        c.loaded = bind(c.mdContextNew, "EVP_MD_CTX_new") && bind(c.mdContextFree, "EVP_MD_CTX_free")
            && bind(c.sha256, "EVP_sha256") && bind(c.digestInit, "EVP_DigestInit_ex")
            && bind(c.digestUpdate, "EVP_DigestUpdate") && bind(c.digestFinal, "EVP_DigestFinal_ex")
            && bind(c.rawPublicKey, "EVP_PKEY_new_raw_public_key") && bind(c.keyFree, "EVP_PKEY_free")
            && bind(c.verifyInit, "EVP_DigestVerifyInit") && bind(c.verify, "EVP_DigestVerify");
        if (!c.loaded) qCWarning(lcUpdateSignature) << name << "lacks" << ::dlerror();
        return c;
    }();
    return opened;
}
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
    const Crypto& c = crypto();
    if (!c.loaded) return {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(c.mdContextNew(), c.mdContextFree);
    if (!context || c.digestInit(context.get(), c.sha256(), nullptr) != 1) return {};
    char buffer[1 << 16];
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, offset);
        if (got < 0) {
            if (errno == EINTR) continue;
            return {};
        }
        if (got == 0) break;
        offset += got;
        if (c.digestUpdate(context.get(), buffer, size_t(got)) != 1) return {};
    }
    QByteArray digest(digestLength, Qt::Uninitialized);
    unsigned int length = 0;
    if (c.digestFinal(context.get(), reinterpret_cast<unsigned char*>(digest.data()), &length) != 1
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
    const Crypto& c = crypto();
    if (!c.loaded) return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        c.rawPublicKey(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.constData()),
                       size_t(publicKey.size())),
        c.keyFree);
    if (!key) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(c.mdContextNew(), c.mdContextFree);
    // Ed25519 hashes internally, so the one-shot verify takes no digest of its own.
    if (!context || c.verifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    return c.verify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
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
