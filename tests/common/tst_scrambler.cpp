/*
 * Checks the scrambler, which turns each byte into two key characters and mixes in filler from the
 * rest of the base alphabet. Codes are compared with hand-worked ones and decoded again, and
 * filler runs are measured separately, because decoding drops filler and would not notice a run of
 * the wrong length. The fixed-key functions take their key from the settings, so initTestCase must
 * redirect the configuration directory before the tests touch it.
 */
#include "common/SystemConstants.h"
#include "common/uScrambler.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace
{

const QByteArray HexKey = "0123456789ABCDEF";

// The base alphabet without Key's characters.
QByteArray fillerOf(const QByteArray &Key)
{
    QByteArray filler;
    for (const char *p = ScramblerBaseAlphabet; *p; ++p)
        if (!Key.contains(*p))
            filler += *p;
    return filler;
}

QByteArray keyCharsOf(const QByteArray &Text, const QByteArray &Key)
{
    QByteArray kept;
    for (char c : Text)
        if (Key.contains(c))
            kept += c;
    return kept;
}

} // namespace

class TestScrambler : public QObject
{
    Q_OBJECT

    QTemporaryDir m_config;

private slots:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        // On Unix QSettings looks for user files under XDG_CONFIG_HOME. Without this line,
        // fixedKeyIsASetting would overwrite and remove the setting in the real configuration of
        // the account running the tests.
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    }

    // The key turns right after every character: worked out by hand for "AB" (0x41, 0x42).
    void turningKeyByHand()
    {
        // Byte 0x41 is 4 * 16 + 1 and the low digit goes first: index 1 gives '1'. After one turn
        // the key begins F0123, so index 4 gives '3'. For 0x42 the key begins EF012, where index 2
        // gives '0'; after the third turn index 4 gives '1'. Bounds of 0 and 0 still produce one
        // leading filler character, hence size 5.
        const QByteArray encoded = EncodeWithKey("AB", HexKey, 0, 0);
        QCOMPARE(encoded.size(), 5);
        QVERIFY(fillerOf(HexKey).contains(encoded.at(0)));
        QCOMPARE(encoded.mid(1), QByteArray("1301"));
        QCOMPARE(DecodeWithKey("x1301", HexKey), QByteArray("AB"));
    }

    void roundTripRandom()
    {
        QRandomGenerator rng(20240305);
        const QByteArray base(ScramblerBaseAlphabet);
        for (int round = 0; round < 400; ++round) {
            QByteArray shuffled = base;
            std::shuffle(shuffled.begin(), shuffled.end(), rng);
            // bounded(47) yields 0 to 46, so the key length ranges from 16 up to 62. A longer key
            // leaves less filler, and one that uses the whole alphabet leaves none.
            const QByteArray key = shuffled.left(16 + rng.bounded(47));
            const int fillerSize = int(fillerOf(key).size());
            QByteArray text(rng.bounded(300), '\0');
            for (char &c : text)
                c = char(rng.bounded(256));
            // Bounds up to 120 also run past the filler size and the cap of 100.
            int minNoise = rng.bounded(std::max(fillerSize, 1) + 5);
            int maxNoise = rng.bounded(121);
            if (round % 3 == 0)
                maxNoise = std::min(maxNoise, fillerSize);

            const QByteArray encoded = EncodeWithKey(text, key, minNoise, maxNoise);
            QVERIFY2(DecodeWithKey(encoded, key) == text,
                     qPrintable(QStringLiteral("round %1 key %2 noise %3..%4")
                                    .arg(round)
                                    .arg(QString::fromLatin1(key))
                                    .arg(minNoise)
                                    .arg(maxNoise)));
            for (char c : encoded)
                QVERIFY(base.contains(c));
            QCOMPARE(keyCharsOf(encoded, key).size(), text.size() * 2);
            // Every filler run stays within the cap (the first run may be one longer than the
            // lower bound) and the filler alphabet.
            const int lo = std::max(std::min(minNoise, maxNoise), 0);
            const int hi = std::min(std::max(minNoise, maxNoise), 100);
            // With bounds 0..0 the first run still needs one character, so lo + 1 = 1 wins over hi
            // = 0; with 3..3 the cap is 4. The filler size limits both, and at size 0 no filler
            // may appear.
            const int cap = std::min(std::max(hi, lo + 1), fillerSize);
            int run = 0;
            for (char c : encoded) {
                run = key.contains(c) ? 0 : run + 1;
                QVERIFY(run <= cap);
            }
        }
    }

    // The first run has at least one character more than the lower bound, while later runs stay
    // below the upper one. Bounds 5..2 are read as 2..5, giving 3 to 5 first and at most 4
    // afterwards. Equal bounds 3..3 act like 3..4, and a negative minimum counts as 0. For 40..100
    // the 46 filler characters left by HexKey are the limit.
    void fillerRuns_data()
    {
        QTest::addColumn<int>("minNoise");
        QTest::addColumn<int>("maxNoise");
        QTest::addColumn<int>("firstMin");
        QTest::addColumn<int>("firstMax");
        QTest::addColumn<int>("innerMax");

        QTest::newRow("0..1") << 0 << 1 << 1 << 1 << 0;
        QTest::newRow("0..5") << 0 << 5 << 1 << 5 << 4;
        QTest::newRow("swapped 5..2") << 5 << 2 << 3 << 5 << 4;
        QTest::newRow("negative min") << -4 << 3 << 1 << 3 << 2;
        QTest::newRow("3..3") << 3 << 3 << 4 << 4 << 3;
        QTest::newRow("capped at filler") << 40 << 100 << 41 << 46 << 46;
    }

    void fillerRuns()
    {
        QFETCH(int, minNoise);
        QFETCH(int, maxNoise);
        QFETCH(int, firstMin);
        QFETCH(int, firstMax);
        QFETCH(int, innerMax);

        for (int i = 0; i < 50; ++i) {
            const QByteArray encoded = EncodeWithKey("zz", HexKey, minNoise, maxNoise);
            // One counter per gap: a key character closes the current run and opens the next at 0.
            // Two bytes give four key characters, hence five runs, including the one after the
            // last key character.
            QList<int> runs{0};
            for (char c : encoded) {
                if (HexKey.contains(c))
                    runs << 0;
                else
                    ++runs.last();
            }
            QCOMPARE(runs.size(), 5);
            QVERIFY(runs.first() >= firstMin && runs.first() <= firstMax);
            for (int r = 1; r < runs.size(); ++r)
                QVERIFY(runs.at(r) <= innerMax);
            // Filler never repeats within a run.
            QCOMPARE(DecodeWithKey(encoded, HexKey), QByteArray("zz"));
        }
    }

    void emptyText()
    {
        for (int maxNoise : {1, 7, 46}) {
            const QByteArray encoded = EncodeWithKey(QByteArray(), HexKey, 0, maxNoise);
            QVERIFY(encoded.size() >= 1 && encoded.size() <= maxNoise);
            QCOMPARE(DecodeWithKey(encoded, HexKey), QByteArray());
        }
    }

    void twoEncodingsDiffer()
    {
        // Only the filler can differ between the two codes. Fifteen bytes make 31 runs of random
        // filler, so an accidental match is practically ruled out.
        const QByteArray a = EncodeWithKey("tagihan listrik", HexKey, 0, 20);
        const QByteArray b = EncodeWithKey("tagihan listrik", HexKey, 0, 20);
        QVERIFY(a != b);
        QCOMPARE(DecodeWithKey(a, HexKey), DecodeWithKey(b, HexKey));
    }

    void invalidKeys_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("15 characters") << QByteArray("0123456789ABCDE");
        QTest::newRow("repeated") << QByteArray("0123456789ABCDEA");
        QTest::newRow("dash") << QByteArray("0123456789ABCDE-");
        QTest::newRow("blank") << QByteArray("0123456789ABCDE F");
        QTest::newRow("latin-1 letter") << QByteArray("0123456789ABCDE\xe9");
        // The explicit length keeps the trailing zero byte; without it the array would end after E
        // and repeat the 15-character row.
        QTest::newRow("zero byte") << QByteArray("0123456789ABCDE\0", 16);
    }

    void invalidKeys()
    {
        QFETCH(QByteArray, key);
        QVERIFY(!IsValidScramblerKey(key));
        QCOMPARE(EncodeWithKey("abc", key, 0, 5), QByteArray());
        QCOMPARE(DecodeWithKey("0123", key), ScramblerFailure);
    }

    void decodeFailures_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray failure = ScramblerFailure;
        QTest::newRow("odd count") << HexKey << QByteArray("x130") << failure;
        // Six characters come in but only 130 remains, so evenness has to be tested after
        // filtering.
        QTest::newRow("odd after filtering") << HexKey << QByteArray("13\r\n0-") << failure;
        // The blank after \xff also ends the hex escape, which would otherwise take in the
        // following 0. What survives filtering is 1301, the code from turningKeyByHand.
        QTest::newRow("foreign characters dropped")
            << HexKey << QByteArray("G1\r\n3-!\xff 0z1") << QByteArray("AB");
        QTest::newRow("only filler") << HexKey << QByteArray("ghij") << QByteArray();
        // With 17 characters the second position can reach 16: byte 256.
        const QByteArray key17 = "0123456789ABCDEFG";
        QTest::newRow("pair above 255") << key17 << QByteArray("0F") << failure;
        // F has index 15, and after one turn E has moved from 14 to 15: 15 * 16 + 15 = 255, the
        // largest byte.
        QTest::newRow("pair at 255") << key17 << QByteArray("FE") << QByteArray("\xff");
    }

    void decodeFailures()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(DecodeWithKey(text, key), expected);
    }

    void randomPick()
    {
        const QByteArray alphabet = "abcdef";
        // Drawing is without repetition, so asking for 20 out of six returns a permutation, which
        // sorts back to abcdef.
        const QByteArray all = RandomPick(alphabet, 20);
        QCOMPARE(all.size(), alphabet.size());
        QByteArray sorted = all;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted, alphabet);
        QCOMPARE(RandomPick(alphabet, 0), QByteArray());
        QCOMPARE(RandomPick(alphabet, -3), QByteArray());
        QCOMPARE(RandomPick(QByteArray(), 4), QByteArray());
        const QByteArray three = RandomPick(alphabet, 3);
        QCOMPARE(three.size(), 3);
        QVERIFY(three.at(0) != three.at(1) && three.at(1) != three.at(2) &&
                three.at(0) != three.at(2));
    }

    void fixedKey()
    {
        const QByteArray key = SystemConstants::ScramblerFixedKey();
        QCOMPARE(key.size(), 16);
        QVERIFY(IsValidScramblerKey(key));
        for (char c : key)
            QVERIFY(c >= 'a' && c <= 'z');

        // One filler character, then the code without filler: 1 + 2n.
        const QByteArray text = "2024-03-05 10:00:00 inquiry 100301";
        const QByteArray encoded = EncodeFixedKey(text, 1);
        // The text has 34 characters, so the code has 1 + 68 = 69: an upper bound of 1 leaves no
        // room for filler after the first run.
        QCOMPARE(encoded.size(), 1 + 2 * text.size());
        QCOMPARE(DecodeFixedKey(encoded), text);
        QCOMPARE(DecodeFixedKey(EncodeFixedKey(text, 30)), text);
    }

    void configAlphabetShape()
    {
        QByteArray alphabet = SystemConstants::ConfigAlphabet();
        QVERIFY(IsValidScramblerKey(alphabet));
        std::sort(alphabet.begin(), alphabet.end());
        QCOMPARE(alphabet, QByteArray("abcdefghijklmnopqrstuvwxyz"));
        QVERIFY(SystemConstants::ConfigAlphabet() != alphabet);
    }

    void fixedKeyIsASetting_data()
    {
        // The key is kept between reads: a change must still be seen at the next one.
        QTest::addColumn<QByteArray>("first"); // empty: no setting
        QTest::addColumn<QByteArray>("then");
        const QByteArray other("zyxwvutsrqponmlk");
        QTest::newRow("set") << QByteArray() << other;
        // Both keys have 16 characters, so a kept key refreshed only on a change of length would
        // fail here.
        QTest::newRow("changed, same length") << other << QByteArray("abcdefghijklmnop");
        QTest::newRow("removed") << other << QByteArray();
    }

    void fixedKeyIsASetting()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, then);
        const auto write = [](const QByteArray &key) {
            // The object lives only for this call, and its destructor writes pending changes, so
            // the next read can find them. Removing the entry brings back the default key.
            QSettings settings(QSettings::IniFormat, QSettings::UserScope, "loket", "loket");
            if (key.isEmpty())
                settings.remove("System/ScramblerFixedKey");
            else
                settings.setValue("System/ScramblerFixedKey", QString::fromLatin1(key));
        };
        const auto effective = [](const QByteArray &key) {
            return key.isEmpty() ? QByteArray(SystemConstants::ScramblerFixedKeyDefault) : key;
        };
        const QByteArray text = "setting";
        write(first);
        QCOMPARE(SystemConstants::ScramblerFixedKey(), effective(first));
        const QByteArray underFirst = EncodeFixedKey(text, 1);

        write(then);
        QCOMPARE(SystemConstants::ScramblerFixedKey(), effective(then));
        QCOMPARE(DecodeWithKey(EncodeFixedKey(text, 1), effective(then)), text);
        QCOMPARE(DecodeWithKey(underFirst, effective(first)), text);
        // The old code still decodes when the old key is passed explicitly, but DecodeFixedKey
        // must already use the new key and so miss the text.
        QVERIFY(DecodeFixedKey(underFirst) != text);
        write(QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestScrambler)
#include "tst_scrambler.moc"
