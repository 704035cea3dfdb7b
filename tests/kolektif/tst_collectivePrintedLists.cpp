// The printed collective lists of the four list screens against loket-sim at LKTCBR001: each
// member's exchanges and its row, the list as the viewer gets and prints it, deregistration at
// the host, the date of each print, the labour steps and what holds while the list is built.

#include "listScreenFixture.h"

#include "kolektif/collectiveListForm.h"
#include "kolektif/collectiveSync.h"
#include "kolektif/u_kolektifBPJSKes.h"
#include "kolektif/u_kolektifBPJSTK.h"
#include "kolektif/u_kolektifPDAM.h"
#include "kolektif/u_kolektifPLN.h"

#include "common/collectiveWork.h"
#include "common/uLoginState.h"
#include "common/u_Laporan.h"
#include "products/collectiveListPrint.h"
#include "transaction/routing.h"
#include "vkunit/vkStrings.h"
#include "vkunit/vkUtility.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <functional>

using namespace lists;
using namespace collectivelist;

// A member of a test's collector.
struct Member {
    // Only the id is needed in the electricity, health and labour rows; they leave the other two
    // fields empty.
    QByteArray id;
    QByteArray product; // stored product (multibiller), else the category's
    QByteArray checked; // the product kept beside a multibiller member (none: empty)
};
// QTestData keeps its columns as QVariants, so Member has to be known to Qt's meta-type system
// before QList<Member> can be a column of lists_data(). The macro specialises a Qt template and
// therefore stands at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Member)

namespace
{

// The order of the enumerators matters: lists() casts the same int to Screen and to ListKind, so
// both enums must number the four lists alike.
enum class Screen { Electricity, Multibiller, Health, Labour };

// What the viewer showed, read while it was up.
struct Viewed {
    // Stays false when no viewer came up, so a test can tell a missing viewer from an empty list.
    bool shown = false;
    QByteArrayList lines;
};

// Reads the viewer once it is up, prints it on the dot-matrix path when asked, then closes it.
std::unique_ptr<QTimer> readViewer(Viewed *Out, bool Print)
{
    // The viewer is modal and holds up the click that opened it, so it can only be read from an
    // event that fires inside its own loop. The timer is the context object of its own connection:
    // destroying the returned pointer ends the watch, and the caller has to keep it until the
    // print is over.
    auto timer = std::make_unique<QTimer>();
    QTimer *t = timer.get();
    QObject::connect(t, &QTimer::timeout, t, [t, Out, Print] {
        auto *viewer = qobject_cast<TF_Laporan *>(QApplication::activeModalWidget());
        // A tick before the viewer is up, or while another modal window is in front, does nothing;
        // the next one tries again.
        if (!viewer)
            return;
        // Stopped before the clicks below, so that no later tick can read or press the viewer a
        // second time if those clicks process events.
        t->stop();
        Out->shown = true;
        Out->lines = viewer->reportLines();
        if (Print) {
            // The path has to be chosen before the print button is pressed.
            viewer->setPrinterOption(TF_Laporan::DotMatrix);
            viewer->BitBtn3->click();
        }
        // Closing the viewer lets the waiting click in print() return. Without it the test would
        // hang in the viewer's loop.
        viewer->BitBtn2->click();
    });
    t->start(10);
    return timer;
}

// Labour leaves the switch and takes the final return, so there is a value on every path and, with
// no default label, the compiler can still warn about an enumerator that was added but not
// handled.
QByteArray collectorOf(Screen s)
{
    switch (s) {
    case Screen::Electricity:
        return ElectricityCollector;
    case Screen::Multibiller:
        return MultibillerCollector;
    case Screen::Health:
        return HealthCollector;
    case Screen::Labour:
        break;
    }
    return LabourCollector;
}

// A labour member's stored row: the 11 fields of the table.
QList<QByteArray> labourRow(const QByteArray &Nik, const QByteArray &Name, const QByteArray &Jht,
                            const QByteArray &Period, const QByteArray &Income,
                            const QByteArray &Location)
{
    // Only position tells these fields apart, so the order must stay that of the labour table. The
    // parameters are the values the tests vary; the collector, "32", the hours and the occupation
    // are the same for each row.
    return {LabourCollector, Nik, Name, Jht, Period, Income, "32", Location, "08:00", "17:00",
            "PEDAGANG"};
}

// Matches by customer only: no message code and no count are given.
QJsonObject noAnswer(const QByteArray &Customer)
{
    return {{"role", "host"}, {"customer", QString::fromLatin1(Customer)}, {"no_answer", true}};
}

// Replaces fields in the host's answer to this customer's 380000 messages only, so a
// deregistration of the same customer is not touched. With Count the fault covers that many
// answers, after which the simulator's own answer comes through; datesOfEachPrint() and
// inquirySentTwice() rely on that.
QJsonObject answered(const QByteArray &Customer, const QJsonObject &Fields, int Count = 0)
{
    QJsonObject f{{"role", "host"},
                  {"code", "380000"},
                  {"customer", QString::fromLatin1(Customer)},
                  {"set_fields", Fields}};
    // Zero means no limit, so the key is left out instead of being sent as 0.
    if (Count)
        f.insert("count", Count);
    return f;
}

} // namespace

// Each test stores members in the local tables, sets the simulator's faults, opens a screen on its
// collector and presses the print button. It then compares the rows the form kept, the lines the
// viewer showed and the requests the host received. The helpers that use QVERIFY return void
// because the macro leaves the function with a plain return.
class TestCollectivePrintedLists : public QObject
{
    Q_OBJECT

private:
    Fixture fx;
    // Held by the base class, so that the tests drive the four screens through the same buttons,
    // grid and printedRows().
    std::unique_ptr<TCollectiveListForm> form;

    void addCollectors()
    {
        QVERIFY(AddCollector(ElectricityCollector, "KOLEKTOR LISTRIK CIBIRU", "100301", 0));
        QVERIFY(AddCollector(MultibillerCollector, "KOLEKTOR MULTIBILLER CIBIRU", "XXXXXX", 0));
        QVERIFY(AddCollector(HealthCollector, "KOLEKTOR BPJS KES CIBIRU", "900001", 0));
        QVERIFY(AddCollector(LabourCollector, "KOLEKTOR BPJS TK CIBIRU", "999981", 0));
    }

    void addMembers(Screen s, const QList<Member> &Members)
    {
        // The labour screen has no branch of its own here: its members go into another table,
        // through AddLabourMember(), and never pass this way.
        const QByteArray category = s == Screen::Electricity ? "100301"
                                    : s == Screen::Health    ? "900001"
                                                             : "XXXXXX";
        for (const Member &m : Members) {
            // An empty product takes the category's code, so {"512345678901", {}} is stored under
            // 100301, while {"0227310002", "520011"} keeps 520011.
            QVERIFY(AddMember(collectorOf(s), m.id, "ANGGOTA",
                              m.product.isEmpty() ? category : m.product, "reserved_1", false, 0));
            // Nothing is remembered for a member without a checked product. That absence is itself
            // a case: a multibiller member stored under XXXXXX with nothing kept ends up in the
            // list with code 99.
            if (!m.checked.isEmpty())
                QVERIFY(RememberCheckedProduct(collectorOf(s), m.id, m.checked));
        }
    }

    void open(Screen s)
    {
        switch (s) {
        case Screen::Electricity:
            form = std::make_unique<Tf_Kolektif>();
            break;
        case Screen::Multibiller:
            form = std::make_unique<Tf_KolektifPDAM>();
            break;
        case Screen::Health:
            form = std::make_unique<Tf_KolektifBPJSKes>();
            break;
        case Screen::Labour:
            form = std::make_unique<Tf_KolektifBPPJSTK>();
            break;
        }
        // The window is shown and exposed first because the tests press its buttons with simulated
        // mouse clicks. The collector is chosen last, on a screen that is already up.
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY(chooseCollector(form->cbxTambahAnggota, collectorOf(s)));
    }

    Viewed print(bool Print = false)
    {
        // Declared before the timer that writes into it, so the timer is destroyed first and never
        // holds a dangling pointer.
        Viewed viewed;
        const auto watch = readViewer(&viewed, Print);
        // The watch has to be running by now: this click builds the list and shows the viewer, and
        // comes back only after the viewer is closed.
        QTest::mouseClick(form->btnCetakDaftar, Qt::LeftButton);
        return viewed;
    }

    // The rows as compared: code, id, name, period and total.
    QByteArrayList rows() const
    {
        // Only the name is trimmed; the period is compared with its blanks, as in " 01 BULAN  " of
        // the health list. A refused or unanswered member has neither period nor total, hence the
        // "||" at the end of its text.
        QByteArrayList out;
        for (const WorkRow &r : form->printedRows())
            out.append(QByteArrayList{r.rc, r.id, r.name.trimmed(), r.blth, r.total}.join('|'));
        return out;
    }

    static QByteArray line(const Viewed &V, const QByteArray &Start)
    {
        for (const QByteArray &l : V.lines) {
            if (l.startsWith(Start))
                return l;
        }
        return {};
    }

private slots:
    void initTestCase() { QVERIFY(fx.setUpOnce(this)); }
    void init()
    {
        // Two seconds keep the members without an answer from slowing the run, and still leave
        // room for the 600 ms delay in duringThePrint().
        QVERIFY(fx.startAt({.timeoutSeconds = 2}));
        addCollectors();
    }
    void cleanup()
    {
        // An answer still queued means that a message box the test expected never appeared.
        QCOMPARE(MessageScript::pending(), 0);
        // The screen goes before the fixture is shut down, so it does not outlive what it works
        // with.
        form.reset();
        fx.finish();
    }

    // Each screen's list of one accepted member, one refused (deregistered where the code
    // asks it) and one without an answer: the rows, the lines, the print, the deregistration.
    void lists_data()
    {
        // Carried as an int because Screen is not declared as a meta-type and because lists() also
        // turns the number into a ListKind.
        QTest::addColumn<int>("screen");
        QTest::addColumn<QList<Member>>("members");
        QTest::addColumn<QList<QJsonObject>>("faults");
        QTest::addColumn<QByteArrayList>("expected");
        QTest::addColumn<QByteArrayList>("deregistered");
        QTest::addColumn<QByteArrayList>("counts");
        // Only the second member is deregistered: code 14 asks for it, a missing answer (17) does
        // not. The expected data is "005", the six-character category, the collector on 12 and the
        // customer on 20, 41 bytes together.
        QTest::newRow("electricity")
            << int(Screen::Electricity)
            << QList<Member>{{"512345678901", {}}, {"512345678999", {}}, {"512345678902", {}}}
            << QList<QJsonObject>{noAnswer("512345678902")}
            << QByteArrayList{"00|512345678901|BUDI SANTOSO|MAR24-MAR24|155.000",
                              "14|512345678999|NOMOR PELANGGAN TIDAK DITEMUKAN||",
                              "17|512345678902|Transaksi Gagal||"}
            << QByteArrayList{"005100301" + PadRight(ElectricityCollector, 12) +
                              PadRight("512345678999", 20)}
            << QByteArrayList{"TOTAL SUKSES :        1 DARI        3"};
        // Code 65 also leads to a deregistration, and it names the category XXXXXX, not the
        // member's stored product 520011. The host's text "ID|DIBLOKIR" is listed without its bar,
        // as IDDIBLOKIR. The unchecked member with code 99 still counts in the total, which makes
        // 1 of 4.
        QTest::newRow("multibiller")
            << int(Screen::Multibiller)
            // The first came back from the host under the category code, its check's product
            // kept; the last has none kept.
            << QList<Member>{{"220012345", "XXXXXX", "400431"},
                             {"0227310002", "520011"},
                             {"0227310001", "520011"},
                             {"0227319999", "XXXXXX"}}
            << QList<QJsonObject>{answered("0227310002", {{"39", "65"}, {"62", "ID|DIBLOKIR"}}),
                                  noAnswer("0227310001")}
            << QByteArrayList{"00|220012345|YULIA RAHMA|MAR24-MAR24|66.000", "65|0227310002|IDDIBLOKIR||",
                              "17|0227310001|Transaksi Gagal||",
                              "99|0227319999|" + QByteArray(UncheckedMemberText) + "||"}
            << QByteArrayList{"005XXXXXX" + PadRight(MultibillerCollector, 12) +
                              PadRight("0227310002", 20)}
            << QByteArrayList{"TOTAL SUKSES :        1 DARI        4"};
        // The same three outcomes as for electricity, with the deregistration under 900001.
        QTest::newRow("health")
            << int(Screen::Health)
            << QList<Member>{{"8888801234567890", {}}, {"8888809999999999", {}},
                             {"88880001111", {}}}
            << QList<QJsonObject>{noAnswer("88880001111")} << QByteArrayList{"00|8888801234567890|ANI SUSANTI| 01 BULAN  |44.500",
                              "14|8888809999999999|NOMOR PELANGGAN TIDAK DITEMUKAN||",
                              "17|88880001111|Transaksi Gagal||"}
            << QByteArrayList{"005900001" + PadRight(HealthCollector, 12) +
                              PadRight("8888809999999999", 20)}
            << QByteArrayList{"TOTAL SUKSES :        1 DARI        3"};
        // Three members are stored but two are listed: one accepted and one unanswered, so the
        // total is 1 of 2. No deregistration is expected for the one refused.
        QTest::newRow("labour")
            << int(Screen::Labour)
            << QList<Member>{{"3201010101850003", {}}, {"3201010101990009", {}},
                             {"3273010101920005", {}}}
            << QList<QJsonObject>{noAnswer("3273010101920005")}
            // The member refused at its check is in neither part and not counted.
            << QByteArrayList{"00|3201010101850003|SITI AMINAH|03-2024|150.000",
                              "17|3273010101920005|Transaksi Gagal||"}
            << QByteArrayList{} << QByteArrayList{"TOTAL SUKSES :        1 DARI        2"};
    }
    void lists()
    {
        QFETCH(int, screen);
        QFETCH(QList<Member>, members);
        QFETCH(QList<QJsonObject>, faults);
        QFETCH(QByteArrayList, expected);
        QFETCH(QByteArrayList, deregistered);
        QFETCH(QByteArrayList, counts);
        const Screen s = Screen(screen);
        if (s == Screen::Labour) {
            // Only the id is taken from the test row; the other values are the same for all three
            // members.
            for (const Member &m : members)
                QVERIFY(AddLabourMember(labourRow(m.id, "ANGGOTA", "false", "1", "3500000", "3201"),
                                        0));
        } else {
            addMembers(s, members);
        }
        // The faults have to be in the simulator before the print sends its first inquiry.
        for (const QJsonObject &f : faults)
            QVERIFY(fx.sim->addFault(f));
        open(s);
        // Taken after the screen is open, so the requests counted below are those of the print
        // alone.
        const int mark = fx.mark();
        const Viewed viewed = print(true);
        QVERIFY(viewed.shown);
        // The expected rows stand in the order in which the members were stored.
        QCOMPARE(rows(), expected);

        // The viewer got the list of these rows under this point's header.
        ListHeader header;
        header.programVersion = ProgramVersion();
        header.collectorText = form->cbxTambahAnggota->currentText().toLatin1();
        header.pointId = PaymentPointId;
        header.locationName = LocationName;
        header.regionName = RegionName;
        header.userId = UserId;
        header.date = form->billDate();
        // This cast is why Screen and ListKind must agree in their numbering.
        const ListKind kind = ListKind(screen);
        // The expected lines come from the same function the program offers, fed with the form's
        // own rows. This comparison therefore proves that the screen hands over the right rows and
        // header; the fixed texts checked below pin the layout itself.
        QCOMPARE(viewed.lines, collectiveListLines(kind, form->printedRows(), header));
        QCOMPARE(viewed.lines[3], "KOLEKTOR          : " + header.collectorText);
        QCOMPARE(viewed.lines[5], QByteArray("BULAN TAGIHAN     : Maret / 2024"));
        for (const QByteArray &c : counts)
            QVERIFY2(viewed.lines.contains(c), c.constData());
        const QByteArray printed = fx.printed();
        // One line of the viewed list found in the printer's data shows that the dot-matrix path
        // printed this list.
        QVERIFY(printed.contains(viewed.lines[9]));

        // Deregistered at the host only: the local table keeps the member.
        QCOMPARE(collectiveRequests(fx, "005", mark), deregistered);
        // Each deregistration also leaves one line in the activity log, and nothing else may log
        // one.
        QByteArrayList logged;
        for (const QByteArray &l : fx.activity()) {
            if (l.startsWith("Deregistrasi "))
                logged.append(l);
        }
        QCOMPARE(logged.size(), deregistered.size());
        // Labour members are not stored through AddMember(), so this count is checked for the
        // other three screens only.
        if (s != Screen::Labour)
            QCOMPARE(MembersOfCollector(collectorOf(s)).size(), members.size());
        // The grid has one row for each listed member, which for labour is two and not the three
        // stored.
        QCOMPARE(gridRows(form->gridTmpKolektif).size(), expected.size());
        if (s == Screen::Labour) {
            for (const QByteArray &line : viewed.lines)
                QVERIFY2(!line.contains("3201010101990009"), line.constData());
        }
        // The controls that wait during a print must be usable again once the viewer is closed.
        QVERIFY(form->btnCetakDaftar->isEnabled());
        QVERIFY(form->cbxTambahAnggota->isEnabled());
    }

    // Each print carries the date of its own answers; with none accepted today's.
    void datesOfEachPrint()
    {
        addMembers(Screen::Electricity, {{"512345678901", {}}});
        // The count of 2 covers both inquiries of the first print, so the second print gets the
        // simulator's own date. Fields 13 "0120" and 14 "2401" together give 20 Januari 2024.
        QVERIFY(fx.sim->addFault(answered("512345678901", {{"13", "0120"}, {"14", "2401"}}, 2)));
        open(Screen::Electricity);
        Viewed first = print();
        QCOMPARE(first.lines[5], QByteArray("BULAN TAGIHAN     : Januari / 2024"));
        QVERIFY(first.lines.contains(QByteArray(46, ' ') + RegionName + ",20 Januari 2024"));
        // The same screen days later: the second list has its own month, not the first's.
        Viewed second = print();
        // Fails if the form kept the bill date of the first print.
        QCOMPARE(second.lines[5], QByteArray("BULAN TAGIHAN     : Maret / 2024"));
        QVERIFY(second.lines.contains(QByteArray(46, ' ') + RegionName + ",15 Maret 2024"));
    }

    void noneAccepted()
    {
        addMembers(Screen::Multibiller, {{"0227310001", "520011"}});
        QVERIFY(fx.sim->addFault(noAnswer("0227310001")));
        open(Screen::Multibiller);
        const Viewed viewed = print();
        // No accepted bill: month and year of today, and no day.
        QCOMPARE(viewed.lines[5], QByteArray("BULAN TAGIHAN     : Maret / 2024"));
        // Without a day the line is shorter and starts further right, at 54 blanks instead of the
        // 46 of a full date.
        QVERIFY(viewed.lines.contains(QByteArray(54, ' ') + RegionName + ", Maret 2024"));
    }

    void collectorWithoutMembers()
    {
        open(Screen::Health);
        const int mark = fx.mark();
        // An empty collector is no error: the viewer still opens, with a total of 0 of 0 and
        // today's month, and no inquiry is sent.
        const Viewed viewed = print();
        QCOMPARE(fx.transactions("380000", mark).size(), 0);
        QVERIFY(viewed.lines.contains("TOTAL SUKSES :        0 DARI        0"));
        QCOMPARE(viewed.lines[5], QByteArray("BULAN TAGIHAN     : Maret / 2024"));
    }

    // The inquiry goes twice and the second answer is listed.
    void inquirySentTwice()
    {
        addMembers(Screen::Electricity, {{"512345678901", {}}});
        // Count 1 spoils the first inquiry only. Code 00 in the row below therefore proves that
        // the second answer replaced the first.
        QVERIFY(fx.sim->addFault(answered("512345678901", {{"39", "05"}, {"62", "NANTI"}}, 1)));
        open(Screen::Electricity);
        const int mark = fx.mark();
        print();
        QCOMPARE(fx.requests(mark, "512345678901").size(), 2);
        // value(0) gives a default row when the list is empty, so the comparison fails cleanly
        // instead of reading past the end.
        QCOMPARE(form->printedRows().value(0).rc, QByteArray("00"));
    }

    // Two calculated labour members: each "04" carries that member's own values.
    void labourCalculations()
    {
        // The two members differ in flag, period, income and location, so a value carried over
        // from the first calculation to the second would show.
        QVERIFY(AddLabourMember(labourRow("3273010101920005", "DEDI KURNIAWAN", "true", "3",
                                          "4000000", "3273"),
                                0));
        QVERIFY(AddLabourMember(labourRow("3201010101850005", "DEWI ANGGRAINI", "false", "1",
                                          "3500000", "3201"),
                                0));
        open(Screen::Labour);
        const int mark = fx.mark();
        print();
        QList<QByteArray> calculations;
        for (const QJsonObject &r : fx.transactions("380000", mark)) {
            const QByteArray data = SimFixture::field(r, 48);
            // The two characters at offset 27 of field 48 tell the labour steps apart; the
            // messages with another step are passed over.
            if (data.mid(27, 2) == "04")
                calculations.append(data);
        }
        QCOMPARE(calculations.size(), 2);
        // From offset 73 come the income on 12 digits (4000000 becomes 000004000000), 12 zeros,
        // the programme text on 64 and the location right-aligned on 10. The stored "true" and "3"
        // become JHT=Y and :03.
        QCOMPARE(calculations[0].mid(73), "000004000000" + QByteArray(12, '0') +
                                              PadRight("JHT=Y:03#JKK=Y:03#JKM=Y:03", 64) +
                                              "      3273");
        // The stored "false" turns only JHT to N; JKK and JKM stay Y, and all three take this
        // member's period, :01.
        QCOMPARE(calculations[1].mid(73), "000003500000" + QByteArray(12, '0') +
                                              PadRight("JHT=N:01#JKK=Y:01#JKM=Y:01", 64) +
                                              "      3201");
        QByteArrayList logged;
        for (const QByteArray &l : fx.activity()) {
            if (l.startsWith("Hitung Iuran "))
                logged.append(l);
        }
        // The names are those stored in the local table, padded to 30, and the entries follow the
        // stored order.
        QCOMPARE(logged, (QByteArrayList{
                             "Hitung Iuran 3273010101920005   Nama : " +
                                 PadRight("DEDI KURNIAWAN", 30) + "   pc.999991  prov.(32)",
                             "Hitung Iuran 3201010101850005   Nama : " +
                                 PadRight("DEWI ANGGRAINI", 30) + "   pc.999991  prov.(32)"}));
        // The size is checked first because the next line indexes both rows.
        QCOMPARE(form->printedRows().size(), 2);
        QVERIFY(form->printedRows()[0].accepted() && form->printedRows()[1].accepted());
    }

    // While the list is built: the controls wait, a click queued meanwhile starts no second
    // print, and a synchronisation does not run.
    void duringThePrint()
    {
        addMembers(Screen::Electricity, {{"512345678901", {}}, {"512345678902", {}}});
        // Holds the first answer back for 600 ms. The check at 250 ms then falls inside the wait,
        // and the delay stays below the two-second timeout, so the inquiry itself does not fail.
        QVERIFY(fx.sim->addFault({{"role", "host"},
                                  {"customer", "512345678901"},
                                  {"delay_ms", 600},
                                  {"count", 1}}));
        open(Screen::Electricity);
        const int mark = fx.mark();
        // Both flags start at the value that fails the test, so a callback that never ran cannot
        // pass for a success.
        bool disabled = false;
        bool synchronised = true;
        // Fires from the event loop that runs while the print waits for its answer, which is where
        // a cashier's second click would arrive too.
        QTimer::singleShot(250, form.get(), [&] {
            disabled = !form->btnCetakDaftar->isEnabled() && !form->cbxTambahAnggota->isEnabled() &&
                       !form->btnTambahAnggota->isEnabled() && !form->btnHapusAnggota->isEnabled() &&
                       !form->dxButton1->isEnabled() && !form->btnHapus->isEnabled();
            QTest::mouseClick(form->btnCetakDaftar, Qt::LeftButton);
            synchronised = ProcessCollective();
        });
        const Viewed viewed = print();
        QVERIFY(viewed.shown);
        QVERIFY(disabled);
        QVERIFY(!synchronised);
        // Two members with two inquiries each make 4; a second print started by the queued click
        // would add to them.
        QCOMPARE(fx.transactions("380000", mark).size(), 4);
        // No 510 message either: the synchronisation gave way before it sent anything.
        QCOMPARE(fx.management("510", mark).size(), 0);
        QVERIFY(form->btnCetakDaftar->isEnabled());

        // Other collective work under way: nothing starts.
        const CollectiveWorkScope other;
        // The scope object above lives to the end of the test, so other collective work counts as
        // under way for the click below.
        const int again = fx.mark();
        // The answer is queued before the click because the refusal is a message box that would
        // otherwise wait for one.
        MessageScript::queue(MessageButton::OK);
        QTest::mouseClick(form->btnCetakDaftar, Qt::LeftButton);
        QCOMPARE(MessageScript::last().text, QByteArray(OtherCollectiveWorkText));
        QCOMPARE(MessageScript::last().code, QByteArray("F20:I-TR"));
        QCOMPARE(fx.requests(again).size(), 0);
    }
};

QTEST_MAIN(TestCollectivePrintedLists)
#include "tst_collectivePrintedLists.moc"
