// The synchronisation as a whole against loket-sim on the nine-character point: the push of
// every kind of local change in its order, the pulls that replace the tables without losing
// what the host has not confirmed, the list files' rules, the refusals, and the one
// synchronisation at a time.

#include "cashierFixture.h"
#include "tableRows.h"
#include "testLogs.h"
#include "testSupport.h"

#include "common/collectiveWork.h"
#include "common/uConnectionState.h"
#include "common/uLoginState.h"
#include "common/vkLogging.h"
#include "host/u_ProsesThread.h"
#include "platform/uSystem.h"
#include "host/hostChannel.h"
#include "host/u_DM.h"
#include "kolektif/collectiveSync.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace testsupport;

// This has to stand at global scope and before the first data table, because addColumn<Rows> and
// QFETCH carry the expected tables through QVariant.
Q_DECLARE_METATYPE(testsupport::Rows)

namespace
{

// start() logs in at this point and store() asks the simulator about it. The two have to agree, or
// the store checks would look at another point's lists.
const QByteArray Point = SecondPointId;

QByteArrayList boxTexts()
{
    QByteArrayList texts;
    for (const ShownMessage &m : MessageScript::shown())
        texts << m.text;
    return texts;
}

// Local changes of every kind and status, with rows in step beside them.
Rows pendingRows()
{
    // The status is the last field of a collector or labour row: 0 in step with the host, 1 added
    // here, 2 deleted here. Each table mixes all three, so a push that also sent the rows in step
    // would show up as extra requests.
    Rows r;
    r.collectors = {"LKTCBR001007|KOLEKTOR BARU|100301|1",
                    "LKTCBR001201|KOLEKTOR MULTIBILLER CIBIRU|XXXXXX|2",
                    "LKTCBR001001|KOLEKTOR LISTRIK CIBIRU|100301|0"};
    // A member row has its status in the sixth field, in front of the reserved text, not at the
    // end. nothingUnconfirmedLost reads it with value(5) for that reason.
    r.members = {"LKTCBR001001|512345678903|JOKO|100301|False|1|RESERVED_1",
                 "LKTCBR001001|512345678902|SITI AMINAH|100301|False|2|RESERVED_1",
                 "LKTCBR001001|512345678901|BUDI SANTOSO|100301|False|0|RESERVED_1"};
    r.labour = {"LKTCBR001601|3201010101950009|ANDI|True|2|4000000|32|3201|08:00|17:00|PETANI|1",
                "LKTCBR001601|3201010101900002|RINA LESTARI|False|3|2500000|32|3273|07:00|15:00|"
                "PENJAHIT|2",
                "LKTCBR001601|3201010101850003|SITI AMINAH|True|1|3500000|32|3201|08:00|16:00|"
                "PEDAGANG|0"};
    return r;
}

// Collector changes go first, then member and labour additions, and the deletions of both last,
// which is not the numeric order of the codes. The blanks at the ends belong to the compared data.
// The labour addition is not padded: it is the stored row without its status, so "...|PETANI|1"
// goes out as "...|PETANI|".
const QList<QByteArray> PushedInOrder{
    "002100301LKTCBR001007KOLEKTOR BARU            ",
    "003XXXXXXLKTCBR001201",
    "004100301LKTCBR001001512345678903        JOKO                          "
    "RESERVED_1                      ",
    "006LKTCBR001601|3201010101950009|ANDI|True|2|4000000|32|3201|08:00|17:00|PETANI|",
    "005100301LKTCBR001001512345678902        ",
    "007999981LKTCBR0016013201010101900002    "};

// Lines of the program log since the fixture started.
QByteArrayList programLog()
{
    QByteArrayList lines;
    const QDir dir(LogFolder());
    for (const QString &name :
         dir.entryList({programLogBaseName(ExeFileName()) + QStringLiteral("_*.log")})) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            lines += f.readAll().split('\n');
    }
    return lines;
}

// Looks for the text anywhere in a line, as each line may carry more than the message. It rereads
// the log files on every call, so it also sees what was written just before.
bool logged(const QByteArray &text)
{
    for (const QByteArray &line : programLog()) {
        if (line.contains(text))
            return true;
    }
    return false;
}

// The demo world's lists of the point as the first synchronisation stores them.
Rows demoRows()
{
    // Some keys here also occur in pendingRows() with status 2, such as customer 512345678902.
    // When such a deletion stays unconfirmed, a pull may meet a host row of the same key, and the
    // local row has to win.
    Rows r;
    r.collectors = {"LKTCBR001001|KOLEKTOR LISTRIK CIBIRU|100301|0",
                    "LKTCBR001201|KOLEKTOR MULTIBILLER CIBIRU|XXXXXX|0",
                    "LKTCBR001401|KOLEKTOR BPJS KES CIBIRU|900001|0",
                    "LKTCBR001601|KOLEKTOR BPJS TK CIBIRU|999981|0"};
    r.members = {"LKTCBR001001|512345678901|BUDI SANTOSO|100301|False|0|RESERVED_1",
                 "LKTCBR001001|512345678902|SITI AMINAH|100301|False|0|RESERVED_1",
                 "LKTCBR001201|220012345|YULIA RAHMA|400431|False|0|RESERVED_1",
                 "LKTCBR001401|8888801234567890|ANI SUSANTI|900001|False|0|081234567890"};
    r.labour = {"LKTCBR001601|3201010101850003|SITI AMINAH|True|1|3500000|32|3201|08:00|16:00|"
                "PEDAGANG|0",
                "LKTCBR001601|3201010101900002|RINA LESTARI|False|3|2500000|32|3273|07:00|15:00|"
                "PENJAHIT|0"};
    return r;
}

// Rows in step that a pull replaces.
Rows oldRows()
{
    // None of these keys occur in demoRows(), so one look at a table tells whether the pull
    // replaced it or left it. The status has to be 0: a row with 1 or 2 would be pushed and would
    // outlive the pull.
    Rows r;
    r.collectors = {"LKTCBR001999|LAMA|100301|0"};
    r.members = {"LKTCBR001999|111|LAMA|100301|True|0|RESERVED_1"};
    r.labour = {"LKTCBR001999|3201010101999999|LAMA|False|1|1|32|3201|08:00|16:00|X|0"};
    return r;
}

// A file that cannot be opened reads the same as an empty one. A before and after comparison
// therefore means something only when the test has written the table first.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QByteArray CutList = "DAFTAR KOLEKTIF YANG DI TERIMA TIDAK LENGKAP,\r\nCOBA ULANGI KEMBALI.";
const QByteArray ListNotFetched = "GAGAL MENGAMBIL DAFTAR KOLEKTIF,\r\nCOBA ULANGI KEMBALI.";

} // namespace

// Each test starts from a freshly started fixture, no local tables and an empty message script,
// all done by init(). A test then sets up in this order: other list files, local rows, faults,
// queued box answers, mark, and last the call under test. The results are read from three sides:
// the local tables, the requests the simulator received, and the simulator's own store.
class TestCollectiveSyncRun : public QObject
{
    Q_OBJECT

private:
    CashierFixture fx;

    QList<QByteArray> sent(int mark)
    {
        // Collects field 48 of the requests with code 510 that came after the mark, in order of
        // arrival. Pushes, repeated tries and pulls are all in it; a pull shows as just its
        // sub-code, "001" or "010".
        QList<QByteArray> out;
        for (const QJsonObject &r : fx.management("510", mark))
            out << SimFixture::field(r, 48);
        return out;
    }
    QJsonObject store()
    {
        // Asks the simulator itself, so a test can tell what the host took apart from what the
        // local tables say about it.
        return fx.sim->control({{"cmd", "collective_store"}, {"point", QString(Point)}})
            .value("store")
            .toObject();
    }
    bool storeHas(const char *list, const char *key, const QByteArray &value)
    {
        // An unknown list name gives an empty array and so false. The negated checks would take
        // that for a deleted row, so the name has to be spelt as in the store: collectors, members
        // or labour_members.
        for (const QJsonValue &v : store().value(QLatin1String(list)).toArray()) {
            if (v.toObject().value(QLatin1String(key)).toString().toLatin1() == value)
                return true;
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(fx.setUp(this), qPrintable(fx.errorString()));
        // Created once for all the tests; busyWindowAlwaysDown reads its visibility during and
        // after a synchronisation.
        F_ProsesThread = new TF_ProsesThread;
    }
    void init() { start(); }
    void start(const std::function<void(QJsonObject &)> &change = {})
    {
        // The timeout of two seconds is well above the delays the tests add, 800 ms at most. A
        // delayed answer is then slow but still arrives.
        QVERIFY2(fx.start({.change = change, .point = Point, .timeoutSeconds = 2}),
                 qPrintable(fx.errorString()));
        // Tables left by the test before would otherwise be pushed or compared here, and
        // firstSynchronisationFillsTables needs the files to be absent.
        DeleteLocalTables();
        MessageScript::clear();
    }
    // Serves list files as written: {"001": {"file": ..., "text": ...}} or a bare name.
    void serveLists(const QJsonObject &files)
    {
        // Starts the fixture a second time after init(), with the changed world. That deletes the
        // local tables again, so call it before writing rows, adding faults or taking a mark.
        start([files](QJsonObject &world) { world.insert("collective_files", files); });
    }
    void cleanup() { fx.finish(); }

    void pushSendsEveryChangeInOrder_data();
    void pushSendsEveryChangeInOrder();
    void pushToUnreachableServerKeepsRows();
    void firstSynchronisationFillsTables();
    void listTexts_data();
    void listTexts();
    void nothingUnconfirmedLost_data();
    void nothingUnconfirmedLost();
    void refusedLabourPullLeavesItsTable();
    void pullClosedWithoutAnswer_data();
    void pullClosedWithoutAnswer();
    void listNotFetched_data();
    void listNotFetched();
    void secondSynchronisationRefused();
    void refusedWhileOtherCollectiveWork();
    void busyWindowAlwaysDown();
};

void TestCollectiveSyncRun::pushSendsEveryChangeInOrder_data()
{
    QTest::addColumn<QByteArray>("refusedCustomer"); // refused three times; empty: none
    QTest::addColumn<Rows>("after");

    // A confirmed addition stays with its status turned from 1 to 0, and a confirmed deletion
    // leaves the table. So collector LKTCBR001007 is kept with 0 and LKTCBR001201 is gone.
    Rows allDone;
    allDone.collectors = {"LKTCBR001007|KOLEKTOR BARU|100301|0",
                          "LKTCBR001001|KOLEKTOR LISTRIK CIBIRU|100301|0"};
    allDone.members = {"LKTCBR001001|512345678903|JOKO|100301|False|0|RESERVED_1",
                       "LKTCBR001001|512345678901|BUDI SANTOSO|100301|False|0|RESERVED_1"};
    allDone.labour = {
        "LKTCBR001601|3201010101950009|ANDI|True|2|4000000|32|3201|08:00|17:00|PETANI|0",
        "LKTCBR001601|3201010101850003|SITI AMINAH|True|1|3500000|32|3201|08:00|16:00|"
        "PEDAGANG|0"};
    QTest::newRow("all confirmed") << QByteArray() << allDone;

    // Only the refused row keeps its status. The changes that come after it in the push are still
    // sent and confirmed, so one refusal does not hold up the rest.
    Rows memberKept = allDone;
    memberKept.members[0] = "LKTCBR001001|512345678903|JOKO|100301|False|1|RESERVED_1";
    QTest::newRow("member add refused") << QByteArray("512345678903") << memberKept;

    Rows labourDeleteKept = allDone;
    // Put back between the two other rows, the place it has in pendingRows().
    labourDeleteKept.labour.insert(1, "LKTCBR001601|3201010101900002|RINA LESTARI|False|3|"
                                      "2500000|32|3273|07:00|15:00|PENJAHIT|2");
    QTest::newRow("labour delete refused") << QByteArray("3201010101900002") << labourDeleteKept;
}

void TestCollectiveSyncRun::pushSendsEveryChangeInOrder()
{
    QFETCH(QByteArray, refusedCustomer);
    QFETCH(Rows, after);
    QVERIFY(pendingRows().write());
    if (!refusedCustomer.isEmpty()) {
        // The fault has no count, so it meets every try for this customer. With a count of 1 the
        // second try would be confirmed and no box would appear.
        QVERIFY(fx.sim->addFault({{"code", "510"},
                                  {"customer", QString(refusedCustomer)},
                                  {"set_fields", QJsonObject{{"39", "05"}}}}));
        MessageScript::queue(MessageButton::OK);
    }
    const int mark = fx.mark();
    PushCollectiveChanges();

    QList<QByteArray> expected;
    for (const QByteArray &data : PushedInOrder) {
        // A refused change is sent three times in a row before the push moves on. With the member
        // addition refused, the six changes make eight requests, three of them the same 004.
        const int tries = !refusedCustomer.isEmpty() && data.contains(refusedCustomer) ? 3 : 1;
        for (int i = 0; i < tries; ++i)
            expected << data;
    }
    QCOMPARE(sent(mark), expected);
    QCOMPARE(Rows::read(), after);
    QCOMPARE(boxTexts(), refusedCustomer.isEmpty()
                             ? QByteArrayList()
                             : QByteArrayList{"SINKRONISASI ANGGOTA KOLEKTIF " + refusedCustomer +
                                              " GAGAL."});
    // The fault changes only the answers: the host took every request.
    QVERIFY(storeHas("collectors", "id", "LKTCBR001007"));
    QVERIFY(!storeHas("collectors", "id", "LKTCBR001201"));
    QVERIFY(storeHas("members", "customer_id", "512345678903"));
    QVERIFY(!storeHas("members", "customer_id", "512345678902"));
    QVERIFY(storeHas("labour_members", "nik", "3201010101950009"));
    QVERIFY(!storeHas("labour_members", "nik", "3201010101900002"));
}

void TestCollectiveSyncRun::pushToUnreachableServerKeepsRows()
{
    // Two pending rows are needed to see that the push stops at the first failure: going on to the
    // second would bring a second box.
    Rows two;
    two.members = {"LKTCBR001001|512345678903|JOKO|100301|False|1|RESERVED_1",
                   "LKTCBR001001|512345678904|TONO|100301|False|1|RESERVED_1"};
    QVERIFY(two.write());
    AdminEndpoint = "127.0.0.1:1:2";
    // One failure, one box: the exchange's, and the push waits for the next synchronisation.
    MessageScript::queue(MessageButton::OK);
    PushCollectiveChanges();
    QCOMPARE(boxTexts(), QByteArrayList{testsupport::AdminFailureBox});
    QCOMPARE(Rows::read().members, two.members);
    // The whole synchronisation the same: no pull after it, and no text of its own.
    MessageScript::clear();
    MessageScript::queue(MessageButton::OK);
    // True means only that the synchronisation was started, not that it succeeded; it is false
    // when other collective work is under way. How it ended is in LastCollectiveSync().
    QVERIFY(ProcessCollective());
    QCOMPARE(boxTexts(), QByteArrayList{testsupport::AdminFailureBox});
    QCOMPARE(LastCollectiveSync(), CollectiveSyncEnd::ServerLost);
    QCOMPARE(collectiveSyncEndText(LastCollectiveSync()), QByteArray());
    QCOMPARE(Rows::read().members, two.members);
}

void TestCollectiveSyncRun::firstSynchronisationFillsTables()
{
    QVERIFY(!QFile::exists(QDir(ExeFolder()).filePath(CollectorTableName)));
    const int mark = fx.mark();
    QVERIFY(ProcessCollective());
    QCOMPARE(Rows::read(), demoRows());
    // With no local rows there is nothing to push, so the two pulls are the only requests:
    // collectors and members together, then labour members.
    QCOMPARE(sent(mark), (QList<QByteArray>{"001", "010"}));
    QVERIFY(MessageScript::shown().isEmpty());
    QVERIFY(fx.activity().contains("processing Kolektif"));
    QCOMPARE(CollectorsOfProduct("999981"), QList<QByteArray>{"LKTCBR001601-KOLEKTOR BPJS TK CIBIRU"});
}

void TestCollectiveSyncRun::listTexts_data()
{
    QTest::addColumn<QByteArray>("subCode");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Rows>("after");
    QTest::addColumn<QByteArrayList>("shown");
    QTest::addColumn<QByteArray>("logged");

    const Rows demo = demoRows();
    const Rows old = oldRows();
    // Only the file for "001" is replaced in these rows. The labour list still comes from the demo
    // world, so its table is expected to be the demo's each time.
    auto lists = [&](QList<QByteArray> collectors, QList<QByteArray> members) {
        Rows r = demo;
        r.collectors = collectors;
        r.members = members;
        return r;
    };
    const QByteArray a = "LKTCBR001002|A|100301", b = "LKTCBR001003|B|100301";
    const QByteArray m1 = "LKTCBR001002|9001|C|100301|r", m2 = "LKTCBR001003|9002|D|100301|r";
    const QByteArray storedA = "LKTCBR001002|A|100301|0", storedB = "LKTCBR001003|B|100301|0";
    // Storing a member puts "False" and status 0 in front of the last field and turns that field
    // into capitals: "...|100301|r" becomes "...|100301|False|0|R".
    const QByteArray storedM1 = "LKTCBR001002|9001|C|100301|False|0|R";
    const QByteArray storedM2 = "LKTCBR001003|9002|D|100301|False|0|R";

    QTest::newRow("a # behind every row")
        << QByteArray("001") << a + "#" + b + "#+" + m1 + "#" + m2 + "#\r\n"
        << lists({storedA, storedB}, {storedM1, storedM2}) << QByteArrayList() << QByteArray();
    // The # ends a row rather than separating two. B before the + and D at the end of the text
    // have none behind them, so both are dropped and only A and C are stored.
    QTest::newRow("a # only between rows")
        << QByteArray("001") << a + "#" + b + "+" + m1 + "#" + m2
        << lists({storedA}, {storedM1}) << QByteArrayList() << QByteArray();
    // A collector with two fields and a member with four are left out one by one. The full rows
    // beside them are still stored.
    QTest::newRow("short rows") << QByteArray("001")
                                << "LKTCBR001002|A#" + b + "#+LKTCBR001003|9001|C|100301#" + m2 +
                                       "#"
                                << lists({storedB}, {storedM2}) << QByteArrayList()
                                << QByteArray();
    QTest::newRow("extra line ends")
        << QByteArray("001") << "\r\n" + a + "#\r\n\r\n+\r\n" + m1 + "#\r\n\r\n"
        << lists({storedA}, {storedM1}) << QByteArrayList() << QByteArray();
    // Both collector rows are whole, yet neither is stored: without the + the member part may be
    // missing, so both old tables stay and the operator is told.
    QTest::newRow("no +: taken as cut")
        << QByteArray("001") << a + "#" + b + "#"
        << lists(old.collectors, old.members) << QByteArrayList{CutList} << QByteArray();
    // An empty file also leaves the old tables, but without a box, unlike a text that lacks its +.
    QTest::newRow("empty file") << QByteArray("001") << QByteArray()
                                << lists(old.collectors, old.members) << QByteArrayList()
                                << QByteArray();
    Rows labour = demo;
    labour.labour = {
        "LKTCBR001601|3201010101950012|Y|False|2|100|32|3201|08:00|16:00|J|0"};
    // The period "x" costs only its own row, and the log names that row's NIK. The second row
    // shows that "false" in small letters is accepted and stored as "False".
    QTest::newRow("labour period not a number")
        << QByteArray("010")
        << QByteArray("LKTCBR001601|3201010101950011|X|TRUE|x|100|32|3201|08:00|16:00|J#"
                      "LKTCBR001601|3201010101950012|Y|false|2|100|32|3201|08:00|16:00|J#\r\n")
        << labour << QByteArrayList() << QByteArray("3201010101950011");
    Rows labourOld = demo;
    labourOld.labour = old.labour;
    QTest::newRow("labour empty file") << QByteArray("010") << QByteArray() << labourOld
                                       << QByteArrayList() << QByteArray();
}

void TestCollectiveSyncRun::listTexts()
{
    QFETCH(QByteArray, subCode);
    QFETCH(QByteArray, text);
    QFETCH(Rows, after);
    QFETCH(QByteArrayList, shown);
    QFETCH(QByteArray, logged);
    serveLists({{QString(subCode),
                 QJsonObject{{"file", "LIST" + QString(subCode) + ".txt"},
                             {"text", QString::fromLatin1(text)}}}});
    QVERIFY(oldRows().write());
    for (int i = 0; i < shown.size(); ++i)
        MessageScript::queue(MessageButton::OK);
    QVERIFY(ProcessCollective());
    QCOMPARE(Rows::read(), after);
    QCOMPARE(boxTexts(), shown);
    // The fetched column hides the function of the same name, hence the :: in the call.
    if (!logged.isEmpty())
        QVERIFY(::logged(logged));
}

void TestCollectiveSyncRun::nothingUnconfirmedLost_data()
{
    QTest::addColumn<QJsonObject>("failure");
    QTest::addColumn<QByteArray>("key");        // what field 48 of the failing push holds
    QTest::addColumn<QByteArray>("row");        // the pending row that must be left alone
    QTest::addColumn<bool>("member");           // a refusal shows "... GAGAL."
    QTest::addColumn<int>("exchangeBoxes");     // a failed exchange: its one box, and the
                                                // synchronisation stops there

    const QJsonObject refused{{"set_fields", QJsonObject{{"39", "05"}}}};
    // A refusal is a complete answer, so the synchronisation goes on to the pulls. No answer or a
    // cut one fails the exchange and ends it there.
    const QJsonObject noAnswer{{"no_answer", true}};
    const QJsonObject cut{{"cut_bytes", 10}};
    const Rows p = pendingRows();
    QTest::newRow("collector add refused") << refused << QByteArray("LKTCBR001007")
                                           << p.collectors[0] << false << 0;
    QTest::newRow("collector delete cut") << cut << QByteArray("003XXXXXXLKTCBR001201")
                                          << p.collectors[1] << false << 1;
    QTest::newRow("member add unanswered") << noAnswer << QByteArray("512345678903")
                                           << p.members[0] << true << 1;
    QTest::newRow("member delete refused") << refused << QByteArray("512345678902")
                                           << p.members[1] << true << 0;
    QTest::newRow("labour add cut") << cut << QByteArray("3201010101950009") << p.labour[0]
                                    << true << 1;
    QTest::newRow("labour delete unanswered") << noAnswer << QByteArray("3201010101900002")
                                              << p.labour[1] << true << 1;
}

void TestCollectiveSyncRun::nothingUnconfirmedLost()
{
    QFETCH(QJsonObject, failure);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, row);
    QFETCH(bool, member);
    QFETCH(int, exchangeBoxes);
    QVERIFY(pendingRows().write());
    QJsonObject f = failure;
    f.insert("code", "510");
    f.insert("customer", QString(key));
    QVERIFY(fx.sim->addFault(f));
    // A failed exchange shows one box whatever the row is. Without one, a refused member or labour
    // change shows its own box and a refused collector change shows none: "collector add refused"
    // gives 0, "member delete refused" gives 1.
    const int boxes = exchangeBoxes > 0 ? exchangeBoxes : (member ? 1 : 0);
    for (int i = 0; i < boxes; ++i)
        MessageScript::queue(MessageButton::OK);

    QVERIFY(ProcessCollective());
    const Rows after = Rows::read();
    const QList<QByteArray> all = after.collectors + after.members + after.labour;
    // The simulator carries out a change even when its answer says refused. After a refused
    // addition the pull therefore brings a host row with the same key, and the local one has to
    // stay with its status 1.
    QVERIFY2(all.contains(row), toString(after));
    // Exactly once by its key (the collector id; collector and customer id; collector and
    // NIK): the host's row of the same key is left out.
    const QList<QByteArray> &table = after.collectors.contains(row) ? after.collectors
                                     : after.members.contains(row)  ? after.members
                                                                    : after.labour;
    const int keyFields = &table == &after.collectors ? 1 : 2;
    const auto keyOf = [&](const QByteArray &r) { return r.split('|').mid(0, keyFields); };
    QCOMPARE(std::count_if(table.begin(), table.end(),
                           [&](const QByteArray &r) { return keyOf(r) == keyOf(row); }),
             1);
    QCOMPARE(MessageScript::shown().size(), boxes);
    if (exchangeBoxes > 0) {
        QCOMPARE(boxTexts(), QByteArrayList{testsupport::AdminFailureBox});
        QCOMPARE(LastCollectiveSync(), CollectiveSyncEnd::ServerLost);
        return;
    }
    // Every other change reached the host and came back in step.
    for (const QByteArray &r : all) {
        if (r != row)
            QVERIFY2(r.endsWith("|0") || r.split('|').value(5) == "0", r.constData());
    }
}

void TestCollectiveSyncRun::refusedLabourPullLeavesItsTable()
{
    QVERIFY(oldRows().write());
    const QString labourTable = QDir(ExeFolder()).filePath(LabourMemberTableName);
    // Comparing bytes is stricter than comparing rows: it shows that the file itself was left as
    // it was, down to anything Rows does not read.
    const QByteArray before = fileBytes(labourTable);
    QVERIFY(fx.sim->addFault({{"code", "510"},
                              {"product", "010"},
                              {"set_fields", QJsonObject{{"39", "05"}, {"62", "DITOLAK"}}}}));
    MessageScript::queue(MessageButton::OK);
    QVERIFY(ProcessCollective());
    QCOMPARE(boxTexts(), QByteArrayList{"DITOLAK"});
    QCOMPARE(fileBytes(labourTable), before);
    // The labour pull comes second, so the collectors and members are already the host's when it
    // is refused, and they stay so.
    Rows expected = demoRows();
    expected.labour = oldRows().labour;
    QCOMPARE(Rows::read(), expected);
}

void TestCollectiveSyncRun::pullClosedWithoutAnswer_data()
{
    QTest::addColumn<QByteArray>("subCode");
    QTest::addColumn<bool>("taken"); // the synchronisation still ends as done
    QTest::newRow("collectors and members") << QByteArray("001") << false;
    QTest::newRow("labour members") << QByteArray("010") << true;
}

// A pull whose server hangs up says so, once, and the tables it would have replaced stay; after
// the first pull nothing more is asked of that server.
void TestCollectiveSyncRun::pullClosedWithoutAnswer()
{
    QFETCH(QByteArray, subCode);
    QFETCH(bool, taken);
    QVERIFY(oldRows().write());
    QVERIFY(fx.sim->addFault(
        {{"code", "510"}, {"product", QString(subCode)}, {"no_answer", true}, {"count", 1}}));
    MessageScript::queue(MessageButton::OK);
    QVERIFY(ProcessCollective());
    QCOMPARE(boxTexts(), QByteArrayList{testsupport::ReportingFailureBox});
    QVERIFY(fx.activity().contains(
        "[Conn S/W] " + QByteArray(hostchannel::ClosedWithoutAnswer) + " (closed without an answer)"));
    // Losing the first pull leaves all three tables old, as the labour list is then not asked for.
    // Losing the second leaves only the labour table old.
    Rows expected = demoRows();
    if (subCode == "001")
        expected = oldRows();
    else
        expected.labour = oldRows().labour;
    QCOMPARE(Rows::read(), expected);
    QCOMPARE(LastCollectiveSync() == CollectiveSyncEnd::Synchronised, taken);
    if (!taken)
        QCOMPARE(LastCollectiveSync(), CollectiveSyncEnd::ServerLost);
}

void TestCollectiveSyncRun::listNotFetched_data()
{
    QTest::addColumn<QJsonValue>("file");
    QTest::addColumn<int>("cutBytes"); // an FTP transfer broken off after so many bytes

    QTest::newRow("name with a path") << QJsonValue("../DATA_001.dat") << 0;
    QTest::newRow("absolute name") << QJsonValue("/tmp/DATA_001.dat") << 0;
    // The text ends in a + but only 100 of its 4001 bytes arrive. The expected box is still the
    // one for a failed fetch, not the one for an incomplete list.
    QTest::newRow("cut transfer") << QJsonValue(QJsonObject{{"file", "K.txt"},
                                                            {"text", QString(4000, 'A') + "+"}})
                                  << 100;
}

void TestCollectiveSyncRun::listNotFetched()
{
    QFETCH(QJsonValue, file);
    QFETCH(int, cutBytes);
    serveLists({{"001", file}});
    if (cutBytes) {
        const QJsonObject reply = fx.sim->control(
            {{"cmd", "ftp_fault"}, {"name", "K.txt"}, {"cut_bytes", cutBytes}});
        QVERIFY(reply.value("ok").toBool());
    }
    QVERIFY(oldRows().write());
    const QString tables = ExeFolder();
    // Taken after the old rows are written, so that any further file the failed fetch leaves
    // beside the tables shows up as a difference.
    const QStringList filesBefore = QDir(tables).entryList(QDir::Files);
    MessageScript::queue(MessageButton::OK);
    QVERIFY(ProcessCollective());
    QCOMPARE(boxTexts(), QByteArrayList{ListNotFetched});
    Rows expected = oldRows();
    // A list file that cannot be fetched does not end the synchronisation: the labour pull still
    // runs and replaces its table.
    expected.labour = demoRows().labour;
    QCOMPARE(Rows::read(), expected);
    QCOMPARE(QDir(tables).entryList(QDir::Files), filesBefore);
    QVERIFY(!QFile::exists(TempFolder() + "DATA_001.dat"));
}

void TestCollectiveSyncRun::secondSynchronisationRefused()
{
    QVERIFY(pendingRows().write());
    // The first push request waits on the host while a timer asks for a second run.
    QVERIFY(fx.sim->addFault(
        {{"code", "510"}, {"product", "002"}, {"delay_ms", 800}, {"count", 1}}));
    // Stays -1 if the timer never fires during the run, so the check for 0 proves both that a
    // second run was asked for and that it was refused.
    int second = -1;
    // Fires from the event loop that runs while the first request waits: 200 ms falls inside the
    // 800 ms delay of the answer.
    QTimer::singleShot(200, [&] { second = ProcessCollective() ? 1 : 0; });
    const int mark = fx.mark();
    QVERIFY(ProcessCollective());
    QCOMPARE(second, 0);
    QCOMPARE(sent(mark).count(PushedInOrder[0]), 1);
    QCOMPARE(sent(mark).count("001"), 1);
    QVERIFY(logged("ProcessCollective: not started"));
    QVERIFY(!CollectiveWorkUnderWay());
}

void TestCollectiveSyncRun::refusedWhileOtherCollectiveWork()
{
    // Stands for other collective work until the end of the test. It needs a name, since an
    // unnamed temporary would be gone before ProcessCollective() is called.
    const CollectiveWorkScope payAll;
    const int mark = fx.mark();
    QVERIFY(!ProcessCollective());
    QVERIFY(sent(mark).isEmpty());
    QVERIFY(logged("ProcessCollective: not started"));
    QVERIFY(!fx.activity().contains("processing Kolektif"));
}

void TestCollectiveSyncRun::busyWindowAlwaysDown()
{
    // "YA" stands where the lists otherwise have TRUE or FALSE, so this row is left out and its
    // NIK logged. The window has to come down after such a list too.
    serveLists({{"010", QJsonObject{{"file", "TK.txt"},
                                    {"text", "LKTCBR001601|3201010101950011|X|YA|1|1|32|3201|"
                                             "08:00|16:00|J#"}}}});
    bool shownDuring = false;
    // With nothing to push, the first request is the pull for "001", held back for 300 ms. A look
    // after 50 ms falls within that wait.
    QTimer::singleShot(50, [&] { shownDuring = F_ProsesThread->isVisible(); });
    QVERIFY(fx.sim->addFault({{"code", "510"}, {"product", "001"}, {"delay_ms", 300}}));
    QVERIFY(ProcessCollective());
    QVERIFY(shownDuring);
    QVERIFY(!F_ProsesThread->isVisible());
    QVERIFY(Rows::read().labour.isEmpty());
    QVERIFY(logged("3201010101950011"));
}

QTEST_MAIN(TestCollectiveSyncRun)
#include "tst_collectiveSyncRun.moc"
