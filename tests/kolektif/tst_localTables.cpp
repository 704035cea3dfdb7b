// The collective tables' operations: the append tests and key normalisation, what the lists
// hide, status changes and deletes on the first or every match, packing, missing tables.

#include "kolektif/dbfTable.h"
#include "kolektif/localTables.h"
#include "platform/uProgramClock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Rows = QList<QByteArray>;

namespace
{

// Collector ids of exactly 12 characters and NIKs of exactly 16, the lengths the append tests
// accept; the data rows below try one character less and one more.
const QByteArray Kol1 = "ABC123456001";
const QByteArray Kol2 = "ABC123456002";
const QByteArray Nik1 = "3201010101010001";
const QByteArray Nik2 = "3201010101010002";

// The eleven texts AddLabourMember expects, in column order. The conversion tests count on columns
// 3, 4 and 5 being jht, periode and gaji, so a changed order here must be followed there.
Rows labourRow(const QByteArray &collector, const QByteArray &nik, const QByteArray &name = "JOKO")
{
    return {collector, nik,    name,    "TRUE",  "12",    "3500000",
            "32",      "3201", "08:00", "17:00", "PETANI"};
}

} // namespace

// Each test works on freshly created, empty tables in its own folder. Results are checked through
// the lists, and where nothing may change, by comparing the table file's bytes before and after,
// which also catches changes the lists would not show.
class TestLocalTables : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void addCollector_data();
    void addCollector();
    void addMember_data();
    void addMember();
    void addLabourMember_data();
    void addLabourMember();
    void labourConversionFailure_data();
    void labourConversionFailure();
    void listsHideDeletedRows();
    void labourLookups();
    void statusChangesFirstMatchOnly();
    void statusChangeRefusals();
    void statusWriterChangesWhatEachChangeWould_data();
    void statusWriterChangesWhatEachChangeWould();
    void collectorMembersStatus();
    void deleteCollectorMarksItsMembers();
    void deleteCollectorUnknown();
    void rowDeletes_data();
    void rowDeletes();
    void recreateLocalTable_data();
    void recreateLocalTable();
    void createKeepsExistingTables();
    void missingTables();
    void defaultFolderIsExeFolder();
    void checkedProducts();

private:
    QString folder() const { return m_dir->path(); }
    QString path(const char *name) const { return QDir(folder()).filePath(name); }
    // Empty when the file cannot be opened, so a before and after comparison says something only
    // while the table exists.
    QByteArray bytes(const char *name) const;

    std::unique_ptr<QTemporaryDir> m_dir;
};

QByteArray TestLocalTables::bytes(const char *name) const
{
    QFile f(path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// LOKET_HOME points at the same folder the tests pass explicitly. The clock is fixed so that files
// written during one test cannot differ by date, which the byte comparisons need.
void TestLocalTables::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("LOKET_HOME", m_dir->path().toLocal8Bit());
    SetProgramClockForTest(QDateTime(QDate(2024, 3, 7), QTime(10, 0)));
    CreateLocalTables(folder());
}

// The clock is global and is reset here also after a failed test. LOKET_HOME keeps its last value
// until the next init sets it.
void TestLocalTables::cleanup()
{
    ResetProgramClock();
    m_dir.reset();
}

// The column stored holds what the list must return afterwards; an empty list means the append
// must be refused.
void TestLocalTables::addCollector_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("pcode");
    QTest::addColumn<int>("status");
    QTest::addColumn<Rows>("stored");

    QTest::newRow("12 characters") << Kol1 << QByteArray("BUDI") << QByteArray("100301") << 0
                                   << Rows{"ABC123456001|BUDI|100301"};
    QTest::newRow("11 characters")
        << QByteArray("ABC12345600") << QByteArray("BUDI") << QByteArray("100301") << 0 << Rows{};
    QTest::newRow("13 characters")
        << QByteArray("ABC1234560011") << QByteArray("BUDI") << QByteArray("100301") << 0 << Rows{};
    // 13 characters as typed but 11 once trimmed: the length is tested after the blanks are gone.
    QTest::newRow("11 after trimming")
        << QByteArray(" ABC12345600 ") << QByteArray("BUDI") << QByteArray("100301") << 0 << Rows{};
    // Blanks go at the ends only. The two blanks inside the name stay, and the id of 15 characters
    // as typed is accepted because 12 remain.
    QTest::newRow("blanks and lower case")
        << QByteArray("  abc123456001 ") << QByteArray(" budi  santoso ") << QByteArray(" xxxxxx")
        << 1 << Rows{"ABC123456001|BUDI  SANTOSO|XXXXXX"};
    // Bytes such as 01 and 1A count as blanks at the ends too, which QByteArray::trimmed alone
    // would leave in place.
    QTest::newRow("control characters at the ends")
        << QByteArray("\x01\tabc123456001\r\n") << QByteArray("BUDI\x1A") << QByteArray("100301")
        << 0 << Rows{"ABC123456001|BUDI|100301"};
    QTest::newRow("blank name") << Kol1 << QByteArray("   ") << QByteArray("100301") << 0 << Rows{};
    QTest::newRow("empty product code")
        << Kol1 << QByteArray("BUDI") << QByteArray() << 0 << Rows{};
    // The status field takes nine characters: 999999999 just fits, and 1000000000 in the next row
    // is refused instead of being cut.
    QTest::newRow("widest status") << Kol1 << QByteArray("BUDI") << QByteArray("100301")
                                   << 999999999 << Rows{"ABC123456001|BUDI|100301"};
    QTest::newRow("status too wide")
        << Kol1 << QByteArray("BUDI") << QByteArray("100301") << 1000000000 << Rows{};
}

void TestLocalTables::addCollector()
{
    QFETCH(QByteArray, id);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, pcode);
    QFETCH(int, status);
    QFETCH(Rows, stored);

    // A refused append must leave the file byte for byte as it was, not merely return false.
    // Asking the list for the status just given also proves that the status was stored.
    const QByteArray before = bytes(CollectorTableName);
    QCOMPARE(AddCollector(id, name, pcode, status, folder()), !stored.isEmpty());
    QCOMPARE(CollectorsWithStatus(status, folder()), stored);
    if (stored.isEmpty())
        QCOMPARE(bytes(CollectorTableName), before);
}

// The column members is the whole list of Kol1 afterwards, empty where the append must fail.
// Accepted rows use status 0 or 1, because the list hides status 2.
void TestLocalTables::addMember_data()
{
    QTest::addColumn<QByteArray>("collector");
    QTest::addColumn<QByteArray>("customer");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("pcode");
    QTest::addColumn<bool>("paid");
    QTest::addColumn<int>("status");
    QTest::addColumn<Rows>("members");

    // Unlike a collector, a member may have an empty name; the customer id and the product code
    // may not be empty.
    QTest::newRow("empty name") << Kol1 << QByteArray("531100000001") << QByteArray()
                                << QByteArray("100301") << false << 1
                                << Rows{"ABC123456001|531100000001||100301|False|1|RESERVED_1"};
    QTest::newRow("empty customer id") << Kol1 << QByteArray() << QByteArray("ANI")
                                       << QByteArray("100301") << false << 1 << Rows{};
    QTest::newRow("blank customer id") << Kol1 << QByteArray("  ") << QByteArray("ANI")
                                       << QByteArray("100301") << false << 1 << Rows{};
    QTest::newRow("empty product code") << Kol1 << QByteArray("531100000001") << QByteArray("ANI")
                                        << QByteArray() << false << 1 << Rows{};
    QTest::newRow("collector id of 11")
        << QByteArray("ABC12345600") << QByteArray("531100000001") << QByteArray("ANI")
        << QByteArray("100301") << false << 1 << Rows{};
    // The customer id is kept as text, so its leading zeros survive. The reserved text given by
    // the test comes back in capitals like the name.
    QTest::newRow("lower case and blanks")
        << QByteArray(" abc123456001") << QByteArray(" 0001234567890123 ") << QByteArray(" ani ")
        << QByteArray("900001 ") << true << 0
        << Rows{"ABC123456001|0001234567890123|ANI|900001|True|0|RESERVED_1"};
    // 20 characters fill the field exactly and must come back uncut.
    QTest::newRow("customer id as wide as its field")
        << Kol1 << QByteArray("12345678901234567890") << QByteArray("X") << QByteArray("XXXXXX")
        << false << 0 << Rows{"ABC123456001|12345678901234567890|X|XXXXXX|False|0|RESERVED_1"};
    // The minus sign takes a place as well: -100000000 is ten characters for a field of nine.
    QTest::newRow("status too wide") << Kol1 << QByteArray("531100000001") << QByteArray("ANI")
                                     << QByteArray("100301") << false << -100000000 << Rows{};
}

void TestLocalTables::addMember()
{
    QFETCH(QByteArray, collector);
    QFETCH(QByteArray, customer);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, pcode);
    QFETCH(bool, paid);
    QFETCH(int, status);
    QFETCH(Rows, members);

    QCOMPARE(AddMember(collector, customer, name, pcode, "reserved_1", paid, status, folder()),
             !members.isEmpty());
    QCOMPARE(MembersOfCollector(Kol1, folder()), members);
}

// Covers rows that are stored or refused with false. Texts that cannot be converted at all throw
// instead and have their own test, labourConversionFailure.
void TestLocalTables::addLabourMember_data()
{
    QTest::addColumn<Rows>("row");
    QTest::addColumn<Rows>("members");

    QTest::newRow("typed in lower case with blanks")
        << Rows{" abc123456001", Nik1,    "joko ", "true",   " 12", "3500000 ", "32",
                "3201",          "08:00", "17:00", "petani "}
        << Rows{"ABC123456001|3201010101010001|JOKO|True|12|3500000|32|3201|08:00|17:00|PETANI"};
    // The last five columns may be empty, which gives the five bars at the end. The jht text is
    // read in any case and written back as True or False.
    QTest::newRow("jht false, any case")
        << Rows{Kol1, Nik1, "JOKO", "False", "1", "0", "", "", "", "", ""}
        << Rows{"ABC123456001|3201010101010001|JOKO|False|1|0|||||"};
    QTest::newRow("NIK of 15") << Rows{Kol1,    "320101010101000", "JOKO",  "TRUE",
                                       "12",    "3500000",         "32",    "3201",
                                       "08:00", "17:00",           "PETANI"}
                               << Rows{};
    QTest::newRow("NIK of 17") << labourRow(Kol1, Nik1 + "1") << Rows{};
    QTest::newRow("collector id of 11") << labourRow("ABC12345600", Nik1) << Rows{};
    // A row with a text missing is refused before anything is converted, so it returns false and
    // does not throw.
    QTest::newRow("ten texts") << labourRow(Kol1, Nik1).mid(0, 10) << Rows{};
    // 1000000000 is a proper number but too wide for its field, so the append returns false; only
    // text that is no number counts as a conversion error.
    QTest::newRow("income too wide")
        << Rows{Kol1, Nik1, "JOKO", "TRUE", "12", "1000000000", "32", "3201", "08:00", "17:00", "P"}
        << Rows{};
}

// Status 1 is visible in both lists, and both return the same row text without the status, so one
// expected value serves for the two.
void TestLocalTables::addLabourMember()
{
    QFETCH(Rows, row);
    QFETCH(Rows, members);
    QCOMPARE(AddLabourMember(row, 1, folder()), !members.isEmpty());
    QCOMPARE(LabourMembersOfCollector(Kol1, folder()), members);
    QCOMPARE(LabourMembersWithStatus(1, folder()), members);
}

// Each row spoils one column of an otherwise valid row, so the exception can come from that column
// alone. Empty jht and gaji fail here, although the last five columns may be empty; points between
// the digits are not accepted either.
void TestLocalTables::labourConversionFailure_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("jht YA") << 3 << QByteArray("YA");
    QTest::newRow("jht empty") << 3 << QByteArray();
    QTest::newRow("periode not a number") << 4 << QByteArray("abc");
    QTest::newRow("gaji empty") << 5 << QByteArray();
    QTest::newRow("gaji grouped") << 5 << QByteArray("3.500.000");
}

void TestLocalTables::labourConversionFailure()
{
    QFETCH(int, column);
    QFETCH(QByteArray, text);
    Rows row = labourRow(Kol1, Nik1);
    row[column] = text;
    // Taken before the call, because the exception must leave the table unchanged, with no
    // half-written row at its end.
    const QByteArray before = bytes(LabourMemberTableName);
    QVERIFY_THROWS_EXCEPTION(TableConversionError, AddLabourMember(row, 1, folder()));
    QCOMPARE(bytes(LabourMemberTableName), before);
}

// Status 2 is what the lists hide; 0 and 1 both stay visible, as TONO and member 1003 show. Only
// the WithStatus lists return status 2, and only when asked for it.
void TestLocalTables::listsHideDeletedRows()
{
    QVERIFY(AddCollector(Kol1, "BUDI", "100301", 0, folder()));
    QVERIFY(AddCollector(Kol2, "SARI", "100301", 2, folder()));
    QVERIFY(AddCollector("ABC123456003", "TONO", "900001", 1, folder()));
    QVERIFY(AddMember(Kol1, "1001", "A", "100301", "reserved_1", false, 0, folder()));
    QVERIFY(AddMember(Kol1, "1002", "B", "100301", "reserved_1", false, 2, folder()));
    QVERIFY(AddMember(Kol2, "1003", "C", "100301", "reserved_1", false, 1, folder()));

    // SARI has the same product but status 2, so one entry is left. This list joins id and name
    // with a dash, where the others use bars.
    QCOMPARE(CollectorsOfProduct(" 100301", folder()), Rows{"ABC123456001-BUDI"});
    QCOMPARE(CollectorsOfProduct("900001", folder()), Rows{"ABC123456003-TONO"});
    QCOMPARE(CollectorsWithStatus(2, folder()), Rows{"ABC123456002|SARI|100301"});
    QCOMPARE(MembersOfCollector("abc123456001 ", folder()),
             Rows{"ABC123456001|1001|A|100301|False|0|RESERVED_1"});
    QCOMPARE(MembersWithStatus(2, folder()), Rows{"ABC123456001|1002|B|100301|RESERVED_1"});
    // The lists do not ask after the collector's own status.
    QCOMPARE(MembersOfCollector(Kol2, folder()).size(), 1);
}

void TestLocalTables::labourLookups()
{
    QVERIFY(AddLabourMember(labourRow(Kol1, Nik1, "FIRST"), 0, folder()));
    QVERIFY(AddLabourMember(labourRow(Kol1, Nik1, "SECOND"), 1, folder()));
    QVERIFY(AddLabourMember(labourRow(Kol1, Nik2, "GONE"), 2, folder()));

    // Of two rows with the same key the later one is returned, whereas the status changes act on
    // the first. The blank before the NIK is trimmed.
    QVERIFY(LabourMemberRow(Kol1, " " + Nik1, folder()).startsWith(Kol1 + "|" + Nik1 + "|SECOND|"));
    // The row exists with status 2, so this lookup gives nothing, while LabourMemberExists below
    // still finds it.
    QCOMPARE(LabourMemberRow(Kol1, Nik2, folder()), QByteArray());
    QCOMPARE(LabourMembersOfCollector(Kol1, folder()).size(), 2);

    QVERIFY(LabourMemberExists(Kol1, Nik2, folder())); // whatever its status
    QVERIFY(LabourMemberExists(Kol1, Nik1 + " ", folder()));
    QVERIFY(!LabourMemberExists("abc123456001", Nik1, folder())); // collector id taken as given
    QVERIFY(!LabourMemberExists(Kol2, Nik1, folder()));
}

// Keys are not unique in the tables, so each pair here shares one. A status change may touch only
// the first of them; the names ONE and TWO tell which row was changed.
void TestLocalTables::statusChangesFirstMatchOnly()
{
    QVERIFY(AddCollector(Kol1, "ONE", "100301", 1, folder()));
    QVERIFY(AddCollector(Kol1, "TWO", "100301", 1, folder()));
    QVERIFY(AddMember(Kol1, "1001", "ONE", "100301", "r", false, 1, folder()));
    QVERIFY(AddMember(Kol1, "1001", "TWO", "100301", "r", false, 1, folder()));
    // Same collector and customer but another product: the product belongs to the member's key, so
    // this row must keep status 1.
    QVERIFY(AddMember(Kol1, "1001", "OTHER", "XXXXXX", "r", false, 1, folder()));
    QVERIFY(AddLabourMember(labourRow(Kol1, Nik1, "ONE"), 1, folder()));
    QVERIFY(AddLabourMember(labourRow(Kol1, Nik1, "TWO"), 1, folder()));

    QVERIFY(SetCollectorStatus("abc123456001", 0, folder()));
    QVERIFY(SetMemberStatus(Kol1, " 1001", "100301", 0, folder()));
    QVERIFY(SetLabourMemberStatus(Kol1, Nik1, 0, folder()));

    QCOMPARE(CollectorsWithStatus(0, folder()), Rows{"ABC123456001|ONE|100301"});
    QCOMPARE(MembersWithStatus(0, folder()), Rows{"ABC123456001|1001|ONE|100301|R"});
    QCOMPARE(LabourMembersWithStatus(0, folder()).size(), 1);
    QVERIFY(LabourMembersWithStatus(0, folder()).first().contains("|ONE|"));
    // TWO and OTHER are left with status 1.
    QCOMPARE(MembersWithStatus(1, folder()).size(), 2);
}

using StatusChanges = QList<QByteArrayList>; // collector, customer, product, status

// The column changed holds what each set call must return, in order. Whether the right rows were
// changed is settled by the byte comparison in the test.
void TestLocalTables::statusWriterChangesWhatEachChangeWould_data()
{
    QTest::addColumn<StatusChanges>("changes");
    QTest::addColumn<QList<bool>>("changed");

    QTest::newRow("first of two rows with the key, blanks and case")
        << StatusChanges{{"abc123456001", " 1001", "100301", "0"}} << QList<bool>{true};
    QTest::newRow("every member of a push")
        << StatusChanges{{Kol1, "1001", "100301", "0"},
                         {Kol1, "1002", "100301", "0"},
                         {Kol2, "1001", "100301", "0"}}
        << QList<bool>{true, true, true};
    // Both calls must hit row ONE. A writer that went on searching behind its last hit would
    // change TWO and still return true twice; the comparison of the files would show it.
    QTest::newRow("the same key again changes the same row")
        << StatusChanges{{Kol1, "1001", "100301", "0"}, {Kol1, "1001", "100301", "2"}}
        << QList<bool>{true, true};
    // An unknown product, a customer of the other collector and a status of ten characters are
    // each refused, and the valid change after them must still go through.
    QTest::newRow("unknown keys and a status too wide")
        << StatusChanges{{Kol1, "1001", "YYYYYY", "0"},
                         {Kol2, "1002", "100301", "0"},
                         {Kol1, "1002", "100301", "-123456789"},
                         {Kol1, "1002", "100301", "0"}}
        << QList<bool>{false, false, false, true};
}

// The push's one opening of the member table changes, byte for byte, what a SetMemberStatus per
// member changes.
void TestLocalTables::statusWriterChangesWhatEachChangeWould()
{
    QFETCH(StatusChanges, changes);
    QFETCH(QList<bool>, changed);
    QVERIFY(AddMember(Kol1, "1001", "ONE", "100301", "r", false, 1, folder()));
    QVERIFY(AddMember(Kol1, "1001", "TWO", "100301", "r", false, 1, folder()));
    QVERIFY(AddMember(Kol1, "1002", "THREE", "100301", "r", false, 1, folder()));
    QVERIFY(AddMember(Kol2, "1001", "FOUR", "100301", "r", false, 1, folder()));
    QVERIFY(AddMember(Kol1, "1001", "OTHER", "XXXXXX", "r", false, 1, folder()));

    QTemporaryDir each;
    QVERIFY(each.isValid());
    // Copied after the rows are added and before any change, so both ways start from identical
    // bytes.
    QVERIFY(QFile::copy(path(MemberTableName), QDir(each.path()).filePath(MemberTableName)));
    for (const QByteArrayList &c : changes)
        SetMemberStatus(c[0], c[1], c[2], c[3].toInt(), each.path());

    QList<bool> results;
    {
        // The inner block ends the writer before the table is read again, so nothing it holds can
        // be outstanding when the bytes are compared.
        MemberStatusWriter writer(folder());
        for (const QByteArrayList &c : changes)
            results.append(writer.set(c[0], c[1], c[2], c[3].toInt()));
    }
    QCOMPARE(results, changed);
    QFile eachTable(QDir(each.path()).filePath(MemberTableName));
    QVERIFY(eachTable.open(QIODevice::ReadOnly));
    QCOMPARE(bytes(MemberTableName), eachTable.readAll());
}

// Returns false for an unknown collector, for a member known only under another product, and for a
// labour table without rows. In none of these cases may a file change, so the bytes are compared
// at the end.
void TestLocalTables::statusChangeRefusals()
{
    QVERIFY(AddCollector(Kol1, "ONE", "100301", 1, folder()));
    QVERIFY(AddMember(Kol1, "1001", "ONE", "100301", "r", false, 1, folder()));
    const QByteArray collectors = bytes(CollectorTableName);
    const QByteArray members = bytes(MemberTableName);

    QVERIFY(!SetCollectorStatus(Kol2, 0, folder()));
    QVERIFY(!SetMemberStatus(Kol1, "1001", "XXXXXX", 0, folder()));
    QVERIFY(!SetLabourMemberStatus(Kol1, Nik1, 0, folder()));
    // Too wide for the status field: refused, the row keeps its status.
    QVERIFY(!SetCollectorStatus(Kol1, 1000000000, folder()));
    QVERIFY(!SetMemberStatus(Kol1, "1001", "100301", -123456789, folder()));
    QCOMPARE(bytes(CollectorTableName), collectors);
    QCOMPARE(bytes(MemberTableName), members);

    // A missing table is an ordinary refusal as well, not an exception.
    QFile::remove(path(CollectorTableName));
    QVERIFY(!SetCollectorStatus(Kol1, 0, folder()));
}

// Here every member of the collector is changed, not just the first match, and whatever status it
// had: 1001 goes from 1 to 2 and 1003 from 0 to 2. The result is false when no member matches.
void TestLocalTables::collectorMembersStatus()
{
    QVERIFY(AddMember(Kol1, "1001", "A", "100301", "r", false, 1, folder()));
    QVERIFY(AddMember(Kol2, "1002", "B", "100301", "r", false, 1, folder()));
    QVERIFY(AddMember(Kol1, "1003", "C", "100301", "r", false, 0, folder()));

    QVERIFY(SetCollectorMembersStatus(Kol1, 2, folder()));
    QCOMPARE(MembersWithStatus(2, folder()),
             Rows({"ABC123456001|1001|A|100301|R", "ABC123456001|1003|C|100301|R"}));
    QCOMPARE(MembersWithStatus(1, folder()), Rows{"ABC123456002|1002|B|100301|R"});
    QVERIFY(!SetCollectorMembersStatus("ABC123456009", 2, folder()));
}

// DeleteCollector takes no row out of a table: it sets status 2 on the collector and on its
// members, so they leave the lists but can still be found by status.
void TestLocalTables::deleteCollectorMarksItsMembers()
{
    QVERIFY(AddCollector(Kol1, "LISTRIK", "100301", 0, folder()));
    QVERIFY(AddCollector(Kol2, "BURUH", "999981", 0, folder()));
    for (const char *id : {"1001", "1002", "1003"})
        QVERIFY(AddMember(Kol1, id, "A", "100301", "r", false, 0, folder()));
    // This collector has members in both member tables but no row of its own; they show that other
    // collectors' members are left alone.
    QVERIFY(AddMember("ABC123456003", "1004", "D", "100301", "r", false, 0, folder()));
    QVERIFY(AddLabourMember(labourRow(Kol2, Nik1), 0, folder()));
    QVERIFY(AddLabourMember(labourRow(Kol2, Nik2), 1, folder()));
    QVERIFY(AddLabourMember(labourRow("ABC123456003", Nik1), 0, folder()));

    QVERIFY(DeleteCollector(Kol1, folder()));
    QCOMPARE(CollectorsWithStatus(2, folder()), Rows{"ABC123456001|LISTRIK|100301"});
    QCOMPARE(MembersWithStatus(2, folder()).size(), 3);
    QCOMPARE(MembersOfCollector("ABC123456003", folder()).size(), 1);

    // A labour collector's members are in the labour table: they go with it.
    QVERIFY(DeleteCollector(Kol2, folder()));
    QCOMPARE(LabourMembersOfCollector(Kol2, folder()), Rows{});
    // Both members are marked, although one had status 0 and the other status 1.
    QCOMPARE(LabourMembersWithStatus(2, folder()).size(), 2);
    QCOMPARE(LabourMembersOfCollector("ABC123456003", folder()).size(), 1);
}

// Members with this id exist but the collector does not. The collector has to be found first;
// otherwise nothing is marked, and all three files stay as they were.
void TestLocalTables::deleteCollectorUnknown()
{
    QVERIFY(AddCollector(Kol1, "LISTRIK", "100301", 0, folder()));
    QVERIFY(AddMember("ABC123456009", "1001", "A", "100301", "r", false, 0, folder()));
    QVERIFY(AddLabourMember(labourRow("ABC123456009", Nik1), 0, folder()));
    const QByteArray before[] = {bytes(CollectorTableName), bytes(MemberTableName),
                                 bytes(LabourMemberTableName)};

    QVERIFY(!DeleteCollector("ABC123456009", folder()));
    QCOMPARE(bytes(CollectorTableName), before[0]);
    QCOMPARE(bytes(MemberTableName), before[1]);
    QCOMPARE(bytes(LabourMemberTableName), before[2]);
}

// The number selects the table, its file name and its delete function in the test, so the three
// row deletes are held to the same rules.
void TestLocalTables::rowDeletes_data()
{
    QTest::addColumn<int>("table");
    QTest::newRow("collector") << 0;
    QTest::newRow("member") << 1;
    QTest::newRow("labour member") << 2;
}

// Unlike DeleteCollector, these functions remove the row itself and close the gap in the file.
void TestLocalTables::rowDeletes()
{
    QFETCH(int, table);
    const char *names[] = {CollectorTableName, MemberTableName, LabourMemberTableName};

    // Rows 0 and 2 share the keys; row 1 has status 2, as the synchronisation finds it.
    for (int i = 0; i < 3; ++i) {
        const QByteArray tag = QByteArray("ROW") + QByteArray::number(i);
        // The key serves as collector id, as customer id, or as a choice between the two NIKs,
        // depending on the table.
        const QByteArray key = i == 1 ? Kol2 : Kol1;
        const int status = i == 1 ? 2 : 0;
        if (table == 0)
            QVERIFY(AddCollector(key, tag, "100301", status, folder()));
        else if (table == 1)
            QVERIFY(AddMember(Kol1, key, tag, "100301", "r", false, status, folder()));
        else
            QVERIFY(
                AddLabourMember(labourRow(Kol1, key == Kol1 ? Nik1 : Nik2, tag), status, folder()));
    }
    // For the labour table a key other than Kol1 means Nik2. The third call below therefore asks
    // for a row that the second one has just removed, while for the other tables it asks for an
    // unknown id.
    auto remove = [&](const QByteArray &key) {
        if (table == 0)
            return DeleteCollectorRow(key, folder());
        if (table == 1)
            return DeleteMemberRow(Kol1, key, "100301", folder());
        return DeleteLabourMemberRow(Kol1, key == Kol1 ? Nik1 : Nik2, folder());
    };

    // Takes row 0, the first of the two with this key, so ROW2 must be the one that is left.
    QVERIFY(remove(Kol1));
    // A row with status 2 is found here although the lists hide it.
    QVERIFY(remove(Kol2));
    QVERIFY(!remove("ABC123456009"));

    // Reads the file directly, because the lists could not tell a row marked as deleted from one
    // that is gone.
    DbfTable dbf;
    QVERIFY(dbf.openForRead(path(names[table])));
    QCOMPARE(dbf.recordCount(), 1);
    QVERIFY(!dbf.isDeleted(0));
    QCOMPARE(dbf.value(0, dbf.fieldIndex("NAMA")), QByteArray("ROW2"));
    // The file has really become shorter: header, one record and one closing byte, with nothing
    // left of the two removed rows.
    QCOMPARE(bytes(names[table]).size(), dbf.headerLength() + dbf.recordLength() + 1);
}

// The name must be exactly that of a table. Another case, a folder in front, an old bank file or
// an empty name must have no effect at all.
void TestLocalTables::recreateLocalTable_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("emptied");
    QTest::newRow("collectors") << "DATA_001.dat" << true;
    QTest::newRow("labour members") << "DATA_003.dat" << true;
    QTest::newRow("lower case") << "data_001.dat" << false;
    QTest::newRow("another table") << "DATA_004.dat" << false;
    QTest::newRow("with a folder") << "../DATA_001.dat" << false;
    QTest::newRow("legacy file") << "BANK_VNQ_001.dat" << false;
    QTest::newRow("empty") << "" << false;
}

void TestLocalTables::recreateLocalTable()
{
    QFETCH(QString, fileName);
    QFETCH(bool, emptied);

    QVERIFY(AddCollector(Kol1, "ONE", "100301", 0, folder()));
    QVERIFY(AddLabourMember(labourRow(Kol1, Nik1), 0, folder()));
    // Removed so that its return shows whether the call did anything: only an accepted name brings
    // it back.
    QFile::remove(path(MemberTableName));
    const QByteArray collectors = bytes(CollectorTableName);
    const QByteArray labour = bytes(LabourMemberTableName);

    RecreateLocalTable(fileName, folder());
    // The accepted names each empty their own table and no other. For DATA_001.dat the labour
    // table must keep its bytes, and for DATA_003.dat the collector table.
    const bool collectorsEmptied = fileName == "DATA_001.dat";
    const bool labourEmptied = fileName == "DATA_003.dat";
    QCOMPARE(CollectorsWithStatus(0, folder()).isEmpty(), collectorsEmptied);
    QCOMPARE(LabourMembersWithStatus(0, folder()).isEmpty(), labourEmptied);
    if (!collectorsEmptied)
        QCOMPARE(bytes(CollectorTableName), collectors);
    if (!labourEmptied)
        QCOMPARE(bytes(LabourMemberTableName), labour);
    // Recreating one table also creates the missing ones, as at start-up.
    QCOMPARE(QFile::exists(path(MemberTableName)), emptied);
}

// The row and the moved clock would both give a newly made table away: the row would be lost, and
// any date written into the file would be another.
void TestLocalTables::createKeepsExistingTables()
{
    QVERIFY(AddCollector(Kol1, "ONE", "100301", 0, folder()));
    const QByteArray before = bytes(CollectorTableName);
    SetProgramClockForTest(QDateTime(QDate(2025, 1, 1), QTime(8, 0)));
    CreateLocalTables(folder());
    QCOMPARE(bytes(CollectorTableName), before);
}

// Without tables each operation gives its ordinary refusal: false, an empty list or an empty text,
// never an exception. The arguments are otherwise valid, so the missing file is the reason.
void TestLocalTables::missingTables()
{
    DeleteLocalTables(folder());
    for (const char *name : {CollectorTableName, MemberTableName, LabourMemberTableName})
        QVERIFY(!QFile::exists(path(name)));

    QVERIFY(!AddCollector(Kol1, "ONE", "100301", 0, folder()));
    QVERIFY(!AddMember(Kol1, "1001", "A", "100301", "r", false, 0, folder()));
    QVERIFY(!AddLabourMember(labourRow(Kol1, Nik1), 0, folder()));
    QCOMPARE(CollectorsOfProduct("100301", folder()), Rows{});
    QCOMPARE(MembersOfCollector(Kol1, folder()), Rows{});
    QCOMPARE(LabourMemberRow(Kol1, Nik1, folder()), QByteArray());
    QVERIFY(!LabourMemberExists(Kol1, Nik1, folder()));
    QVERIFY(!SetMemberStatus(Kol1, "1001", "100301", 0, folder()));
    QVERIFY(!DeleteCollector(Kol1, folder()));
    QVERIFY(!DeleteMemberRow(Kol1, "1001", "100301", folder()));
    // Appends never create a table.
    QVERIFY(!QFile::exists(path(CollectorTableName)));
    // Deleting what is already gone, a file that never existed or an empty name must pass without
    // complaint.
    DeleteLocalTables(folder());
    DeleteFileQuietly(path("nothing-here.dat"));
    DeleteFileQuietly(QString());
}

// Calls without a folder must follow LOKET_HOME. It is pointed away from the folder init chose, so
// the row has to appear in the second folder, and the last check shows that the first one stayed
// empty.
void TestLocalTables::defaultFolderIsExeFolder()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    qputenv("LOKET_HOME", home.path().toLocal8Bit());
    CreateLocalTables();
    QVERIFY(AddCollector(Kol1, "ONE", "100301", 1));
    QVERIFY(QFile::exists(QDir(home.path()).filePath(CollectorTableName)));
    QCOMPARE(CollectorsWithStatus(1), Rows{"ABC123456001|ONE|100301"});
    QCOMPARE(CollectorsWithStatus(1, folder()), Rows{});
}


// The product a multibiller member was checked with, kept beside the tables: by collector and
// customer, a later check replacing it, gone with the tables, and the bill's product of a row.
void TestLocalTables::checkedProducts()
{
    QCOMPARE(CheckedProduct(Kol1, "0227319999", folder()), QByteArray());
    // The customer id is stored trimmed, so it is found again without the blanks.
    QVERIFY(RememberCheckedProduct(Kol1, " 0227319999 ", "520011", folder()));
    // Same customer under another collector: the two entries must stay apart, also when one of
    // them is replaced below.
    QVERIFY(RememberCheckedProduct(Kol2, "0227319999", "204111", folder()));
    QCOMPARE(CheckedProduct(Kol1, "0227319999", folder()), QByteArray("520011"));
    QCOMPARE(CheckedProduct(Kol2, "0227319999", folder()), QByteArray("204111"));
    QVERIFY(RememberCheckedProduct(Kol1, "0227319999", "400431", folder()));
    QCOMPARE(CheckedProduct(Kol1, "0227319999", folder()), QByteArray("400431"));
    QCOMPARE(CheckedProduct(Kol2, "0227319999", folder()), QByteArray("204111"));
    // A key that would split its line is not kept.
    QVERIFY(!RememberCheckedProduct(Kol1, "02|27", "520011", folder()));
    QVERIFY(!RememberCheckedProduct(Kol1, "0227", "", folder()));

    // XXXXXX as the row's product equals the fourth argument, and then the remembered product
    // 400431 is used. A row with a product of its own, 520011, keeps it even though another one is
    // remembered. With neither, the result is empty.
    QCOMPARE(MemberBillProduct(Kol1, "0227319999", "XXXXXX", "XXXXXX", folder()),
             QByteArray("400431"));
    QCOMPARE(MemberBillProduct(Kol1, "0227319999", "520011", "XXXXXX", folder()),
             QByteArray("520011"));
    QCOMPARE(MemberBillProduct(Kol1, "0227310000", "XXXXXX", "XXXXXX", folder()), QByteArray());

    // The remembered products go together with the tables, so no old product can turn up once the
    // tables are created again.
    DeleteLocalTables(folder());
    QCOMPARE(CheckedProduct(Kol1, "0227319999", folder()), QByteArray());
}

QTEST_GUILESS_MAIN(TestLocalTables)
#include "tst_localTables.moc"
