// The one-time import of the older release's typed files: the member file's two forms, length
// bytes beyond their slots, a cut-off last record, records that fail the append tests, and
// the files' removal.

#include "common/uLoginState.h"
#include "kolektif/legacyBankFiles.h"
#include "kolektif/localTables.h"
#include "platform/uProgramClock.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Rows = QList<QByteArray>;

namespace
{

// A string slot: length byte (the text's own unless given), the text, zeros to the slot's end.
QByteArray slot(const QByteArray &text, int size, int lengthByte = -1)
{
    QByteArray s(size, '\0');
    // The length byte counts the whole text even where the slot cuts it: 13 characters in a slot
    // of 13 give a length byte of 13 in front of 12 stored characters. A reader has to clamp it.
    s[0] = char(lengthByte < 0 ? text.size() : lengthByte);
    // Takes out as many bytes as it puts in, at most size - 1, so the slot keeps its size and the
    // fields behind it stay at their offsets.
    s.replace(1, qMin(int(text.size()), size - 1), text.left(size - 1));
    return s;
}

// Lowest byte first, whatever the machine's own order: 2147483647 becomes FF FF FF 7F. The cast to
// quint32 lets a negative value be shifted as plain bits.
QByteArray int32(qint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((quint32(v) >> (8 * i)) & 0xFF);
    return b;
}

// 60 bytes: the slots of 16, 31 and 7 end at 54, and two filler bytes put the status at 56. The
// filler is not zero, so a reader that takes the status two bytes early gets a wrong number.
QByteArray collectorRecord(const QByteArray &id, const QByteArray &nama, const QByteArray &pcode,
                           qint32 status, int namaLength = -1)
{
    return slot(id, 16) + slot(nama, 31, namaLength) + slot(pcode, 7) + QByteArray(2, '\xEE') +
           int32(status);
}

// 72 bytes: the slots of 16, 13, 31 and 7 end at 67, the paid flag takes that byte, and the status
// follows at 68 without filler.
QByteArray memberRecord(const QByteArray &idk, const QByteArray &idpel, const QByteArray &nama,
                        const QByteArray &pcode, bool lunas, qint32 status, int idkLength = -1)
{
    return slot(idk, 16, idkLength) + slot(idpel, 13) + slot(nama, 31) + slot(pcode, 7) +
           char(lunas ? 1 : 0) + int32(status);
}

// The short record with one more slot of 36 behind it, 72 + 36 = 108 bytes. The first 72 bytes are
// the same in both forms, so the forms differ only in where the next record starts.
QByteArray longMemberRecord(const QByteArray &idk, const QByteArray &idpel, const QByteArray &nama,
                            const QByteArray &pcode, bool lunas, qint32 status,
                            const QByteArray &reserved)
{
    return memberRecord(idk, idpel, nama, pcode, lunas, status) + slot(reserved, 36);
}

} // namespace

// Each test builds the old files byte by byte in its own folder, runs the import there, and then
// checks three things: the rows as the table lists return them, whether the old file is gone, and
// the log.
class TestLegacyImport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void recordSizes();
    void memberForm_data();
    void memberForm();
    void importsShortMembers();
    void importsLongMembers();
    void importsCollectors();
    void lengthBytesClampedToSlots();
    void cutOffRecordSkippedAndLogged();
    void valueTooWideSkippedAndLogged();
    void missingTableKeepsLegacyFile();
    void nothingToImport();

private:
    QString path(const char *name) const { return QDir(m_dir->path()).filePath(name); }
    void writeFile(const char *name, const QByteArray &bytes);
    QByteArray programLog() const;

    // Held by pointer so that cleanup can remove the folder with its files and init can make a new
    // one for the next test.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Sets the process-wide state the tests rely on. ImportLegacyBankFiles is given only a folder, so
// the payment point's id has to be in place before it runs; the collector ids in the records start
// with these nine characters. The fixed clock keeps the tests independent of the day they run.
void TestLegacyImport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("LOKET_HOME", m_dir->path().toLocal8Bit());
    SetProgramClockForTest(QDateTime(QDate(2024, 3, 7), QTime(10, 0)));
    PaymentPointId = "ABC123456";
    CreateLocalTables(m_dir->path());
}

// The clock and the payment point id are global, so they are put back here even when a test has
// failed halfway.
void TestLegacyImport::cleanup()
{
    ResetProgramClock();
    PaymentPointId.clear();
    m_dir.reset();
}

// The file is closed when this helper returns, so the import finds the bytes complete and can
// remove the file.
void TestLegacyImport::writeFile(const char *name, const QByteArray &bytes)
{
    QFile f(path(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Joins the log files in whatever order the folder gives them, so tests can only ask whether a
// text occurs. Without a logging folder the result is empty, which nothingToImport relies on.
QByteArray TestLegacyImport::programLog() const
{
    QByteArray all;
    QDirIterator it(QDir(m_dir->path()).filePath("logging"), {"*.log"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll();
    }
    return all;
}

// Ties the builders above to the program's own record sizes (60, 72 and 108 bytes by the slots).
// If this fails, look here first, because the other tests then feed misplaced fields.
void TestLegacyImport::recordSizes()
{
    QCOMPARE(collectorRecord("A", "B", "C", 0).size(), LegacyCollectorSize);
    QCOMPARE(memberRecord("A", "B", "C", "D", false, 0).size(), LegacyMemberShortSize);
    QCOMPARE(longMemberRecord("A", "B", "C", "D", false, 0, "E").size(), LegacyMemberLongSize);
}

void TestLegacyImport::memberForm_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("long108");

    // The first record belongs to another payment point on purpose: the expected answer then
    // depends on what stands at byte 108, where a second long record would start.
    const QByteArray first = longMemberRecord("XYZ999999001", "1", "A", "100301", false, 0, "R");
    QTest::newRow("second record of this payment point")
        << first + longMemberRecord("ABC123456002", "2", "B", "100301", false, 0, "R") << true;
    QTest::newRow("lower case after blanks")
        << first + longMemberRecord("  abc123456xyz", "2", "B", "100301", false, 0, "R") << true;
    // Differs from abc123456 in the ninth character alone, so the whole id has to be compared.
    QTest::newRow("another payment point")
        << first + longMemberRecord("ABC123457002", "2", "B", "100301", false, 0, "R") << false;
    QTest::newRow("one record") << first << false;
    // 215 bytes leave the second long record incomplete, and its matching id is then not enough.
    QTest::newRow("a byte short of two records")
        << (first + longMemberRecord("ABC123456002", "2", "B", "100301", false, 0, "R")).chopped(1)
        << false;
    // 3 x 72 = 216 = 2 x 108, so the file size cannot tell the forms apart. Byte 108 is here byte
    // 36 of the second short record, inside its name slot, and no collector id is found there.
    QTest::newRow("three short records")
        << memberRecord("ABC123456001", "1", "ANI", "100301", false, 0).repeated(3) << false;
    QTest::newRow("empty") << QByteArray() << false;
}

// The id is passed in lower case while records carry it in capitals, so case must not matter on
// either side.
void TestLegacyImport::memberForm()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, long108);
    QCOMPARE(legacyMemberForm(file, "abc123456") == LegacyMemberForm::Long108, long108);
}

// Again 216 bytes, now through the whole import. Short records have no reserved slot, so the rows
// get RESERVED_1. The third record has status 2: it is imported, but the collector's list hides it
// and it shows only when asked for by status.
void TestLegacyImport::importsShortMembers()
{
    writeFile(LegacyMemberFileName,
              memberRecord("abc123456001", "531100000001", "ani", "100301", true, 0) +
                  memberRecord("ABC123456001", "531100000002", "BUDI", "100301", false, 1) +
                  memberRecord("ABC123456001", "531100000003", "CICI", "100301", false, 2));
    ImportLegacyBankFiles(m_dir->path());

    QCOMPARE(MembersOfCollector("ABC123456001", m_dir->path()),
             Rows({"ABC123456001|531100000001|ANI|100301|True|0|RESERVED_1",
                   "ABC123456001|531100000002|BUDI|100301|False|1|RESERVED_1"}));
    QCOMPARE(MembersWithStatus(2, m_dir->path()),
             Rows{"ABC123456001|531100000003|CICI|100301|RESERVED_1"});
    QVERIFY(!QFile::exists(path(LegacyMemberFileName)));
}

// The second record starts with this payment point's id at byte 108, which selects the long form.
// The reserved text now comes from the file, in capitals like the other texts.
void TestLegacyImport::importsLongMembers()
{
    writeFile(LegacyMemberFileName, longMemberRecord("ABC123456001", "531100000001", "ANI",
                                                     "100301", false, 0, "08123456789") +
                                        longMemberRecord("abc123456002", "0001234567890", "BUDI",
                                                         "900001", true, 1, "reserved_1"));
    ImportLegacyBankFiles(m_dir->path());

    QCOMPARE(MembersOfCollector("ABC123456001", m_dir->path()),
             Rows{"ABC123456001|531100000001|ANI|100301|False|0|08123456789"});
    // The customer id slot holds 12 characters.
    QCOMPARE(MembersOfCollector("ABC123456002", m_dir->path()),
             Rows{"ABC123456002|000123456789|BUDI|900001|True|1|RESERVED_1"});
    QVERIFY(!QFile::exists(path(LegacyMemberFileName)));
}

// The 11-character id and the empty name fail the append tests and are left out. Refused records
// do not hold the file back: it is removed once it has been worked through.
void TestLegacyImport::importsCollectors()
{
    writeFile(LegacyCollectorFileName, collectorRecord("abc123456001", "budi", "100301", 0) +
                                           collectorRecord("ABC12345600", "SHORT ID", "100301", 0) +
                                           collectorRecord("ABC123456002", "", "100301", 0) +
                                           collectorRecord("ABC123456003", "SARI", "999981", 2));
    ImportLegacyBankFiles(m_dir->path());

    QCOMPARE(CollectorsWithStatus(0, m_dir->path()), Rows{"ABC123456001|BUDI|100301"});
    QCOMPARE(CollectorsWithStatus(2, m_dir->path()), Rows{"ABC123456003|SARI|999981"});
    QVERIFY(!QFile::exists(path(LegacyCollectorFileName)));
}

void TestLegacyImport::lengthBytesClampedToSlots()
{
    // 30 characters fill the name slot of 31 exactly. A length byte of 255 must be cut to 30, or
    // the product code behind the name would run into it.
    const QByteArray thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    writeFile(LegacyCollectorFileName, collectorRecord("ABC123456001", thirty, "100301", 0, 0xFF));
    // Collector id slots whose length bytes point past them: read as their 15 bytes, the
    // zeros after the first id trimmed away, the second id then 15 characters long (skipped).
    writeFile(
        LegacyMemberFileName,
        memberRecord("ABC123456001", "531100000001", "ANI", "100301", false, 0, 0x40) +
            memberRecord("ABC123456001XYZ", "531100000002", "BUDI", "100301", false, 0, 0xFF) +
            memberRecord("ABC123456001", "531100000003", "CICI", "100301", false, 0));
    ImportLegacyBankFiles(m_dir->path());

    QCOMPARE(CollectorsWithStatus(0, m_dir->path()), Rows{"ABC123456001|" + thirty + "|100301"});
    QCOMPARE(MembersWithStatus(0, m_dir->path()),
             Rows({"ABC123456001|531100000001|ANI|100301|RESERVED_1",
                   "ABC123456001|531100000003|CICI|100301|RESERVED_1"}));
    QVERIFY(!QFile::exists(path(LegacyCollectorFileName)));
    QVERIFY(!QFile::exists(path(LegacyMemberFileName)));

    // Offset and slot size follow the record: length 200 is cut to the 3 bytes available, length 2
    // is obeyed, and a slot of 4 at offset 2 would end beyond the 4-byte record, so nothing is
    // read.
    QCOMPARE(legacyString(slot("ABC", 4, 200), 0, 4), QByteArray("ABC"));
    QCOMPARE(legacyString(slot("ABC", 4, 2), 0, 4), QByteArray("AB"));
    QCOMPARE(legacyString(slot("ABC", 4), 2, 4), QByteArray()); // slot past the record
}

void TestLegacyImport::cutOffRecordSkippedAndLogged()
{
    // Two whole records and 30 bytes, 174 in all. The rest is skipped rather than filled up, the
    // log counts records from 1, and the file is still removed.
    const QByteArray cut = memberRecord("ABC123456001", "531100000003", "CICI", "100301", 0, 0);
    writeFile(LegacyMemberFileName,
              memberRecord("ABC123456001", "531100000001", "ANI", "100301", false, 0) +
                  memberRecord("ABC123456001", "531100000002", "BUDI", "100301", false, 0) +
                  cut.left(30));
    ImportLegacyBankFiles(m_dir->path());

    QCOMPARE(MembersWithStatus(0, m_dir->path()).size(), 2);
    QVERIFY(!QFile::exists(path(LegacyMemberFileName)));
    const QByteArray log = programLog();
    QVERIFY2(log.contains("BANK_VNQ_002.dat record 3 skipped"), log.constData());
}

// 2147483647 has ten digits, more than the status field takes. The record is skipped whole and
// logged, not stored with a shortened status, and the record after it is still imported.
void TestLegacyImport::valueTooWideSkippedAndLogged()
{
    writeFile(LegacyCollectorFileName,
              collectorRecord("ABC123456001", "BUDI", "100301", 2147483647) +
                  collectorRecord("ABC123456002", "SARI", "100301", 1));
    ImportLegacyBankFiles(m_dir->path());

    QCOMPARE(CollectorsWithStatus(1, m_dir->path()), Rows{"ABC123456002|SARI|100301"});
    QCOMPARE(CollectorsWithStatus(2147483647, m_dir->path()), Rows{});
    QVERIFY(!QFile::exists(path(LegacyCollectorFileName)));
    QVERIFY(programLog().contains("BANK_VNQ_001.dat record 1 skipped"));
}

// The two old files are handled independently: the member file has no table to go to, while the
// collectors are imported and their file is removed.
void TestLegacyImport::missingTableKeepsLegacyFile()
{
    QFile::remove(path(MemberTableName));
    writeFile(LegacyMemberFileName,
              memberRecord("ABC123456001", "531100000001", "ANI", "100301", false, 0));
    writeFile(LegacyCollectorFileName, collectorRecord("ABC123456001", "BUDI", "100301", 0));
    ImportLegacyBankFiles(m_dir->path());

    // Nowhere to put the members: their file stays for the next start.
    QVERIFY(QFile::exists(path(LegacyMemberFileName)));
    QVERIFY(programLog().contains("BANK_VNQ_002.dat kept"));
    QCOMPARE(CollectorsWithStatus(0, m_dir->path()).size(), 1);
    QVERIFY(!QFile::exists(path(LegacyCollectorFileName)));
}

// With no old files the import must leave existing rows alone and write no log line, as at an
// ordinary start.
void TestLegacyImport::nothingToImport()
{
    QVERIFY(AddCollector("ABC123456001", "BUDI", "100301", 0, m_dir->path()));
    ImportLegacyBankFiles(m_dir->path());
    QCOMPARE(CollectorsWithStatus(0, m_dir->path()).size(), 1);
    QCOMPARE(MembersWithStatus(0, m_dir->path()), Rows{});
    QCOMPARE(programLog(), QByteArray());
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestLegacyImport)
#include "tst_legacyImport.moc"
