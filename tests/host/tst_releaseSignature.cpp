// The release signature: what verifies, what one changed byte does, and the refusals the
// updater reports, checked with the simulator's demo pair and the shipped release key.

#include "products/releaseSignature.h"

#include "common/SystemConstants.h"
#include "simReleaseKey.h"

#include <QtTest>

namespace
{

// The version is covered by the signature along with the file's bytes, so the same file under
// another version must not verify.
const QByteArray Version = "1.0.0.2";
const QByteArray Release = QByteArray("\x7f" "ELF release bytes\0\x01\x02", 23).repeated(40);

// Works on its own copy, so the caller's data stays as it was. The XOR changes exactly one bit,
// for example 'a' (0x61) into 'A' (0x41); the position must lie inside the data.
QByteArray flipped(QByteArray data, qsizetype at)
{
    data[at] = char(data[at] ^ 0x20);
    return data;
}

} // namespace

// Signs one made-up release with the demo private key, then verifies it as it stands and with one
// input altered at a time. No simulator or application object is needed.
class TestReleaseSignature : public QObject
{
    Q_OBJECT

private slots:
    void signedReleaseVerifies_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QByteArray>("signatureText");
        const QByteArray signature = signRelease(SimReleasePrivateKeyHex, Version, Release);
        QTest::newRow("as written") << Version << signature;
        // The version file's value and the signature file's text are both read trimmed.
        QTest::newRow("version with blanks") << QByteArray(" 1.0.0.2\r") << signature;
        // The signature's own line end is removed first, so the text ends in exactly one CR LF.
        QTest::newRow("signature with CR LF") << Version << signature.trimmed() + "\r\n";
    }

    void signedReleaseVerifies()
    {
        QFETCH(QByteArray, version);
        QFETCH(QByteArray, signatureText);
        // Makes sure that every row really carries a line end, so that the trimming is tested.
        QVERIFY(signatureText.endsWith('\n'));
        QCOMPARE(verifyRelease(SimReleasePublicKeyHex, version, Release, signatureText),
                 ReleaseRefusal::None);
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("signatureText");
        QTest::addColumn<ReleaseRefusal>("refusal");
        const QByteArray good = signRelease(SimReleasePrivateKeyHex, Version, Release);
        // The decoded signature, so that rows can change or cut its bytes and encode them again.
        const QByteArray raw = QByteArray::fromBase64(good);
        const QByteArray pub = SimReleasePublicKeyHex;

        QTest::newRow("a byte of the file") << pub << Version << flipped(Release, 100) << good
                                            << ReleaseRefusal::DoesNotVerify;
        QTest::newRow("the last byte of the file")
            << pub << Version << flipped(Release, Release.size() - 1) << good
            << ReleaseRefusal::DoesNotVerify;
        QTest::newRow("a byte of the version")
            << pub << QByteArray("1.0.0.3") << Release << good << ReleaseRefusal::DoesNotVerify;
        // The byte is changed before the encoding, so the text remains valid base64 and the
        // refusal comes from the signature check.
        QTest::newRow("a byte of the signature")
            << pub << Version << Release << flipped(raw, 10).toBase64()
            << ReleaseRefusal::DoesNotVerify;
        QTest::newRow("a byte appended to the file")
            << pub << Version << Release + 'x' << good << ReleaseRefusal::DoesNotVerify;
        QTest::newRow("no base64") << pub << Version << Release
                                   << QByteArray("this is no signature!") << ReleaseRefusal::NotBase64;
        // A wrong length has no refusal of its own: 63 or 65 decoded bytes simply do not verify.
        QTest::newRow("63 bytes") << pub << Version << Release << raw.left(63).toBase64()
                                  << ReleaseRefusal::DoesNotVerify;
        QTest::newRow("65 bytes") << pub << Version << Release << (raw + 'x').toBase64()
                                  << ReleaseRefusal::DoesNotVerify;
        // Nothing is left after trimming, which counts as a missing signature and not as bad
        // base64.
        QTest::newRow("empty signature file")
            << pub << Version << Release << QByteArray(" \r\n") << ReleaseRefusal::NoSignature;
        // A public key is 32 bytes, so 64 hex digits. One digit less is refused as a bad key
        // before any signature is looked at.
        QTest::newRow("key of 63 hex digits") << pub.left(63) << Version << Release << good
                                              << ReleaseRefusal::BadKey;
        // The length is right here, so only the letter g can cause the refusal.
        QTest::newRow("key with a letter past f")
            << pub.left(63) + 'g' << Version << Release << good << ReleaseRefusal::BadKey;
        QTest::newRow("empty key") << QByteArray() << Version << Release << good
                                   << ReleaseRefusal::BadKey;
        // An installation that keeps the shipped key takes nothing the demo key signed.
        QTest::newRow("shipped key, demo signature")
            << QByteArray(SystemConstants::ReleasePublicKeyDefault) << Version << Release << good
            << ReleaseRefusal::DoesNotVerify;
    }

    void refusals()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, version);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, signatureText);
        QFETCH(ReleaseRefusal, refusal);
        QCOMPARE(verifyRelease(key, version, bytes, signatureText), refusal);
        // Each refusal that occurs here must also have a text to report.
        QVERIFY(!releaseRefusalText(refusal).isEmpty());
    }

    void signingNeedsAKey()
    {
        // 62 digits make 31 bytes, one short of a private key; the result is an empty signature.
        QVERIFY(signRelease(QByteArray(SimReleasePrivateKeyHex).left(62), Version, Release)
                    .isEmpty());
        // The shipped key must itself be readable, otherwise the row with the demo signature would
        // end in BadKey.
        QVERIFY(!releaseKeyBytes(SystemConstants::ReleasePublicKeyDefault).isEmpty());
    }

    // RFC 8032, section 7.1, TEST 1: the empty message.
    void rfc8032FirstVector()
    {
        // A published known answer ties verifyEd25519() to the standard, independently of
        // signRelease(), whose own mistakes a round trip could hide.
        const QByteArray key = QByteArray::fromHex(
            "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
        const QByteArray signature = QByteArray::fromHex(
            "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc6"
            "1e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
        QVERIFY(verifyEd25519(key, QByteArray(), signature));
        QVERIFY(!verifyEd25519(key, QByteArray("x"), signature));
        // Index 63 is the last byte of the 64-byte signature.
        QVERIFY(!verifyEd25519(key, QByteArray(), flipped(signature, 63)));
    }
};

QTEST_APPLESS_MAIN(TestReleaseSignature)
#include "tst_releaseSignature.moc"
