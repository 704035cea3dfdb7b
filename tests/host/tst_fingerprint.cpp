/*
 * Checks how a terminal identifies itself to the host and how it judges the host's answers: the
 * fingerprint text and its encryption, the digest sent with a message, and the tests on reply
 * fields 42 and 45. The functions under test take the machine, the login and the time from shared
 * state, so a test fills m_machine or sets the program clock first and then calls them. init()
 * renews the machine, session and clock before each test row, which keeps rows independent of
 * their order. Slots ending in _data supply the rows for the slot of the same name, and the
 * expected ciphertext and hashes come from outside the code.
 */
#include "common/SystemConstants.h"
#include "common/uLoginState.h"
#include "host/classIsoZUV.h"
#include "host/uHostAuth.h"
#include "platform/uMachineProbe.h"
#include "platform/uProgramClock.h"

#include "cashierFixture.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// A machine with the adapters, user and drives a test gives it.
class FixedMachine : public MachineProbe
{
public:
    QList<AdapterAddress> Adapters;
    QByteArray User;
    QMap<int, DriveDescriptor> Drives;
    // Lets a test prove how many drives were asked for, which the text alone can't show when no
    // drive answers.
    int DriveQueries = 0;

    QList<AdapterAddress> adapters() override { return Adapters; }
    QByteArray userName() override { return User; }
    std::optional<DriveDescriptor> drive(int Number) override
    {
        // Counted before the lookup, so a query for a missing drive counts too: exampleMachine has
        // no drives and still sees 16.
        ++DriveQueries;
        // Without this check value() would return a default descriptor for an unknown number, and
        // a missing drive would look like a readable one with empty fields.
        if (!Drives.contains(Number))
            return std::nullopt;
        return Drives.value(Number);
    }
    QByteArray filesystemUuid(const QString &) override { return {}; }
};

// Takes the address as plain hex, two digits per byte, so "aabbccddeeff" becomes six bytes. An
// adapter whose address could not be read is built separately, with std::nullopt.
AdapterAddress adapter(const char *Hex)
{
    return {QByteArray::fromHex(Hex)};
}

// Clears what an earlier test left before logging in. The expected values below are tied to these:
// ABC123 is the terminal wanted in field 42, KSR01 and KVO go into the daily code, and the digests
// also use the session number and the password. Changing one means computing those constants
// again.
void setSession()
{
    ResetLoginState();
    testsupport::setLoginState({"KVO", "ABC123", "KSR01", "rahasia", "SESS-0042"});
}

} // namespace

class TestFingerprint : public QObject
{
    Q_OBJECT

    QTemporaryDir m_config;
    // Installed by address for the whole run, so init() must assign to this object and not replace
    // it.
    FixedMachine m_machine;

private slots:
    // Runs once, before the first test. The settings folder is redirected before QSettings is
    // used, because Qt keeps the path it finds first; the user's real settings are then neither
    // read nor changed.
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
        setMachineProbe(&m_machine);
    }

    // Drops the pointer to m_machine before the fixture is destroyed.
    void cleanupTestCase() { setMachineProbe(nullptr); }

    // Qt Test calls this before every row of every test. The fresh FixedMachine also sets
    // DriveQueries back to 0.
    void init()
    {
        m_machine = FixedMachine();
        setSession();
        ResetProgramClock();
    }

    // FIPS-197 appendix C.3.
    void aesKnownAnswer()
    {
        QByteArray key;
        // The key is the 32 bytes 00, 01 up to 1F.
        for (int i = 0; i < 32; ++i)
            key += char(i);
        const QByteArray plain = QByteArray::fromHex("00112233445566778899aabbccddeeff");
        // The text is exactly one block, and one block comes out: zero padding adds nothing to a
        // full block, unlike padding schemes that append a whole one.
        QCOMPARE(aes256EcbZeroPadded(key, plain).toHex(),
                 QByteArray("8ea2b7ca516745bfeafc49904b496089"));
        // Two blocks are encrypted one by one (ECB): the same block twice gives the same twice.
        QCOMPARE(aes256EcbZeroPadded(key, plain + plain).toHex(),
                 QByteArray("8ea2b7ca516745bfeafc49904b496089"
                            "8ea2b7ca516745bfeafc49904b496089"));
    }

    // The result is the text length as four little-endian bytes, then the ciphertext, all in hex.
    // 25 bytes are padded to 32, giving 8 + 64 = 72 characters; 17 bytes also need two blocks,
    // while 16 need one and give 40. 300 is hex 12C, so its prefix reads 2C010000, and it fills 19
    // blocks. An empty text leaves just the prefix.
    void hexLayout_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<int>("hexLength");
        QTest::newRow("25 bytes") << 25 << QByteArray("19000000") << 72;
        QTest::newRow("17 bytes") << 17 << QByteArray("11000000") << 72;
        QTest::newRow("16 bytes") << 16 << QByteArray("10000000") << 40;
        QTest::newRow("empty") << 0 << QByteArray("00000000") << 8;
        QTest::newRow("300 bytes") << 300 << QByteArray("2C010000") << 8 + 19 * 32;
    }

    void hexLayout()
    {
        QFETCH(int, length);
        QFETCH(QByteArray, prefix);
        QFETCH(int, hexLength);
        const QByteArray hex = EncryptFingerprint(QByteArray(length, 'x'));
        QCOMPARE(hex.size(), hexLength);
        QCOMPARE(hex.left(8), prefix);
        QCOMPARE(hex, hex.toUpper());
    }

    // One adapter, user kasir, no readable drive: the 25-character text of the example.
    void exampleMachine()
    {
        m_machine.Adapters = {adapter("aabbccddeeff")};
        m_machine.User = "kasir";
        const QByteArray text = fingerprintText();
        // 17 characters of address, '#', five of user name, its NUL and a closing '#' make 25. The
        // length is passed explicitly because the constructor would otherwise stop at the NUL.
        QCOMPARE(text, QByteArray("AA-BB-CC-DD-EE-FF#kasir\0#", 25));
        // Drives 0 to 15 are each asked for once, even though none answers.
        QCOMPARE(m_machine.DriveQueries, 16);
        // Computed outside the code with Python's cryptography package:
        //   key = b"jembatan pelangi rimbun".ljust(32, b"\0"); AES-256-ECB over the text
        //   zero-padded to 32 bytes; (25).to_bytes(4, "little") + ciphertext, hex upper case.
        QCOMPARE(TerminalFingerprint(),
                 QByteArray("19000000A6D0B08F1500398CC6CCD75F9B37AA37F56EA99A57DA60BCFAF59D1979"
                            "453D33"));
    }

    void fingerprintKeyIsASetting()
    {
        m_machine.Adapters = {adapter("aabbccddeeff")};
        m_machine.User = "kasir";
        const QByteArray underDefault = TerminalFingerprint();
        {
            // The inner scope ends the QSettings object, whose destructor writes the change out
            // before the key is read again.
            QSettings settings(QSettings::IniFormat, QSettings::UserScope, "loket", "loket");
            settings.setValue("System/FingerprintKey", "kunci lain");
        }
        QCOMPARE(SystemConstants::FingerprintKey(), QByteArray("kunci lain"));
        QVERIFY(TerminalFingerprint() != underDefault);
        {
            QSettings settings(QSettings::IniFormat, QSettings::UserScope, "loket", "loket");
            // Removing the entry, not overwriting it, is what brings the default key back. Later
            // tests share this settings folder, so the value must not stay.
            settings.remove("System/FingerprintKey");
        }
        QCOMPARE(TerminalFingerprint(), underDefault);
    }

    void adapterList_data()
    {
        QTest::addColumn<QList<AdapterAddress>>("adapters");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QByteArray>("expected");
        // A failed read shows differently by position: in first place it leaves an empty entry, so
        // the list starts with the separator, while further on it appears as an address of zeros.
        const AdapterAddress failed{std::nullopt};
        QTest::newRow("none") << QList<AdapterAddress>{} << true << QByteArray();
        QTest::newRow("two") << QList<AdapterAddress>{adapter("00163e010203"),
                                                      adapter("0a1b2c3d4e5f")}
                             << true << QByteArray("00-16-3E-01-02-03 / 0A-1B-2C-3D-4E-5F");
        QTest::newRow("first only")
            << QList<AdapterAddress>{adapter("00163e010203"), adapter("0a1b2c3d4e5f")} << false
            << QByteArray("00-16-3E-01-02-03");
        QTest::newRow("first failed") << QList<AdapterAddress>{failed, adapter("0a1b2c3d4e5f")}
                                      << true << QByteArray(" / 0A-1B-2C-3D-4E-5F");
        QTest::newRow("later failed")
            << QList<AdapterAddress>{adapter("0a1b2c3d4e5f"), failed} << true
            << QByteArray("0A-1B-2C-3D-4E-5F / 00-00-00-00-00-00");
    }

    void adapterList()
    {
        QFETCH(QList<AdapterAddress>, adapters);
        QFETCH(bool, all);
        QFETCH(QByteArray, expected);
        m_machine.Adapters = adapters;
        QCOMPARE(MacAddresses(all), expected);
    }

    // Each drive adds product, serial and revision joined by '|' and closed by '#'; the vendor
    // "ATA" does not appear. Numbers without a drive leave no trace, so drive 2 follows drive 0
    // directly, and an empty serial keeps its place as "||". Drive 15 is the last one listed; 16
    // is ignored.
    void drivesInOrder()
    {
        m_machine.User = "kasir";
        m_machine.Drives[0] = {"ATA", "WDC WD10EZEX", "1A01", rawDriveSerial("WD-WCC6Y1AB")};
        m_machine.Drives[2] = {"", "Samsung SSD 980", "2B4QFXO7", QByteArray()};
        m_machine.Drives[15] = {"", "LAST", "9", rawDriveSerial("Z")};
        m_machine.Drives[16] = {"", "BEYOND", "9", QByteArray()};
        QCOMPARE(fingerprintText(),
                 QByteArray("#kasir") + '\0' +
                     "#WDC WD10EZEX|WD-WCC6Y1AB|1A01#Samsung SSD 980||2B4QFXO7#LAST|Z|9#");
    }

    // In debug mode the drives are not even queried, which the counter shows; the text ends after
    // the user name's '#'.
    void debugModeSkipsDrives()
    {
        m_machine.User = "kasir";
        m_machine.Drives[0] = {"ATA", "WDC", "1", QByteArray()};
        DebugMode = true;
        QCOMPARE(fingerprintText(), QByteArray("#kasir\0#", 8));
        QCOMPARE(m_machine.DriveQueries, 0);
    }

    // A name is cut to 253 bytes and then gets a NUL, so the longest result is 254 bytes. An empty
    // name gives an empty result without the NUL.
    void userName()
    {
        m_machine.User = "kasir";
        QCOMPARE(WindowsUserName(), QByteArray("kasir\0", 6));
        m_machine.User = QByteArray(400, 'u');
        QCOMPARE(WindowsUserName(), QByteArray(253, 'u') + '\0');
        m_machine.User.clear();
        QCOMPARE(WindowsUserName(), QByteArray());
    }

    // Many interfaces must not push field 56 past its LLLVAR bound of 999.
    void manyInterfacesStayWithinField56()
    {
        // The number has 11 hex digits, so it is padded on the left to 12; otherwise fromHex would
        // not see whole bytes in the intended places.
        for (int i = 0; i < 200; ++i)
            m_machine.Adapters << adapter(
                QByteArray::number(0x020000000000LL + i, 16).rightJustified(12, '0'));
        m_machine.User = QByteArray(300, 'k');
        // Each drive record takes 40 + 1 + 20 + 1 + 4 + 1 = 67 bytes, so sixteen need 1072 and
        // overshoot the field without a single adapter.
        for (int n = 0; n < 16; ++n)
            m_machine.Drives[n] = {"", QByteArray(40, 'M'), "REV1",
                                   rawDriveSerial(QByteArray(20, 'S'))};
        const QByteArray text = fingerprintText();
        // Encryption more than doubles the text. 480 bytes become 8 + 960 = 968 characters, but
        // 481 are padded to 496 and become 1000, one more than LLLVAR can state.
        QVERIFY(text.size() <= FingerprintMaxTextLength);
        // Whole adapters dropped from the end: the first one stays, the list stays well-formed.
        QVERIFY(text.startsWith("02-00-00-00-00-00"));
        // The user name keeps its full 253 bytes, however many adapters compete for the space.
        QVERIFY(text.contains(QByteArray(253, 'k') + '\0' + '#'));
        QVERIFY(TerminalFingerprint().size() <= FingerprintMaxHexLength);

        TIsoZUV message;
        // Packing a real message shows that the field's own length check accepts the result, not
        // just the constants.
        message.SetBit(56, TerminalFingerprint());
        QVERIFY(!message.Pack(0, "0800").isEmpty());
    }

    // The counterpart of the test above: eight addresses take 157 bytes with separators and the
    // whole text 176, so nothing may be dropped. The addresses are equal on purpose, as duplicates
    // must be kept.
    void fewInterfacesKeepEverything()
    {
        for (int i = 0; i < 8; ++i)
            m_machine.Adapters << adapter("0a1b2c3d4e5f");
        m_machine.User = "kasir";
        m_machine.Drives[0] = {"", "DISK", "1", rawDriveSerial("SER")};
        const QByteArray text = fingerprintText();
        QCOMPARE(text.count("0A-1B-2C-3D-4E-5F"), 8);
        QVERIFY(text.endsWith("#DISK|SER|1#"));
    }

    // The hex is decoded and then each pair of characters is swapped: "3132" is "12" and becomes
    // "21". An unpaired last character stays where it is, so "ABC" becomes "BAC". Odd or invalid
    // hex gives an empty serial, not a partial one.
    void driveSerial_data()
    {
        QTest::addColumn<QByteArray>("hex");
        QTest::addColumn<QByteArray>("serial");
        QTest::newRow("example") << QByteArray("3132") << QByteArray("21");
        QTest::newRow("odd count of characters") << QByteArray("414243") << QByteArray("BAC");
        QTest::newRow("lower-case hex") << QByteArray("6a6b") << QByteArray("kj");
        QTest::newRow("odd length") << QByteArray("313") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("not hex") << QByteArray("31zz") << QByteArray();
    }

    void driveSerial()
    {
        QFETCH(QByteArray, hex);
        QFETCH(QByteArray, serial);
        QCOMPARE(DecodeDriveSerial(hex), serial);
    }

    void driveInfo()
    {
        m_machine.Drives[3] = {"V", "P", "R", rawDriveSerial("WD-1")};
        THDDInfo info;
        QVERIFY(!info.IsValid());
        QCOMPARE(info.DriveNumber, 0);
        info.SetDriveNumber(3);
        QVERIFY(info.IsValid());
        QCOMPARE(info.VendorId, QByteArray("V"));
        QCOMPARE(info.GetSerialNumber(), QByteArray("WD-1"));
        // Moving to a drive that can't be read must clear what drive 3 left behind, or its details
        // would pass for those of drive 4.
        info.SetDriveNumber(4);
        QVERIFY(!info.IsValid());
        QCOMPARE(info.ProductId, QByteArray());
        QCOMPARE(info.GetSerialNumber(), QByteArray());
        QCOMPARE(DigitChar(7), '7');
    }

    void digest_data()
    {
        // Computed outside the code:
        //   python3 -c 'import hashlib; md5 = lambda s: hashlib.md5(s.encode()).hexdigest();
        //   R = md5("rahasia")[::-1]; dt = "0305100000"; d48 = "1003010123456789";
        //   A = "SESS-0042" + "7" + "ABC123" + "4021" + "KSR01" + "8630" + R + "kelapa" + dt
        //       + "190457" + d48;
        //   B = "ABC123" + "3" + dt + R + "7" + "KSR01";
        //   print(hashlib.sha1(B.encode()).hexdigest() + hashlib.sha256(A.encode()).hexdigest())'
        // with the other rows' dt and d48. A is 99, 383, 76, 119 and 120 bytes long (one
        // SHA-256 block holds 55 bytes of text, two 119); B 55 bytes, or 45 without dt.
        QTest::addColumn<QByteArray>("dateTime");
        QTest::addColumn<QByteArray>("data48");
        QTest::addColumn<QByteArray>("digest");
        // The first 40 characters are the SHA-1 of B, which does not contain field 48, so rows
        // with the same date and time share them.
        const QByteArray sha1 = "dc58a1015adb495c02260cbb732823a587aabaf5";
        QTest::newRow("a payment's field 48")
            << QByteArray("0305100000") << QByteArray("1003010123456789")
            << sha1 + "4b6cd1e5505318be0221418143f94d6c1faab3088f5a1de15a733983ff172dea";
        QTest::newRow("a long field 48")
            << QByteArray("0305100000") << QByteArray("0123456789").repeated(30)
            << sha1 + "9c8d54bd42483d5a4865a0e2e7372960a09ce3e25a8a3e241fd380182f1be037";
        QTest::newRow("configuration request")
            << QByteArray() << QByteArray("KVO")
            << QByteArray("b7f482ac4e770a94e5d6eda00204bccbf1866a5c65110bd6a7350546f8c3d232"
                          "9a0922c45fc7b6914324c0c313dd67fbabe73bf7");
        // Without field 48 A has 83 bytes, and 36 more make 119. With SHA-256's closing byte and
        // 8-byte length that is 128, exactly two blocks; one byte more spills into a third.
        QTest::newRow("the text fills two blocks")
            << QByteArray("0305100000") << QByteArray(36, 'X')
            << sha1 + "4eaf1cf93088a690512cebfe43a60cfc0e676719d5d0d32c715b622d44ada7b7";
        QTest::newRow("one byte more takes a third")
            << QByteArray("0305100000") << QByteArray(37, 'X')
            << sha1 + "fc20b42c8868a1d81da3a8f9d40a285b9ffdc63f657afd5a2af78369a2f06074";
    }

    void digest()
    {
        QFETCH(QByteArray, dateTime);
        QFETCH(QByteArray, data48);
        QFETCH(QByteArray, digest);
        QCOMPARE(MessageDigest(dateTime, data48), digest);
    }

    void digestLength_data()
    {
        QTest::addColumn<QByteArray>("dateTime");
        QTest::addColumn<QByteArray>("data48");
        QTest::newRow("empty field 48") << QByteArray("0305100000") << QByteArray();
        QTest::newRow("configuration request") << QByteArray() << QByteArray("KVO");
        QTest::newRow("both empty") << QByteArray() << QByteArray();
    }

    // 40 characters of SHA-1 and 64 of SHA-256 give 104, whatever the input, empty fields
    // included.
    void digestLength()
    {
        QFETCH(QByteArray, dateTime);
        QFETCH(QByteArray, data48);
        const QByteArray digest = MessageDigest(dateTime, data48);
        QCOMPARE(digest.size(), 104);
        QCOMPARE(digest, digest.toLower());
        // Shows that field 48 really enters the digest, even when it starts out empty.
        QVERIFY(digest != MessageDigest(dateTime, data48 + "x"));
    }

    // Blanks around the value are ignored, since a fixed-width field arrives padded. What is left
    // must equal the session's ABC123 in full and in case, so a longer value with the same start
    // fails.
    void replyTerminal_data()
    {
        QTest::addColumn<QByteArray>("field42");
        QTest::addColumn<bool>("passes");
        QTest::newRow("exact") << QByteArray("ABC123") << true;
        QTest::newRow("padded to 15") << QByteArray("ABC123         ") << true;
        QTest::newRow("blanks around") << QByteArray("  ABC123  ") << true;
        QTest::newRow("lower case") << QByteArray("abc123") << false;
        QTest::newRow("longer") << QByteArray("ABC1234") << false;
        QTest::newRow("other point") << QByteArray("XYZ999         ") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void replyTerminal()
    {
        QFETCH(QByteArray, field42);
        QFETCH(bool, passes);
        QCOMPARE(CheckReplyTerminal(field42), passes);
    }

    // Unlike field 42 this one is compared byte for byte: upper-case hex or one trailing blank is
    // enough to fail.
    void replyDailyCode_data()
    {
        QTest::addColumn<QByteArray>("field45");
        QTest::addColumn<bool>("passes");
        // python3 -c 'import hashlib; print(hashlib.md5(b"KSR01" + b"05032024" + b"KVO" +
        //   b"pelabuhan").hexdigest())'; yesterday with b"04032024"
        const QByteArray today = "e52509fd4bb6c1ddf8b46bb95f975b49";
        QTest::newRow("today") << today << true;
        QTest::newRow("upper case") << today.toUpper() << false;
        QTest::newRow("trailing blank") << today + ' ' << false;
        QTest::newRow("yesterday") << QByteArray("fa0009db93e31796877614afbd22c4d3") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void replyDailyCode()
    {
        QFETCH(QByteArray, field45);
        QFETCH(bool, passes);
        // The last second of 5 March must still count as that day.
        SetProgramClockForTest(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59), Qt::LocalTime));
        QCOMPARE(CheckReplyDailyCode(field45), passes);
    }

    // The date is the program clock's, not the machine's.
    void dailyCodeFollowsProgramClock()
    {
        SetProgramClockForTest(QDateTime(QDate(2024, 3, 4), QTime(12, 0), Qt::LocalTime));
        QVERIFY(CheckReplyDailyCode("fa0009db93e31796877614afbd22c4d3"));
        // The offset is added to the clock set above: noon on 4 March plus 24 hours is 5 March,
        // and the expected code changes with it. Noon keeps a daylight-saving shift from touching
        // the date.
        SetProgramClockOffsetMs(24LL * 3600 * 1000);
        QVERIFY(CheckReplyDailyCode("e52509fd4bb6c1ddf8b46bb95f975b49"));
    }

    void adminReply_data()
    {
        QTest::addColumn<QByteArray>("field42");
        QTest::addColumn<QByteArray>("field45");
        QTest::addColumn<bool>("passes");
        const QByteArray code = "e52509fd4bb6c1ddf8b46bb95f975b49";
        QTest::newRow("both good") << QByteArray("ABC123") << code << true;
        QTest::newRow("bad field 42") << QByteArray("ABC124") << code << false;
        QTest::newRow("bad field 45") << QByteArray("ABC123") << code.toUpper() << false;
        QTest::newRow("both missing") << QByteArray() << QByteArray() << false;
    }

    // Sends the fields through Pack and Unpack, so checkAdminReply sees a message as it comes off
    // the wire. A rejected reply is altered in place: field 39 turns from 00 to 99 and field 62
    // gets the failure text, so code that later reads only those fields sees a failure. An
    // accepted reply stays as it was, blanks included.
    void adminReply()
    {
        QFETCH(QByteArray, field42);
        QFETCH(QByteArray, field45);
        QFETCH(bool, passes);
        SetProgramClockForTest(QDateTime(QDate(2024, 3, 5), QTime(8, 0), Qt::LocalTime));

        TIsoZUV sent;
        sent.SetBit(39, "00");
        sent.SetBit(42, field42);
        sent.SetBit(45, field45);
        sent.SetBit(62, "  DATA OK   ");
        const QByteArray wire = sent.Pack(0, "0810");
        QVERIFY(!wire.isEmpty());
        TIsoZUV answer;
        // Pack puts two bytes in front of the message that Unpack does not expect, so they are
        // skipped.
        answer.Unpack(wire.mid(2));

        QCOMPARE(checkAdminReply(answer), passes);
        QCOMPARE(answer.GetBit(39), passes ? QByteArray("00") : QByteArray("99"));
        QCOMPARE(answer.GetBit(62),
                 passes ? QByteArray("  DATA OK   ") : QByteArray("  GAGAL MEMPROSES RESPONSE  "));
    }
};

// Nothing here needs a GUI, so the tests run with a plain QCoreApplication and no display.
QTEST_GUILESS_MAIN(TestFingerprint)
#include "tst_fingerprint.moc"
