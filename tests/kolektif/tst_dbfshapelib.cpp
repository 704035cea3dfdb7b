// Our tables read by an independent dBASE reader (shapelib), and a table that shapelib wrote
// read by ours. shapelib wants a ".dbf" name, so it reads a copy.

#include "kolektif/dbfTable.h"
#include "kolektif/localTables.h"
#include "platform/uProgramClock.h"

#include <shapefil.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Cross-checks the table format with shapelib in both directions, so that an error shared by our
// writer and our reader can't hide. init creates the empty tables, the tests fill them through the
// functions of localTables, and openCopy hands a copy to shapelib for comparison. The last test
// goes the other way and reads with DbfTable what shapelib wrote. One shapelib handle is kept in
// the fixture and closed by openCopy or cleanup, so a check that fails halfway leaves nothing
// open.
struct FieldInfo {
    QByteArray name;
    char type;
    int width;
};

} // namespace

// Lets QTest::addColumn and QFETCH carry the field list. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(QList<FieldInfo>)

class TestDbfShapelib : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tableLayout_data();
    void tableLayout();
    void collectorAndMemberValues();
    void labourValues();
    void packedTableHasNoDeletedRecord();
    void readsTableWrittenByShapelib();

private:
    // Copies a table to "x.dbf" and opens it with shapelib.
    DBFHandle openCopy(const QString &fileName);
    QString path(const QString &name) const { return QDir(m_dir->path()).filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
    DBFHandle m_dbf = nullptr;
};

// Creates the tables for every data row, so each test starts with zero records in all of them.
void TestDbfShapelib::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("LOKET_HOME", m_dir->path().toLocal8Bit());
    SetProgramClockForTest(QDateTime(QDate(2024, 3, 7), QTime(10, 0)));
    CreateLocalTables(m_dir->path());
}

// The copy is closed before the directory that holds it is removed.
void TestDbfShapelib::cleanup()
{
    if (m_dbf)
        DBFClose(m_dbf);
    m_dbf = nullptr;
    ResetProgramClock();
    m_dir.reset();
}

// The copy is a snapshot: rows added later don't show in it, so call this after the changes under
// test. It returns null instead of using QVERIFY, which works only in functions returning void;
// callers check the handle themselves.
DBFHandle TestDbfShapelib::openCopy(const QString &fileName)
{
    if (m_dbf)
        DBFClose(m_dbf);
    // QFile::copy never overwrites, so a second call in the same test would fail if the earlier
    // copy were still there.
    QFile::remove(path("x.dbf"));
    if (!QFile::copy(path(fileName), path("x.dbf")))
        return nullptr;
    m_dbf = DBFOpen(QFile::encodeName(path("x.dbf")).constData(), "rb");
    return m_dbf;
}

void TestDbfShapelib::tableLayout_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QList<FieldInfo>>("fields");

    QTest::newRow("collectors") << "DATA_001.dat"
                                << QList<FieldInfo>{{"ID", 'C', 15},
                                                    {"NAMA", 'C', 30},
                                                    {"PCODE", 'C', 6},
                                                    {"STATUS", 'N', 9}};
    QTest::newRow("members") << "DATA_002.dat"
                             << QList<FieldInfo>{{"IDKOLEKTOR", 'C', 15}, {"IDPEL", 'C', 20},
                                                 {"NAMA", 'C', 30},       {"PCODE", 'C', 6},
                                                 {"LUNAS", 'L', 1},       {"STATUS", 'N', 9},
                                                 {"RESERVED_1", 'C', 32}};
    QTest::newRow("labour members")
        << "DATA_003.dat"
        << QList<FieldInfo>{{"IDKOLEKTOR", 'C', 15}, {"NIK", 'C', 16},       {"NAMA", 'C', 30},
                            {"JHT", 'L', 1},         {"PERIODE", 'N', 9},    {"GAJI", 'N', 9},
                            {"ID_PROV", 'C', 6},     {"ID_KAB", 'C', 10},    {"JAM_AKHIR", 'C', 5},
                            {"JAM_AWAL", 'C', 5},    {"PEKERJAAN", 'C', 30}, {"STATUS", 'N', 9}};
}

// Compares names, native types and widths in field order, since other tests address columns by
// index.
void TestDbfShapelib::tableLayout()
{
    QFETCH(QString, fileName);
    QFETCH(QList<FieldInfo>, fields);

    DBFHandle dbf = openCopy(fileName);
    QVERIFY(dbf);
    QCOMPARE(DBFGetRecordCount(dbf), 0);
    QCOMPARE(DBFGetFieldCount(dbf), int(fields.size()));
    for (int i = 0; i < fields.size(); ++i) {
        // Room for the longest name shapelib returns plus the closing zero.
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0;
        // Starts at an impossible value, so the later comparison with 0 proves that shapelib
        // filled it in.
        int decimals = -1;
        const DBFFieldType type = DBFGetFieldInfo(dbf, i, name, &width, &decimals);
        QCOMPARE(QByteArray(name), fields[i].name);
        QCOMPARE(DBFGetNativeFieldType(dbf, i), fields[i].type);
        QCOMPARE(width, fields[i].width);
        QCOMPARE(decimals, 0);
        QVERIFY(type != FTInvalid);
    }
}

// Text goes in with mixed case and must come out in upper case, while the status numbers pass
// unchanged. The two collectors have status 1 and 0, so a zero is seen to be stored as a number.
void TestDbfShapelib::collectorAndMemberValues()
{
    QVERIFY(AddCollector("abc123456001", "Budi Santoso", "100301", 1, m_dir->path()));
    QVERIFY(AddCollector("ABC123456002", "Sari", "XXXXXX", 0, m_dir->path()));
    QVERIFY(AddMember("ABC123456001", "531100000001", "ani", "100301", "reserved_1", true, 2,
                      m_dir->path()));

    DBFHandle dbf = openCopy("DATA_001.dat");
    QVERIFY(dbf);
    QCOMPARE(DBFGetRecordCount(dbf), 2);
    // Shapelib returns a pointer into a buffer that its next read may reuse; wrapping it in a
    // QByteArray copies the text at once.
    QCOMPARE(QByteArray(DBFReadStringAttribute(dbf, 0, 0)), QByteArray("ABC123456001"));
    QCOMPARE(QByteArray(DBFReadStringAttribute(dbf, 0, 1)), QByteArray("BUDI SANTOSO"));
    QCOMPARE(QByteArray(DBFReadStringAttribute(dbf, 1, 2)), QByteArray("XXXXXX"));
    QCOMPARE(DBFReadIntegerAttribute(dbf, 0, 3), 1);
    QCOMPARE(DBFReadIntegerAttribute(dbf, 1, 3), 0);
    QVERIFY(!DBFIsRecordDeleted(dbf, 0));

    // This closes the collectors' copy, so from here on column numbers refer to the member table.
    dbf = openCopy("DATA_002.dat");
    QVERIFY(dbf);
    QCOMPARE(DBFGetRecordCount(dbf), 1);
    QCOMPARE(QByteArray(DBFReadStringAttribute(dbf, 0, 1)), QByteArray("531100000001"));
    QCOMPARE(QByteArray(DBFReadStringAttribute(dbf, 0, 2)), QByteArray("ANI"));
    // The bool true is stored as the letter T in the logical column.
    QCOMPARE(QByteArray(DBFReadLogicalAttribute(dbf, 0, 4)), QByteArray("T"));
    QCOMPARE(DBFReadIntegerAttribute(dbf, 0, 5), 2);
    QCOMPARE(QByteArray(DBFReadStringAttribute(dbf, 0, 6)), QByteArray("RESERVED_1"));
}

void TestDbfShapelib::labourValues()
{
    // The eleven texts fill columns 0 to 10 in the order given, and the separate argument 1
    // becomes the status in column 11. Swapping two entries here would shift values between
    // columns without an error from the compiler.
    QVERIFY(AddLabourMember({"ABC123456001", "3201010101010001", "Joko", "false", "12", "3500000",
                             "32", "3201", "08:00", "17:00", "petani "},
                            1, m_dir->path()));
    DBFHandle dbf = openCopy("DATA_003.dat");
    QVERIFY(dbf);
    QCOMPARE(DBFGetRecordCount(dbf), 1);
    QCOMPARE(QByteArray(DBFReadStringAttribute(dbf, 0, 1)), QByteArray("3201010101010001"));
    // The word "false" ends up as the single letter F.
    QCOMPARE(QByteArray(DBFReadLogicalAttribute(dbf, 0, 3)), QByteArray("F"));
    QCOMPARE(DBFReadIntegerAttribute(dbf, 0, 4), 12);
    QCOMPARE(DBFReadIntegerAttribute(dbf, 0, 5), 3500000);
    QCOMPARE(QByteArray(DBFReadStringAttribute(dbf, 0, 8)), QByteArray("08:00"));
    QCOMPARE(QByteArray(DBFReadStringAttribute(dbf, 0, 9)), QByteArray("17:00"));
    // The trailing blank of the input is gone and the text is in upper case.
    QCOMPARE(QByteArray(DBFReadStringAttribute(dbf, 0, 10)), QByteArray("PETANI"));
    QCOMPARE(DBFReadIntegerAttribute(dbf, 0, 11), 1);
}

// Deleting a member row must take it out of the file, not just mark it: of the ids 1001 to 1004
// only three records remain, in their old order, and none carries the deletion mark.
void TestDbfShapelib::packedTableHasNoDeletedRecord()
{
    for (int i = 1; i <= 4; ++i)
        QVERIFY(AddMember("ABC123456001", QByteArray::number(1000 + i), "n", "100301", "reserved_1",
                          false, 0, m_dir->path()));
    QVERIFY(DeleteMemberRow("ABC123456001", "1002", "100301", m_dir->path()));

    DBFHandle dbf = openCopy("DATA_002.dat");
    QVERIFY(dbf);
    QCOMPARE(DBFGetRecordCount(dbf), 3);
    QList<QByteArray> ids;
    for (int r = 0; r < 3; ++r) {
        QVERIFY(!DBFIsRecordDeleted(dbf, r));
        ids.append(DBFReadStringAttribute(dbf, r, 1));
    }
    QCOMPARE(ids, QList<QByteArray>({"1001", "1003", "1004"}));
}

void TestDbfShapelib::readsTableWrittenByShapelib()
{
    DBFHandle out = DBFCreate(QFile::encodeName(path("y.dbf")).constData());
    QVERIFY(out);
    // DBFAddField returns the index of the new field, so comparing with 0, 1 and 2 also fixes the
    // column order used below.
    QCOMPARE(DBFAddField(out, "NAMA", FTString, 12, 0), 0);
    QCOMPARE(DBFAddField(out, "STATUS", FTInteger, 9, 0), 1);
    // Added by its native type letter, which gives the field the type L directly.
    QCOMPARE(DBFAddNativeFieldType(out, "LUNAS", 'L', 1, 0), 2);
    const char *names[] = {"SATU", "DUA", "TIGA"};
    for (int r = 0; r < 3; ++r) {
        QVERIFY(DBFWriteStringAttribute(out, r, 0, names[r]));
        // Gives 0, -100 and -200, so a negative number written by another program is read as well.
        QVERIFY(DBFWriteIntegerAttribute(out, r, 1, -r * 100));
        QVERIFY(DBFWriteLogicalAttribute(out, r, 2, r == 1 ? 'T' : 'F'));
    }
    // Marks the record without removing it; the count expected below is still 3.
    QVERIFY(DBFMarkRecordDeleted(out, 2, 1));
    // Shapelib may hold the last record and the header in memory until the file is closed, so
    // DbfTable must not open it earlier.
    DBFClose(out);

    DbfTable table;
    QVERIFY(table.openForRead(path("y.dbf")));
    QCOMPARE(table.recordCount(), 3);
    QCOMPARE(table.fieldIndex("status"), 1);
    QCOMPARE(table.value(1, 0), QByteArray("DUA"));
    QCOMPARE(table.number(1, 1), qint64(-100));
    QVERIFY(table.logical(1, 2));
    QVERIFY(!table.logical(0, 2));
    QVERIFY(!table.isDeleted(1));
    QVERIFY(table.isDeleted(2));
}

QTEST_GUILESS_MAIN(TestDbfShapelib)
#include "tst_dbfshapelib.moc"
