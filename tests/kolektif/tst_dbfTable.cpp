// The dBASE IV reader and writer: the exact bytes of new tables and appended records, images
// damaged in the ways a crash or a cut copy leaves them, numbers that do not fit, packing.

#include "kolektif/dbfTable.h"
#include "kolektif/localTables.h"
#include "platform/uProgramClock.h"

#include "testSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Checks DbfTable, and the tables that CreateLocalTables makes, against exact bytes on disk. init
// gives each test a fresh temporary directory and fixes the program clock at 2024-03-07, because
// the table header carries a date. The layout tests compare whole files, the damage tests patch
// the hand-built image from smallImage and try to open it, and the others create a table of
// SmallFields and check what appending, packing or a refusal leaves behind. The helpers read and
// write files without DbfTable, so the bytes are judged independently of the code under test.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because QVERIFY and QCOMPARE leave the enclosing function with a bare return; on a
// failure only this helper ends early, and the calling test goes on.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// One field each of text, number and logical type. A record takes 1 + 4 + 3 + 1 = 9 bytes, the
// first being the deletion mark, and the header 32 + 3 * 32 + 1 = 129. The offsets and the literal
// records below depend on these widths.
const QList<DbfField> SmallFields{{"NAME", 'C', 4}, {"N", 'N', 3}, {"OK", 'L', 1}};

// Three records of SmallFields after the header; no end marker.
QByteArray smallImage()
{
    // The fixed date keeps the image independent of the program clock.
    QByteArray image = DbfTable::emptyImage(SmallFields, QDate(2024, 3, 7));
    // Drops the end marker, so that the records directly follow the header's terminator.
    image.chop(1);
    // Low byte of the little-endian record count at offsets 4 to 7; the other three are already
    // zero. It must agree with the number of records added below.
    image[4] = 3;
    image += " AAAA  1T";
    image += " BBBB 22F";
    // The leading asterisk marks this record as deleted, where a blank means live. It still counts
    // as one of the three.
    image += "*CCCC333T";
    return image;
}

} // namespace

class TestDbfTable : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void newTableBytes_data();
    void newTableBytes();
    void appendedRecordBytes();
    void damagedImages_data();
    void damagedImages();
    void damagedFileRefusesWrites();
    void numberFields_data();
    void numberFields();
    void textCutToWidth();
    void packDropsDeletedRecords();
    void appendAllIsAllOrNothing();
    void readOnlyRefusesChanges();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test runs this before every test function and every data row, so no row sees files that
// another one left.
void TestDbfTable::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("LOKET_HOME", m_dir->path().toLocal8Bit());
    // New tables and appends stamp this date into the header; with the real date the byte
    // comparisons would hold on one day only.
    SetProgramClockForTest(QDateTime(QDate(2024, 3, 7), QTime(10, 0)));
}

// Runs after failed tests too, so a clock that a test has moved doesn't leak into the next one.
void TestDbfTable::cleanup()
{
    ResetProgramClock();
    m_dir.reset();
}

// The two lengths in each header follow from its fields. For the collectors the header is 32 + 4 *
// 32 + 1 = 161 (A1 00) and the record 1 + 15 + 30 + 6 + 9 = 61 (3D 00), both with the low byte
// first. Adding or widening a field therefore changes these numbers as well as the descriptors.
void TestDbfTable::newTableBytes_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("expected");

    // version 03, date 2024-03-07 (7C 03 07), no records, header and record length, language
    // driver 03 (code page 1252), then one descriptor per field, 0D, and the end marker 1A.
    QTest::newRow("collectors") << "DATA_001.dat"
                                << testsupport::fromHex("03 7C 03 07 00000000 A100 3D00 0000 00 00 "
                                                        "000000000000000000000000 00 03 0000"
                                                        "4944000000000000000000 43 00000000 0F 00 "
                                                        "0000000000000000000000000000" // ID C 15
                                                        "4E414D4100000000000000 43 00000000 1E 00 "
                                                        "0000000000000000000000000000" // NAMA C 30
                                                        "50434F4445000000000000 43 00000000 06 00 "
                                                        "0000000000000000000000000000" // PCODE C 6
                                                        "5354415455530000000000 4E 00000000 09 00 "
                                                        "0000000000000000000000000000" // STATUS N 9
                                                        "0D 1A");
    // Seven fields: the header is 32 + 7 * 32 + 1 = 257 (01 01), the first of these tables where
    // the length needs its high byte. The record is 1 + 15 + 20 + 30 + 6 + 1 + 9 + 32 = 114 (72
    // 00).
    QTest::newRow("members") << "DATA_002.dat"
                             << testsupport::fromHex(
                                    "03 7C 03 07 00000000 0101 7200 0000 00 00 "
                                    "000000000000000000000000 00 03 0000"
                                    "49444B4F4C454B544F5200 43 00000000 0F 00 "
                                    "0000000000000000000000000000" // IDKOLEKTOR C 15
                                    "494450454C000000000000 43 00000000 14 00 "
                                    "0000000000000000000000000000" // IDPEL C 20
                                    "4E414D4100000000000000 43 00000000 1E 00 "
                                    "0000000000000000000000000000" // NAMA C 30
                                    "50434F4445000000000000 43 00000000 06 00 "
                                    "0000000000000000000000000000" // PCODE C 6
                                    "4C554E4153000000000000 4C 00000000 01 00 "
                                    "0000000000000000000000000000" // LUNAS L 1
                                    "5354415455530000000000 4E 00000000 09 00 "
                                    "0000000000000000000000000000" // STATUS N 9
                                    "52455345525645445F3100 43 00000000 20 00 "
                                    "0000000000000000000000000000" // RESERVED_1 C 32
                                    "0D 1A");
    // Twelve fields: the header is 32 + 12 * 32 + 1 = 417 (A1 01), and the widths plus the
    // deletion mark add up to 146 (92 00).
    QTest::newRow("labour members")
        << "DATA_003.dat"
        << testsupport::fromHex("03 7C 03 07 00000000 A101 9200 0000 00 00 "
                                "000000000000000000000000 00 03 0000"
                                "49444B4F4C454B544F5200 43 00000000 0F 00 "
                                "0000000000000000000000000000" // IDKOLEKTOR C 15
                                "4E494B0000000000000000 43 00000000 10 00 "
                                "0000000000000000000000000000" // NIK C 16
                                "4E414D4100000000000000 43 00000000 1E 00 "
                                "0000000000000000000000000000" // NAMA C 30
                                "4A48540000000000000000 4C 00000000 01 00 "
                                "0000000000000000000000000000" // JHT L 1
                                "504552494F444500000000 4E 00000000 09 00 "
                                "0000000000000000000000000000" // PERIODE N 9
                                "47414A4900000000000000 4E 00000000 09 00 "
                                "0000000000000000000000000000" // GAJI N 9
                                "49445F50524F5600000000 43 00000000 06 00 "
                                "0000000000000000000000000000" // ID_PROV C 6
                                "49445F4B41420000000000 43 00000000 0A 00 "
                                "0000000000000000000000000000" // ID_KAB C 10
                                "4A414D5F414B4849520000 43 00000000 05 00 "
                                "0000000000000000000000000000" // JAM_AKHIR C 5
                                "4A414D5F4157414C000000 43 00000000 05 00 "
                                "0000000000000000000000000000" // JAM_AWAL C 5
                                "50454B45524A41414E0000 43 00000000 1E 00 "
                                "0000000000000000000000000000" // PEKERJAAN C 30
                                "5354415455530000000000 4E 00000000 09 00 "
                                "0000000000000000000000000000" // STATUS N 9
                                "0D 1A");
}

void TestDbfTable::newTableBytes()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, expected);
    CreateLocalTables(m_dir->path());
    // Both sides are turned into spaced hex so that a mismatch prints as readable bytes.
    QCOMPARE(readAll(QDir(m_dir->path()).filePath(fileName)).toHex(' '), expected.toHex(' '));
}

// Builds the expected file from the one before the append, which also proves that the field
// descriptors and the rest of the header stay untouched.
void TestDbfTable::appendedRecordBytes()
{
    CreateLocalTables(m_dir->path());
    const QString path = QDir(m_dir->path()).filePath("DATA_001.dat");
    const QByteArray before = readAll(path);
    // Moves the clock away from the creation date; otherwise a header date that was not rewritten
    // would go unnoticed.
    SetProgramClockForTest(QDateTime(QDate(2024, 12, 31), QTime(23, 0)));
    // The id has blanks around it and lower case letters, and the name has trailing blanks. The
    // record below shows both trimmed, put in upper case and padded to 15 and 30 bytes.
    QVERIFY(AddCollector(" abc123456001 ", "Budi  ", "100301", 1, m_dir->path()));

    // The header's date (2024-12-31) and count (1) change; the record follows the header,
    // then the end marker.
    QByteArray expected = before;
    // The new record starts where the old end marker stood, and a new marker goes behind it.
    expected.chop(1);
    // Replaces offsets 1 to 7: three date bytes, with the year counted from 1900 (7C is 124), then
    // the four-byte count.
    expected.replace(1, 7, testsupport::fromHex("7C 0C 1F 01000000"));
    expected += " ABC123456001   "
                "BUDI                          "
                "100301"
                "        1"
                "\x1A";
    QCOMPARE(readAll(path), expected);
}

// The rows fall into two groups. A wrong count or a short tail still leaves a readable table,
// whose record count comes from the bytes present; a header that contradicts itself or the file
// makes the table unreadable.
void TestDbfTable::damagedImages_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<int>("records");

    const QByteArray whole = smallImage();
    // 129 bytes, so the whole image is 129 + 3 * 9 = 156 bytes long.
    const int header = 32 + 3 * 32 + 1;
    // Overwrites bytes in a copy without changing its length, so that each row carries a single
    // kind of damage.
    auto patched = [&](int at, QByteArray bytes) {
        QByteArray out = whole;
        out.replace(at, bytes.size(), bytes);
        return out;
    };

    QTest::newRow("end marker present") << whole + "\x1A" << true << 3;
    QTest::newRow("end marker missing") << whole << true << 3;
    // The header claims 1000 records (E8 03), but only three fit in the file.
    QTest::newRow("count beyond the file")
        << patched(4, testsupport::fromHex("E8030000")) << true << 3;
    // The largest count the field can hold; read as a signed 32-bit number it would be -1.
    QTest::newRow("count of 2^32-1") << patched(4, testsupport::fromHex("FFFFFFFF")) << true << 3;
    // Leaves 23 of the 27 record bytes: two whole records and 5 bytes of the third, which must not
    // be counted.
    QTest::newRow("last record cut") << whole.left(whole.size() - 4) << true << 2;
    // The count still says 3, but no record bytes follow.
    QTest::newRow("header only") << whole.left(header) << true << 0;
    // The value is 32767, while the file has 156 bytes.
    QTest::newRow("header length beyond the file")
        << patched(8, testsupport::fromHex("FF7F")) << false << 0;
    // The value is 16, less than the fixed 32-byte part.
    QTest::newRow("header length below a header")
        << patched(8, testsupport::fromHex("1000")) << false << 0;
    // The value is 80, that is 32 + 48, which falls halfway through the second descriptor.
    QTest::newRow("header ends inside a descriptor")
        << patched(8, testsupport::fromHex("5000")) << false << 0;
    QTest::newRow("record length zero") << patched(10, testsupport::fromHex("0000")) << false << 0;
    // A record of 5 bytes can't hold the deletion mark and 8 bytes of fields.
    QTest::newRow("fields wider than the record")
        << patched(10, testsupport::fromHex("0500")) << false << 0;
    // Offset 16 of a descriptor is the field width; NAME becomes 255 bytes wide in a 9-byte
    // record.
    QTest::newRow("field width past the record")
        << patched(32 + 16, testsupport::fromHex("FF")) << false << 0;
    // Overwrites the 0D that closes the descriptor list, at offset 128.
    QTest::newRow("no terminator") << patched(header - 1, " ") << false << 0;
    // Puts the terminator where the first descriptor should start, so the list ends before it has
    // a field.
    QTest::newRow("no fields") << patched(32, testsupport::fromHex("0D")) << false << 0;
    QTest::newRow("shorter than a header") << whole.left(20) << false << 0;
    QTest::newRow("empty") << QByteArray() << false << 0;
}

void TestDbfTable::damagedImages()
{
    QFETCH(QByteArray, image);
    QFETCH(bool, readable);
    QFETCH(int, records);

    const QString path = QDir(m_dir->path()).filePath("t.dat");
    writeAll(path, image);
    DbfTable table;
    QCOMPARE(table.openForRead(path), readable);
    if (!readable) {
        QCOMPARE(table.error(), DbfError::Damaged);
        return;
    }
    QCOMPARE(table.recordCount(), records);
    const QList<QByteArray> names{"AAAA", "BBBB", "CCCC"};
    for (int row = 0; row < records; ++row) {
        // The lower case name finds the field NAME, so the lookup ignores case.
        QCOMPARE(table.value(row, table.fieldIndex("name")), names[row]);
        QCOMPARE(table.number(row, 1), QList<qint64>({1, 22, 333})[row]);
    }
    // Only images that kept all three records reach the checks by fixed row. Row 2 is the deleted
    // one, and the loop above has already read its values: deletion hides nothing from value or
    // number.
    if (records == 3) {
        QVERIFY(table.logical(0, 2));
        QVERIFY(!table.logical(1, 2));
        QVERIFY(table.isDeleted(2));
    }
}

// Opening for writing must refuse such a table before it changes anything: the file keeps its
// bytes, and no lock file stays behind to block a later open.
void TestDbfTable::damagedFileRefusesWrites()
{
    const QString path = QDir(m_dir->path()).filePath("t.dat");
    QByteArray damaged = smallImage();
    damaged[10] = 0; // record length 0
    damaged[11] = 0;
    writeAll(path, damaged);
    DbfTable table;
    QVERIFY(!table.openForWrite(path));
    QCOMPARE(table.error(), DbfError::Damaged);
    QCOMPARE(readAll(path), damaged);
    QVERIFY(!QFile::exists(path + ".lock"));
}

// The field N is 3 bytes wide. Values are judged after normalising: "007" becomes "7" and fits,
// whereas "-100" needs four characters and is refused rather than cut. An empty value is allowed
// and stored as blanks, unlike a lone sign.
void TestDbfTable::numberFields_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("fits") << QByteArray("999") << true << QByteArray("999");
    QTest::newRow("right-aligned") << QByteArray("7") << true << QByteArray("  7");
    QTest::newRow("negative") << QByteArray("-12") << true << QByteArray("-12");
    QTest::newRow("leading zeros dropped") << QByteArray("007") << true << QByteArray("  7");
    QTest::newRow("plus sign dropped") << QByteArray("+5") << true << QByteArray("  5");
    QTest::newRow("blanks around") << QByteArray(" 42 ") << true << QByteArray(" 42");
    QTest::newRow("only a sign") << QByteArray("-") << false << QByteArray();
    QTest::newRow("blank") << QByteArray("") << true << QByteArray("   ");
    QTest::newRow("one digit too many") << QByteArray("1000") << false << QByteArray();
    QTest::newRow("sign makes it too wide") << QByteArray("-100") << false << QByteArray();
    QTest::newRow("not a number") << QByteArray("12a") << false << QByteArray();
    QTest::newRow("decimal point") << QByteArray("1.5") << false << QByteArray();
}

void TestDbfTable::numberFields()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, stored);
    QFETCH(QByteArray, bytes);

    const QString path = QDir(m_dir->path()).filePath("t.dat");
    QCOMPARE(DbfTable::create(path, SmallFields), DbfError::None);
    const QByteArray before = readAll(path);
    DbfTable table;
    QVERIFY(table.openForWrite(path));
    QCOMPARE(table.append({"X", value, "T"}), stored);
    // Closing comes before the file is read back. The error of the failed append has to survive
    // it, since it is checked afterwards.
    table.close();
    if (!stored) {
        QCOMPARE(table.error(), DbfError::BadValue);
        // A refused value leaves no trace, neither in the record area nor in the header's count.
        QCOMPARE(readAll(path), before);
        return;
    }
    QVERIFY(table.openForRead(path));
    QCOMPARE(table.recordCount(), 1);
    QCOMPARE(table.rawValue(0, 1), bytes);
}

// Text that is too long is cut without an error, unlike a number, where losing digits would change
// the value. Short text is padded with blanks on the right, and a "Y" given for the logical field
// is stored as "T".
void TestDbfTable::textCutToWidth()
{
    const QString path = QDir(m_dir->path()).filePath("t.dat");
    QCOMPARE(DbfTable::create(path, SmallFields), DbfError::None);
    DbfTable table;
    QVERIFY(table.openForWrite(path));
    QVERIFY(table.append({"ABCDEFG", "1", "F"}));
    QVERIFY(table.append({"AB", "2", "Y"}));
    table.close();
    QVERIFY(table.openForRead(path));
    QCOMPARE(table.rawValue(0, 0), QByteArray("ABCD"));
    QCOMPARE(table.rawValue(1, 0), QByteArray("AB  "));
    QCOMPARE(table.rawValue(1, 2), QByteArray("T"));
}

void TestDbfTable::packDropsDeletedRecords()
{
    const QString path = QDir(m_dir->path()).filePath("t.dat");
    QCOMPARE(DbfTable::create(path, SmallFields), DbfError::None);
    DbfTable table;
    QVERIFY(table.openForWrite(path));
    for (int i = 0; i < 5; ++i)
        QVERIFY(
            table.append({QByteArray("R") + QByteArray::number(i), QByteArray::number(i), "T"}));
    QVERIFY(table.markDeleted(1));
    QVERIFY(table.markDeleted(3));
    // The argument is a row number from before the packing. Rows 1 and 3 go because of their marks
    // and row 4 because it is named here, which leaves R0 and R2.
    QVERIFY(table.pack(4)); // also drops a live row
    // The same session goes on writing to the new file.
    QVERIFY(table.append({"R9", "9", "F"}));
    table.close();

    QVERIFY(table.openForRead(path));
    QList<QByteArray> names;
    for (int row = 0; row < table.recordCount(); ++row) {
        QVERIFY(!table.isDeleted(row));
        names.append(table.value(row, 0));
    }
    QCOMPARE(names, QList<QByteArray>({"R0", "R2", "R9"}));
    // The exact size, 129 + 3 * 9 + 1 = 157, shows that no bytes of the dropped rows remain behind
    // the end marker.
    QCOMPARE(readAll(path).size(), table.headerLength() + 3 * table.recordLength() + 1);
    QVERIFY(!QFile::exists(path + ".lock"));
}

void TestDbfTable::appendAllIsAllOrNothing()
{
    const QString path = QDir(m_dir->path()).filePath("t.dat");
    QCOMPARE(DbfTable::create(path, SmallFields), DbfError::None);
    DbfTable table;
    QVERIFY(table.openForWrite(path));
    QVERIFY(table.append({"A", "1", "T"}));
    const QByteArray before = readAll(path);
    // The first row is valid and the second has a number too wide for N. Had the rows been written
    // one at a time, the first would already be in the file.
    QVERIFY(!table.appendAll({{"B", "2", "T"}, {"C", "3000", "T"}}));
    QCOMPARE(readAll(path), before);
    QVERIFY(table.appendAll({{"B", "2", "T"}, {"C", "3", "T"}}));
    table.close();
    QVERIFY(table.openForRead(path));
    QCOMPARE(table.recordCount(), 3);
    QCOMPARE(table.value(2, 0), QByteArray("C"));
}

void TestDbfTable::readOnlyRefusesChanges()
{
    const QString path = QDir(m_dir->path()).filePath("t.dat");
    QCOMPARE(DbfTable::create(path, SmallFields), DbfError::None);
    DbfTable table;
    QVERIFY(table.openForRead(path));
    // Reading back through the same object is allowed, but append needs openForWrite and reports
    // NotWritable otherwise.
    QVERIFY(!table.append({"A", "1", "T"}));
    QCOMPARE(table.error(), DbfError::NotWritable);
    // A file that doesn't exist gives its own error, distinct from Damaged.
    QVERIFY(!table.openForRead(QDir(m_dir->path()).filePath("none.dat")));
    QCOMPARE(table.error(), DbfError::Missing);
}

QTEST_GUILESS_MAIN(TestDbfTable)
#include "tst_dbfTable.moc"
