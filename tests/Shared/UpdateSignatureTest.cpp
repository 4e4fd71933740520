#include "Shared/UpdateSignature.h"

#include <QTemporaryDir>
#include <QtTest>

#include <openssl/evp.h>

#include <memory>

namespace {
struct Signer {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"),
                                                              EVP_PKEY_free};
    QByteArray publicKey() const
    {
        QByteArray raw(32, Qt::Uninitialized);
        size_t length = 32;
        EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(raw.data()), &length);
        return raw;
    }
    QByteArray sign(const QByteArray& message) const
    {
        QByteArray signature(64, Qt::Uninitialized);
        size_t length = 64;
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get());
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()));
        return signature;
    }
};

void write(const QString& path, const QByteArray& bytes)
{
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
}
}

class UpdateSignatureTest : public QObject {
    Q_OBJECT

private slots:
    void digestOfAFile()
    {
        QTemporaryDir dir;
        write(dir.filePath("a"), "abc");
        // The standard SHA-256 test vector.
        QCOMPARE(UpdateSignature::sha256OfFile(dir.filePath("a")).toHex(),
                 QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        QVERIFY(UpdateSignature::sha256OfFile(dir.filePath("missing")).isEmpty());
    }

    void verifiesOnlyTheSignerOverThatDigest_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("valid");
        QTest::newRow("as signed") << 0 << true;
        QTest::newRow("one bit of the signature") << 1 << false;
        QTest::newRow("another digest") << 2 << false;
        QTest::newRow("another key") << 3 << false;
        QTest::newRow("key one byte short") << 4 << false;
        QTest::newRow("signature one byte short") << 5 << false;
        QTest::newRow("no key") << 6 << false;
    }

    void verifiesOnlyTheSignerOverThatDigest()
    {
        QFETCH(int, change);
        QFETCH(bool, valid);
        const Signer signer;
        QByteArray digest = QByteArray(32, 'd');
        QByteArray signature = signer.sign(digest);
        QByteArray key = signer.publicKey();
        switch (change) {
        case 1: signature[10] = char(signature[10] ^ 0x01); break;
        case 2: digest[0] = 'e'; break;
        case 3: key = Signer().publicKey(); break;
        case 4: key.chop(1); break;
        case 5: signature.chop(1); break;
        case 6: key.clear(); break;
        default: break;
        }
        QCOMPARE(UpdateSignature::verifyDigest(digest, signature, key), valid);
    }

    void readsOnlyASignatureFileOfTheRightShape()
    {
        QTemporaryDir dir;
        write(dir.filePath("good.sig"), QByteArray(64, 's'));
        write(dir.filePath("short.sig"), QByteArray(63, 's'));
        write(dir.filePath("long.sig"), QByteArray(65, 's'));
        QVERIFY(QFile::link(dir.filePath("good.sig"), dir.filePath("link.sig")));
        QCOMPARE(UpdateSignature::readSignatureFile(dir.filePath("good.sig")), QByteArray(64, 's'));
        for (const char* name : {"short.sig", "long.sig", "link.sig", "missing.sig"})
            QVERIFY2(UpdateSignature::readSignatureFile(dir.filePath(name)).isEmpty(), name);
    }

    void checksAnArchiveAgainstTheSignatureOfItsDigest()
    {
        QTemporaryDir dir;
        const Signer signer;
        write(dir.filePath("u.zip"), "archive bytes");
        write(dir.filePath("u.zip.sig"), signer.sign(UpdateSignature::sha256OfFile(dir.filePath("u.zip"))));
        QVERIFY(UpdateSignature::verifyArchive(dir.filePath("u.zip"), dir.filePath("u.zip.sig"), signer.publicKey()));
        // Signed over the bytes themselves rather than their digest: not the agreed form.
        write(dir.filePath("u.zip.sig"), signer.sign("archive bytes"));
        QVERIFY(!UpdateSignature::verifyArchive(dir.filePath("u.zip"), dir.filePath("u.zip.sig"), signer.publicKey()));
    }

    void keyFromItsBase64Form()
    {
        const QByteArray key(32, 'k');
        QCOMPARE(UpdateSignature::publicKeyFromBase64(key.toBase64()), key);
        QVERIFY(UpdateSignature::publicKeyFromBase64(QByteArray(33, 'k').toBase64()).isEmpty());
        QVERIFY(UpdateSignature::publicKeyFromBase64("not base64!").isEmpty());
        QVERIFY(UpdateSignature::publicKeyFromBase64({}).isEmpty());
    }
};

QTEST_GUILESS_MAIN(UpdateSignatureTest)
#include "UpdateSignatureTest.moc"
