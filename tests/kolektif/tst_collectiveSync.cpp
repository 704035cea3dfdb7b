// The single "510" requests of the collective synchronisation against loket-sim on the
// nine-character point: field 48 byte for byte and what the host's store holds afterwards, the
// three tries and the failure texts, the blank-id delete that is never sent, and the next
// collector id from the host's highest sequence.

#include "cashierFixture.h"
#include "testSupport.h"

#include "common/uConnectionState.h"
#include "common/uLoginState.h"
#include "host/u_DM.h"
#include "kolektif/collectiveSync.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTest>

#include <functional>

using namespace testsupport;

namespace
{

const QByteArray Point = SecondPointId;
// A collector id is the nine-character point followed by a three-digit sequence. These two have
// 001 and 601, from which nextCollectorId() expects 002 and 602 for their categories.
const QByteArray ElectricityCollector = "LKTCBR001001";
const QByteArray LabourCollector = "LKTCBR001601";

QList<QByteArray> labourRow(const QByteArray &nik)
{
    // The eleven fields in the order in which the "006" request sends them. Only the id varies, so
    // the expected bytes can be written out in full.
    return {LabourCollector, nik,    "ANDI", "True",  "2",       "4000000",
            "32",            "3201", "08:00", "17:00", "PETANI"};
}


QByteArrayList boxTexts()
{
    // Kept in the order of showing, so a comparison checks number, order and wording at once.
    QByteArrayList texts;
    for (const ShownMessage &m : MessageScript::shown())
        texts << m.text;
    return texts;
}

} // namespace

// Most tests call one Sync routine and look at it from three sides: the result it returns, the
// field 48 the simulator received, and the simulator's store afterwards. The message boxes are
// compared as well, since an unexpected box is as much a failure as a missing one.
class TestCollectiveSync : public QObject
{
    Q_OBJECT

private:
    CashierFixture fx;

    QList<QByteArray> sent(int mark)
    {
        // Holds each try separately, so the size of the list is the number of requests really
        // sent.
        QList<QByteArray> out;
        for (const QJsonObject &r : fx.management("510", mark))
            out << SimFixture::field(r, 48);
        return out;
    }
    QJsonObject store()
    {
        // Asked over the simulator's control channel and not through the program under test, so a
        // mistake in the program's own messages cannot hide itself here. Each call fetches the
        // store anew.
        return fx.sim->control({{"cmd", "collective_store"}, {"point", QString(Point)}})
            .value("store")
            .toObject();
    }
    void fault(const QJsonObject &f)
    {
        // Limits the fault to the synchronisation's own message code; the test rows give only what
        // differs.
        QJsonObject withCode = f;
        withCode.insert("code", "510");
        QVERIFY2(fx.sim->addFault(withCode), qPrintable(fx.sim->errorString()));
    }

private slots:
    void initTestCase() { QVERIFY2(fx.setUp(this), qPrintable(fx.errorString())); }
    void init()
    {
        QVERIFY2(fx.start({.point = Point, .timeoutSeconds = 2}), qPrintable(fx.errorString()));
        // The collector ids and the expected field 48 are built on this point, so a start at
        // another one is caught here first.
        QCOMPARE(PaymentPointId, Point);
    }
    void cleanup() { fx.finish(); }

    void requestChangesHostStore_data();
    void requestChangesHostStore();
    void addsAndDeletesTheHostHasAreDone();
    void triesThreeTimes_data();
    void triesThreeTimes();
    void unreachableServer();
    void blankIdDeleteNotSent();
    void nextCollectorId_data();
    void nextCollectorId();
    void hostRefusesWhatDoesNotFit_data();
    void hostRefusesWhatDoesNotFit();
};

using Routine = std::function<bool()>;
using StoreCheck = std::function<bool(const QJsonObject &)>;
// Lets the functions be test columns. Both macros need the aliases above, as a type containing a
// comma or parentheses is awkward in a macro argument, and they stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Routine)
Q_DECLARE_METATYPE(StoreCheck)

namespace
{

// A list that is absent gives false, just like a row that is absent. The checks of "005" and "007"
// therefore also ask for a neighbouring row that has to survive the delete.
bool hasRow(const QJsonObject &store, const char *list, const QByteArray &key,
            const QByteArray &value)
{
    for (const QJsonValue &v : store.value(QLatin1String(list)).toArray()) {
        if (v.toObject().value(QLatin1String(key)).toString().toLatin1() == value)
            return true;
    }
    return false;
}

} // namespace

void TestCollectiveSync::requestChangesHostStore_data()
{
    // Each row holds a call, the exact bytes it must send and a question to the host's store
    // afterwards.
    QTest::addColumn<Routine>("routine");
    QTest::addColumn<QByteArray>("data48");
    QTest::addColumn<StoreCheck>("check");

    // The id is given in small letters and must go out in capitals. The name is padded to 25,
    // which makes 3 + 6 + 12 + 25 = 46 bytes. The id ending in 007 also raises the category's
    // highest sequence to 7.
    QTest::newRow("002 add collector")
        << Routine([] { return SyncAddCollector("lktcbr001007", "KOLEKTOR BARU", "100301"); })
        << QByteArray("002100301LKTCBR001007KOLEKTOR BARU            ")
        << StoreCheck([](const QJsonObject &s) {
               return hasRow(s, "collectors", "id", "LKTCBR001007") &&
                      s["sequences"].toObject()["100301"].toInt() == 7;
           });
    // "A NAME LONGER THAN TWENTY" is exactly 25 characters, so " FIVE" is dropped and the host
    // stores the shortened name.
    QTest::newRow("002 name cut to 25")
        << Routine([] {
               return SyncAddCollector("LKTCBR001008", "A NAME LONGER THAN TWENTY FIVE", "900001");
           })
        << QByteArray("002900001LKTCBR001008A NAME LONGER THAN TWENTY")
        << StoreCheck([](const QJsonObject &s) {
               return hasRow(s, "collectors", "name", "A NAME LONGER THAN TWENTY");
           });
    // A delete needs no name: 3 + 6 + 12 = 21 bytes.
    QTest::newRow("003 delete collector")
        << Routine([] { return SyncDeleteCollector("LKTCBR001201", "XXXXXX"); })
        << QByteArray("003XXXXXXLKTCBR001201") << StoreCheck([](const QJsonObject &s) {
               return !hasRow(s, "collectors", "id", "LKTCBR001201");
           });
    // The fields are padded with blanks to fixed widths, the customer id to 20. The store is asked
    // for the values without padding, so the host has to strip it.
    QTest::newRow("004 add member")
        << Routine([] {
               return SyncAddMember(ElectricityCollector, "512345678903", "JOKO", "100301",
                                    "reserved_1");
           })
        << QByteArray("004100301LKTCBR001001512345678903        JOKO                          "
                      "reserved_1                      ")
        << StoreCheck([](const QJsonObject &s) {
               return hasRow(s, "members", "customer_id", "512345678903") &&
                      hasRow(s, "members", "reserved", "reserved_1");
           });
    // The customer id is padded to 20 here as well. The collector's other member must stay.
    QTest::newRow("005 delete member")
        << Routine([] { return SyncDeleteMember(ElectricityCollector, "512345678902", "100301"); })
        << QByteArray("005100301LKTCBR001001512345678902        ")
        << StoreCheck([](const QJsonObject &s) {
               return !hasRow(s, "members", "customer_id", "512345678902") &&
                      hasRow(s, "members", "customer_id", "512345678901");
           });
    // Unlike the others this request has no fixed widths and no category: each of the eleven
    // fields is followed by a bar, the last one too. The store keeps the ninth field, "08:00",
    // under jam_akhir.
    QTest::newRow("006 add labour member")
        << Routine([] { return SyncAddLabourMember(labourRow("3201010101950009")); })
        << QByteArray("006LKTCBR001601|3201010101950009|ANDI|True|2|4000000|32|3201|08:00|17:00|"
                      "PETANI|")
        << StoreCheck([](const QJsonObject &s) {
               return hasRow(s, "labour_members", "nik", "3201010101950009") &&
                      hasRow(s, "labour_members", "jam_akhir", "08:00");
           });
    // The same routine as for "005": the category 999981 makes it a "007" request. The 16-digit id
    // is padded to 20.
    QTest::newRow("007 delete labour member")
        << Routine([] { return SyncDeleteMember(LabourCollector, "3201010101900002", "999981"); })
        << QByteArray("007999981LKTCBR0016013201010101900002    ")
        << StoreCheck([](const QJsonObject &s) {
               return !hasRow(s, "labour_members", "nik", "3201010101900002") &&
                      hasRow(s, "labour_members", "nik", "3201010101850003");
           });
}

void TestCollectiveSync::requestChangesHostStore()
{
    QFETCH(Routine, routine);
    QFETCH(QByteArray, data48);
    QFETCH(StoreCheck, check);
    const int mark = fx.mark();
    QVERIFY(routine());
    // Comparing the whole list also proves that a request that succeeds is sent once only.
    QCOMPARE(sent(mark), QList<QByteArray>{data48});
    QVERIFY2(check(store()), QJsonDocument(store()).toJson().constData());
    // A successful synchronisation shows no box.
    QVERIFY(MessageScript::shown().isEmpty());
}

// The host takes an add it already has, or a delete of what it lacks, as done: the push can
// send a row again after a lost answer.
void TestCollectiveSync::addsAndDeletesTheHostHasAreDone()
{
    // Counted before the calls, so the test does not depend on how many members the simulator
    // starts with.
    const int members = store()["members"].toArray().size();
    QVERIFY(SyncAddMember(ElectricityCollector, "512345678901", "BUDI SANTOSO", "100301",
                          "reserved_1"));
    // No member has this id; the routine must still report success, or a delete repeated after a
    // lost answer could never be finished.
    QVERIFY(SyncDeleteMember(ElectricityCollector, "999999999999", "100301"));
    QVERIFY(SyncAddCollector(ElectricityCollector, "KOLEKTOR LISTRIK CIBIRU", "100301"));
    QCOMPARE(store()["members"].toArray().size(), members);
    QCOMPARE(store()["collectors"].toArray().size(), 4);
}

void TestCollectiveSync::triesThreeTimes_data()
{
    QTest::addColumn<QJsonObject>("failure");
    QTest::addColumn<int>("failing");
    QTest::addColumn<bool>("member");
    QTest::addColumn<int>("tries");         // requests sent
    QTest::addColumn<bool>("done");
    QTest::addColumn<int>("exchangeBoxes"); // shown by the exchange

    // An answer with a refusing code is tried again; a missing or damaged answer ends the tries at
    // once.
    const QJsonObject refused{{"set_fields", QJsonObject{{"39", "05"}}}};
    const QJsonObject noAnswer{{"no_answer", true}};
    const QJsonObject cut{{"cut_bytes", 10}};
    // Two refusals use up the fault, so the third try gets the normal answer: three requests and
    // success.
    QTest::newRow("member refused twice") << refused << 2 << true << 3 << true << 0;
    QTest::newRow("member refused three times") << refused << 3 << true << 3 << false << 0;
    // A connection closed without an answer fails like a cut one: the exchange's one box, and
    // no more tries of a server that is not there.
    QTest::newRow("member unanswered") << noAnswer << 3 << true << 1 << false << 1;
    // A count of 1 is enough because no second try may follow.
    QTest::newRow("member answer cut") << cut << 1 << true << 1 << false << 1;
    // A refused collector is reported by the result alone, without the box a refused member gets.
    QTest::newRow("collector refused three times") << refused << 3 << false << 3 << false << 0;
    QTest::newRow("collector unanswered") << noAnswer << 3 << false << 1 << false << 1;
}

void TestCollectiveSync::triesThreeTimes()
{
    QFETCH(QJsonObject, failure);
    QFETCH(int, failing);
    QFETCH(bool, member);
    QFETCH(int, tries);
    QFETCH(bool, done);
    QFETCH(int, exchangeBoxes);
    QJsonObject f = failure;
    // The simulator matches the fault on this key for both kinds of request, with the member's id
    // or with the collector's own.
    f.insert("customer", member ? "512345678904" : "LKTCBR001009");
    f.insert("count", failing);
    fault(f);
    // The member's own failure box only for a refusal: an exchange's failure has its box.
    const bool refusedBox = !done && member && exchangeBoxes == 0;
    // A member refused three times gives 0 + 1 boxes, an unanswered one 1 + 0, and a refused
    // collector none.
    const int boxes = exchangeBoxes + (refusedBox ? 1 : 0);
    // Exactly as many answers as boxes expected, since each box needs one to close.
    for (int i = 0; i < boxes; ++i)
        MessageScript::queue(MessageButton::OK);

    const int mark = fx.mark();
    const bool synced = member ? SyncAddMember(ElectricityCollector, "512345678904", "TONO",
                                               "100301", "reserved_1")
                               : SyncAddCollector("LKTCBR001009", "KOLEKTOR C", "100301");
    QCOMPARE(synced, done);
    QCOMPARE(sent(mark).size(), tries);
    QCOMPARE(MessageScript::shown().size(), boxes);
    if (refusedBox) {
        QCOMPARE(MessageScript::last().text,
                 QByteArray("SINKRONISASI ANGGOTA KOLEKTIF 512345678904 GAGAL."));
        QCOMPARE(MessageScript::last().code, QByteArray("U03:I-TR"));
    } else if (exchangeBoxes > 0) {
        QCOMPARE(MessageScript::last().text, QByteArray(testsupport::AdminFailureBox));
    }
}

void TestCollectiveSync::unreachableServer()
{
    // Nothing listens on this port, so the connection itself fails, unlike the faults above where
    // the simulator takes the request.
    AdminEndpoint = "127.0.0.1:" + QByteArray::number(testsupport::closedPort()) + ":2";
    for (int i = 0; i < 2; ++i)
        MessageScript::queue(MessageButton::OK);
    // The two calls cover the two kinds of member, with fixed fields and with bars; both have to
    // give up after the first failed connection.
    QVERIFY(!SyncAddMember(ElectricityCollector, "512345678905", "A", "100301", "reserved_1"));
    QVERIFY(!SyncAddLabourMember(labourRow("3201010101950010")));
    // One box per member, the exchange's; nothing on top of it.
    QCOMPARE(boxTexts(), QByteArrayList(2, testsupport::AdminFailureBox));
}

void TestCollectiveSync::blankIdDeleteNotSent()
{
    const int mark = fx.mark();
    // Three blanks count as empty, just like "" below. The two calls cover both delete requests,
    // "005" and "007"; each returns false without a request and without a box.
    QVERIFY(!SyncDeleteMember(ElectricityCollector, "   ", "100301"));
    QVERIFY(!SyncDeleteMember(LabourCollector, "", "999981"));
    QVERIFY(sent(mark).isEmpty());
    QVERIFY(MessageScript::shown().isEmpty());
}

void TestCollectiveSync::nextCollectorId_data()
{
    // In each row exactly one of the last two columns is filled: either an id is returned or a box
    // is shown.
    QTest::addColumn<QJsonObject>("answer"); // set_fields of the "008" answer; empty: as it is
    QTest::addColumn<QByteArray>("product");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QByteArray>("shown"); // the box's text; empty: none

    const QByteArray none;
    // The highest sequence in the store is 1 for this category, so the next is 002; in the labour
    // category below, 601 leads to 602.
    QTest::newRow("store's highest") << QJsonObject() << QByteArray("100301")
                                     << QByteArray("LKTCBR001002") << none;
    QTest::newRow("labour category") << QJsonObject() << QByteArray("999981")
                                     << QByteArray("LKTCBR001602") << none;
    QTest::newRow("7") << QJsonObject{{"120", "7"}} << QByteArray("100301")
                       << QByteArray("LKTCBR001008") << none;
    // An empty field 120 counts as sequence 0 and gives the first id, 001. The text "x" below is
    // treated the same way.
    QTest::newRow("empty") << QJsonObject{{"120", ""}} << QByteArray("100301")
                           << QByteArray("LKTCBR001001") << none;
    QTest::newRow("not a number") << QJsonObject{{"120", "x"}} << QByteArray("100301")
                                  << QByteArray("LKTCBR001001") << none;
    // 998 gives 999, the last sequence that fits the three digits of an id.
    QTest::newRow("998") << QJsonObject{{"120", "998"}} << QByteArray("100301")
                         << QByteArray("LKTCBR001999") << none;
    // The next number would be 1000, which has no room in the id, so no id is returned and the box
    // names the number received.
    QTest::newRow("999") << QJsonObject{{"120", "999"}} << QByteArray("100301") << none
                         << QByteArray("NOMOR URUT KOLEKTOR TIDAK TERSEDIA (999).");
    QTest::newRow("-5") << QJsonObject{{"120", "-5"}} << QByteArray("100301") << none
                        << QByteArray("NOMOR URUT KOLEKTOR TIDAK TERSEDIA (-5).");
    // For a refusal the box shows the host's own text from field 120, which otherwise carries the
    // number.
    QTest::newRow("refused") << QJsonObject{{"39", "05"}, {"120", "KATEGORI DITUTUP"}}
                             << QByteArray("900001") << none << QByteArray("KATEGORI DITUTUP");
    QTest::newRow("wrong field 45")
        << QJsonObject{{"45", "0000000000000000"}} << QByteArray("100301") << none
        << QByteArray("  GAGAL MEMPROSES RESPONSE  ");
    // Field 42 is checked before the result code: although this answer is a refusal too, the box
    // speaks of an answer that could not be processed.
    QTest::newRow("wrong field 42, refused")
        << QJsonObject{{"42", "LKT00001"}, {"39", "05"}} << QByteArray("100301") << none
        << QByteArray("  GAGAL MEMPROSES RESPONSE  ");
}

void TestCollectiveSync::nextCollectorId()
{
    QFETCH(QJsonObject, answer);
    QFETCH(QByteArray, product);
    QFETCH(QByteArray, expected);
    QFETCH(QByteArray, shown);
    // Without changed fields no fault is set and the simulator answers from its store.
    if (!answer.isEmpty())
        fault({{"product", "008"}, {"set_fields", answer}});
    if (!shown.isEmpty())
        MessageScript::queue(MessageButton::OK);
    const int mark = fx.mark();
    // A failure is seen as an empty id, so a caller has to test for that before using it.
    QCOMPARE(NextCollectorId(product), expected);
    // The request carries the sequence "000" after the point, whatever the host then answers: 3 +
    // 6 + 9 + 3 = 21 bytes.
    QCOMPARE(sent(mark), QList<QByteArray>{"008" + product + Point + "000"});
    QCOMPARE(boxTexts(), shown.isEmpty() ? QByteArrayList() : QByteArrayList{shown});
}

void TestCollectiveSync::hostRefusesWhatDoesNotFit_data()
{
    QTest::addColumn<QByteArray>("data48");
    QTest::addColumn<QByteArray>("code");

    // The name is not padded here: 29 bytes instead of the 46 a "002" request has.
    QTest::newRow("002 short") << QByteArray("002100301LKTCBR001007KOLEKTOR") << QByteArray("30");
    QTest::newRow("002 unknown category")
        << QByteArray("002123456LKTCBR001007KOLEKTOR BARU            ") << QByteArray("30");
    // Correct data with one byte too many, so it is the length alone that the host refuses.
    QTest::newRow("004 long") << CollectiveAddMemberData(ElectricityCollector, "1", "A", "100301",
                                                         "r") +
                                     "Z"
                              << QByteArray("30");
    // One field fewer than the eleven of a labour row.
    QTest::newRow("006 ten fields") << QByteArray("006A|B|C|D|E|F|G|H|I|J|") << QByteArray("30");
    // The "007" delete belongs to the labour category 999981, so 100301 is refused even though the
    // length is right.
    QTest::newRow("007 other category")
        << QByteArray("007100301LKTCBR0016013201010101900002    ") << QByteArray("30");
    // The data names another point than the one that sends it.
    QTest::newRow("008 other point") << QByteArray("008100301LKT00001000") << QByteArray("30");
    QTest::newRow("001 with data") << QByteArray("0011") << QByteArray("30");
    // The contrast to the rows above: this request is accepted, so the host does not simply refuse
    // everything sent this way.
    QTest::newRow("009 notice") << QByteArray("009") << QByteArray("00");
}

void TestCollectiveSync::hostRefusesWhatDoesNotFit()
{
    QFETCH(QByteArray, data48);
    QFETCH(QByteArray, code);
    QByteArray answer;
    // Sent directly, past the Sync routines, because those pad and cut their data and would not
    // let a malformed request out. The verdict is read from field 39 of the answer.
    DM->SendAdminRequest(data48, "510", true, answer);
    QCOMPARE(answerField(answer, 39), code);
}

QTEST_MAIN(TestCollectiveSync)
#include "tst_collectiveSync.moc"
