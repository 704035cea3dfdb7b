// PLN POSTPAID walked through the built program on the demo world: three customers inquired
// into the list and paid in one run (the third with three receipt sheets), one bill paid on the
// detail screen with its sheet, and a run killed by its pid while the host holds the second
// payment: the client started again on the same home tells after the login what the run left,
// and nothing of it is sent again.

#include "demoRun.h"

#include "simFixture.h"

#include <QElapsedTimer>
#include <QTest>

namespace
{

// Customers, Names, Totals and TotalTexts are parallel: one index is one customer in all four, and
// the order is also that of inquiry, list rows and payments. A customer added to one needs an
// entry in the others, and the loops and counts of three below change with it.
const QByteArrayList Customers{"512345678901", "512345678902", "512345678903"};
const QByteArrayList Names{"BUDI SANTOSO", "SITI AMINAH", "AHMAD HIDAYAT"};
// Together 155000 + 89850 + 317500 = 562350, the total the list screen must show; the 600000 typed
// as cash covers it.
const QList<qint64> Totals{155000, 89850, 317500}; // bill and admin fee
const QStringList TotalTexts{"155.000", "89.850", "317.500"};
const QString List = QStringLiteral("Tf_pln_postpaidvx/");
const QString Detail = QStringLiteral("Tf_pln_postpaidvxDetail/");

// The pair "\r\n" is reduced to "\n" first so that one line break gives one bar: "\r\nTRANSAKSI
// SELESAI\r\n" becomes "|TRANSAKSI SELESAI|". With the single characters replaced first, each
// break would give two.
QByteArray flat(QByteArray text)
{
    return text.replace("\r\n", "\n").replace('\r', '|').replace('\n', '|');
}

// The list screen opened and the three customers inquired into it.
QStringList listOfThree()
{
    // Only the step texts are built here; nothing runs until they are passed to walk(). Each
    // inquiry ends with a wait for its own number in the grid, so the next number is typed after
    // that row has arrived and the rows keep the order of Customers.
    QStringList steps{"menu actPLNPostpaidVX"};
    for (const QByteArray &id : Customers) {
        steps << "type " + List + "txtIdpel " + QString::fromLatin1(id)
              << "click " + List + "btnInqPostpaid"
              << "wait " + List + "sgPerorangan " + QString::fromLatin1(id);
    }
    return steps;
}

// Payments are told from the other requests by "180000" in field 3. A since of 0 takes the whole
// run, a value from mark() only what came later; without an id the payments of all customers
// count.
QList<QJsonObject> payments(const testsupport::DemoRun &run, int since, const QByteArray &id = {})
{
    QList<QJsonObject> found;
    for (const QJsonObject &request : run.requests(since, id)) {
        if (SimFixture::field(request, 3) == "180000")
            found.append(request);
    }
    return found;
}

} // namespace

// Each slot starts its own DemoRun, so the counts of requests, bookings and print jobs are exact
// for that slot alone. A failed check leaves the slot at once, which is why a size is compared
// before the list is indexed.
class TestWalkPostpaid : public QObject
{
    Q_OBJECT

private slots:
    void listOfThreePaidInOneRun()
    {
        QElapsedTimer clock;
        clock.start();
        testsupport::DemoRun run;
        QVERIFY2(run.start(), qPrintable(run.errorString()));
        // The grid is written once before the payment and once after it, the total only before.
        // The cash is typed after all three inquiries, and the boxes are answered in the order
        // they come up.
        QVERIFY2(run.walk(run.loginSteps() + listOfThree() +
                          QStringList{"write " + List + "sgPerorangan",
                                      "write " + List + "txtTotal",
                                      "type " + List + "txtBayar 600000",
                                      "click " + List + "btnBayar",
                                      "answer Ya", // the confirmation
                                      "answer OK", // done
                                      "write " + List + "sgPerorangan"}),
                 qPrintable(run.errorString()));

        // The list as the cashier saw it, then empty after the run.
        const QStringList rows = run.texts(List + "sgPerorangan");
        // Both writes of the grid are gathered here. Three rows in all means the first write gave
        // the three customers and the second none, so this also checks that the list was emptied.
        QCOMPARE(rows.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QStringList cells = rows[i].split(u'\t');
            QCOMPARE(cells.value(0), QString::number(i + 1));
            QCOMPARE(cells.value(1), QString::fromLatin1(Customers[i]));
            QCOMPARE(cells.value(2), QString::fromLatin1(Names[i]));
            // The total is looked for in any cell of the row, so its column is not fixed by this
            // test, unlike the first three.
            QVERIFY2(cells.contains(TotalTexts[i]),
                     qPrintable(rows[i]));
        }
        QCOMPARE(run.texts(List + "txtTotal"), QStringList{"562.350"});
        QCOMPARE(run.boxes(), (QByteArrayList{"U02:C-TR:10 Yakin Akan melakukan pembayaran ?",
                                              "U02:I-TR:64 " + flat("\r\nTRANSAKSI SELESAI\r\n")}));

        // Three payments in list order for their totals, the third's two sheets after it.
        const QList<QJsonObject> sent = payments(run, 0);
        QCOMPARE(sent.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // Ties the payment at position i to customer i, so a right amount sent for the wrong
            // customer fails.
            QVERIFY(run.requests(0, Customers[i]).contains(sent[i]));
            // Compared as a number, so leading zeros in the field do not matter: 000000155000
            // equals 155000.
            QCOMPARE(SimFixture::field(sent[i], 4).toLongLong(), Totals[i]);
        }
        const QList<QJsonObject> sheets = run.transactions("170000");
        // The search is not limited to a customer, so two in all also means the first two bills
        // asked for no further sheet. Field 120 counts the further sheets from 1: values 1 and 2
        // belong to the prints marked LEMBAR 2/3 and 3/3.
        QCOMPARE(sheets.size(), 2);
        for (int l = 0; l < 2; ++l) {
            QCOMPARE(SimFixture::field(sheets[l], 120), QByteArray::number(l + 1));
            QVERIFY(run.requests(0, Customers[2]).contains(sheets[l]));
        }

        const QJsonArray ledger = run.ledger();
        QCOMPARE(ledger.size(), 3);
        QList<testsupport::PrintedJob> jobs = run.printedJobs();
        QCOMPARE(jobs.size(), 5);
        // Expected print order: the three receipts in list order, then the third customer's two
        // further sheets, 3 + 2 = 5 jobs.
        const QList<QByteArrayList> marks{{Customers[0]}, {Customers[1]}, {Customers[2]},
                                          {Customers[2], "LEMBAR 2/3"},
                                          {Customers[2], "LEMBAR 3/3"}};
        for (int j = 0; j < 5; ++j) {
            for (const QByteArray &m : marks[j])
                QVERIFY2(jobs[j].bytes.contains(m), qPrintable(QString("job %1: %2").arg(j).arg(m)));
        }
        // Bookings and the first three jobs run in the same order, so booking i must hold total i
        // and its reference must stand on receipt i.
        for (int i = 0; i < 3; ++i) {
            const QJsonObject booking = ledger[i].toObject();
            QCOMPARE(booking.value("amount").toInteger(), Totals[i]);
            QVERIFY(jobs[i].bytes.contains(booking.value("reference").toString().toLatin1()));
        }
        qInfo("walk took %lld ms", clock.elapsed());
    }

    void detailWithItsSheet()
    {
        QElapsedTimer clock;
        clock.start();
        const QByteArray id = "512345678904";
        testsupport::DemoRun run;
        QVERIFY2(run.start(), qPrintable(run.errorString()));
        QVERIFY2(run.walk(run.loginSteps() +
                          QStringList{"menu actPLNPostpaidVXDetail",
                                      "type " + Detail + "txtIdpel " + QString::fromLatin1(id),
                                      "click " + Detail + "btnInqPostpaid",
                                      "wait " + Detail + "txtInfoDetail RP TAG PLN",
                                      "write " + Detail + "txtInfoDetail",
                                      "write " + Detail + "txtTotal",
                                      "type " + Detail + "txtBayar 210000",
                                      "click " + Detail + "buBayarSmart",
                                      "answer Ya", // the confirmation
                                      "answer OK", // done
                                      "write " + Detail + "txtInfoDetail"}),
                 qPrintable(run.errorString()));

        const QStringList memo = run.texts(Detail + "txtInfoDetail");
        // One text from before the payment and one from after it; the second must be empty, as the
        // screen is cleared when the payment is done.
        QCOMPARE(memo.size(), 2);
        for (const char *line : {"IDPEL      : 512345678904", "NAMA       : RINA LESTARI",
                                 "BL/TH      : FEB24, MAR24", "RP TAG PLN : Rp.198.000"})
            QVERIFY2(memo[0].contains(QLatin1String(line)), qPrintable(memo[0]));
        QCOMPARE(memo[1], QString());
        QCOMPARE(run.texts(Detail + "txtTotal"), QStringList{"203.000"});
        QCOMPARE(run.boxes().size(), 2);
        QCOMPARE(run.boxes()[0], QByteArray("U02:C-TR:10 Yakin Akan melakukan pembayaran ?"));

        const QList<QJsonObject> sent = payments(run, 0, id);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(SimFixture::field(sent[0], 4).toLongLong(), 203000);
        const QList<QJsonObject> sheets = run.transactions("170000");
        // One further sheet, numbered 1, which with the receipt makes the two print jobs below.
        QCOMPARE(sheets.size(), 1);
        QCOMPARE(SimFixture::field(sheets[0], 120), QByteArray("1"));
        const QJsonArray ledger = run.ledger();
        QCOMPARE(ledger.size(), 1);
        const QList<testsupport::PrintedJob> jobs = run.printedJobs();
        QCOMPARE(jobs.size(), 2);
        QVERIFY(jobs[0].bytes.contains(ledger[0].toObject().value("reference").toString().toLatin1()));
        for (const testsupport::PrintedJob &job : jobs)
            QVERIFY(job.bytes.contains(id));
        qInfo("walk took %lld ms", clock.elapsed());
    }

    void crashInTheRunIsToldAfterTheRestart()
    {
        QElapsedTimer clock;
        clock.start();
        testsupport::DemoRun run;
        // The host holds the second payment far beyond the kill.
        QVERIFY2(run.start({.change =
                                [](QJsonObject &world) {
                                    // Code and customer together limit the delay to the second
                                    // customer's payment, so the first is answered normally. The
                                    // 60 seconds are twice the 30 allowed below for that payment
                                    // to appear; an answer before the kill would turn the unit
                                    // into a paid one.
                                    world.insert("faults",
                                                 QJsonArray{QJsonObject{{"code", "180000"},
                                                                        {"customer", "512345678902"},
                                                                        {"delay_ms", 60000}}});
                                }}),
                 qPrintable(run.errorString()));
        // The steps stop at the confirmation: the box that ends a run cannot come while the second
        // payment is held.
        QVERIFY2(run.walk(run.loginSteps() + listOfThree() +
                          QStringList{"type " + List + "txtBayar 600000",
                                      "click " + List + "btnBayar", "answer Ya"}),
                 qPrintable(run.errorString()));
        // The kill has to wait until the host has the second payment. Earlier, that unit could
        // still be unsent and the notice would list it under another heading.
        QVERIFY2(run.waitUntil([&] { return payments(run, 0, Customers[1]).size() == 1; }, 30000,
                               "the second payment"),
                 qPrintable(run.errorString()));
        QVERIFY2(run.kill(), qPrintable(run.errorString()));
        QCOMPARE(payments(run, 0).size(), 2);

        // Again on the same home: the login, then the notice over the main window.
        const int restart = run.mark();
        // Only the first three login steps are taken, then the notice is waited for. The main
        // window's button is expected to be enabled after the notice is closed with OK.
        QVERIFY2(run.walk(run.loginSteps().mid(0, 3) +
                          QStringList{"wait frmRunSummary/txtRunSummary SEBELUMNYA",
                                      "write frmRunSummary/txtRunSummary",
                                      "grab frmRunSummary " + run.folder() + "/notice.png",
                                      "click frmRunSummary/btnRunSummaryOk",
                                      "enabled F_MenuUtama/buKeluar"},
                          30000),
                 qPrintable(run.errorString()));
        const QJsonArray ledger = run.ledger();
        // The host booked the second payment too, though its answer never reached the client.
        // Sending it again could therefore pay the bill twice. The first booking is the answered
        // one, whose reference the notice must show.
        QCOMPARE(ledger.size(), 2);
        const QString reference = ledger[0].toObject().value("reference").toString();
        const QStringList notice = run.texts("frmRunSummary/txtRunSummary");
        QCOMPARE(notice.size(), 1);
        const QString text = QString(notice[0]).remove(u'\r');
        const auto section = [&text](const char *title) {
            // A section runs from its heading to the next blank line; carriage returns were
            // removed above so that a blank line is exactly "\n\n". A missing heading gives an
            // empty text, which makes lists() fail.
            const qsizetype at = text.indexOf(QLatin1String(title));
            return at < 0 ? QString() : text.mid(at).section(QStringLiteral("\n\n"), 0, 0);
        };
        // Each unit under its heading: its customer, then its amount (and the reference).
        const auto lists = [&](const char *title, int customer, const QString &tail) {
            const QString part = section(title);
            // The amount is searched from the customer's number onwards, so one standing before it
            // does not count. If either is missing, indexOf gives -1 and the result is false.
            const qsizetype at = part.indexOf(QString::fromLatin1(Customers[customer]));
            return at >= 0 && part.indexOf(tail, at) > at;
        };
        QVERIFY2(lists("SUDAH LUNAS:", 0, "  Rp. 155.000  REF " + reference), qPrintable(text));
        QVERIFY2(lists("TERKIRIM TANPA JAWABAN", 1, "  Rp. 89.850"), qPrintable(text));
        QVERIFY2(lists("TIDAK DIKIRIM:", 2, "  Rp. 317.500"), qPrintable(text));
        QVERIFY(!section("SUDAH LUNAS:").contains(QString::fromLatin1(Customers[1])));
        // The cash less the paid and the held: 600.000 - 155.000 - 89.850.
        QVERIFY2(text.contains(QLatin1String("UANG DITERIMA             : Rp. 600.000")),
                 qPrintable(text));
        // The held 89.850 is not handed back because its outcome is unknown to the client. The
        // 355.150 is the unsent bill of 317.500 plus the ordinary change of 37.650.
        QVERIFY2(text.contains(QLatin1String("KEMBALIKAN SEKARANG       : Rp. 355.150")),
                 qPrintable(text));

        // Nothing of the run went out again, and the third was never sent.
        QCOMPARE(payments(run, restart).size(), 0);
        // Counted from 0, so it covers the time before the kill as well as after the restart.
        QCOMPARE(payments(run, 0, Customers[2]).size(), 0);
        qInfo("walk took %lld ms", clock.elapsed());
    }
};

// The walked program runs as a process of its own, so the test needs only an event loop and no GUI
// application. The moc file is included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestWalkPostpaid)
#include "tst_walkPostpaid.moc"
