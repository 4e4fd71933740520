#pragma once

#include <QByteArray>
#include <QCryptographicHash>

#include <openssl/evp.h>

#include <memory>

// An Ed25519 key pair made for one test run; nothing private is ever kept.
class TestSigningKey {
public:
    TestSigningKey()
    {
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(context);
        EVP_PKEY_keygen(context, &m_key);
        EVP_PKEY_CTX_free(context);
    }
    ~TestSigningKey() { EVP_PKEY_free(m_key); }
    TestSigningKey(const TestSigningKey&) = delete;
    TestSigningKey& operator=(const TestSigningKey&) = delete;

    QByteArray publicKey() const
    {
        QByteArray raw(32, Qt::Uninitialized);
        size_t length = size_t(raw.size());
        EVP_PKEY_get_raw_public_key(m_key, reinterpret_cast<unsigned char*>(raw.data()), &length);
        return raw;
    }
    // The signature of the archive's SHA-256 digest.
    QByteArray sign(const QByteArray& archive) const
    {
        const QByteArray digest = QCryptographicHash::hash(archive, QCryptographicHash::Sha256);
        QByteArray signature(64, Qt::Uninitialized);
        size_t length = size_t(signature.size());
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key);
        EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(digest.constData()), size_t(digest.size()));
        EVP_MD_CTX_free(context);
        return signature;
    }
    static QByteArray sha256Hex(const QByteArray& archive)
    {
        return QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex();
    }

private:
    EVP_PKEY* m_key = nullptr;
};
