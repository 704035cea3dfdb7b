// The shared test bases themselves: a "file:" printer keeps every job and its index splits them
// again, the modal-window helper drives a window opened inside a click handler and gives up in
// time, and the cashier fixture logs either payment point in and finds a customer's requests.

#include "cashierFixture.h"
#include "modalWindow.h"

#include "host/u_DM.h"

#include "common/uReceipt.h"

#include "platform/cupsSpooler.h"

#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace testsupport;

namespace
{

// Sends one job to a "file:" printer and tells whether each step went as wanted. With finish false
// the job is abandoned after its bytes were written, and that counts as success.
bool printJob(const QString &path, const QByteArray &title, const QByteArray &bytes, bool finish)
{
    RawSpoolerJob job;
    if (!job.open("file:" + QFile::encodeName(path)) || !job.startDocument(title))
        return false;
    // A short write is a failure too, so a job never passes with part of its bytes missing.
    if (job.write(bytes.constData(), bytes.size()) != bytes.size())
        return false;
    if (!finish) {
        job.abortDocument();
        return true;
    }
    return job.finishDocument();
}

// A window of the program's own kind: a name field, a box to tick, OK and Cancel.
class EntryDialog : public QDialog
{
public:
    // Public, so that the click handler can read them after exec() has returned, while the dialog
    // still exists.
    QLineEdit *name = new QLineEdit(this);
    QCheckBox *agreed = new QCheckBox(QStringLiteral("Setuju"), this);

    // The object name is given by the caller because ModalWindow finds its window by it. The
    // children get fixed names for the same reason: the steps address them as "txtNama",
    // "chkSetuju" and "btnOK".
    EntryDialog(const QString &objectName, QWidget *parent) : QDialog(parent)
    {
        setObjectName(objectName);
        name->setObjectName(QStringLiteral("txtNama"));
        agreed->setObjectName(QStringLiteral("chkSetuju"));
        auto *ok = new QPushButton(QStringLiteral("&OK"), this);
        ok->setObjectName(QStringLiteral("btnOK"));
        auto *cancel = new QPushButton(QStringLiteral("&Batal"), this);
        cancel->setObjectName(QStringLiteral("btnBatal"));
        auto *layout = new QVBoxLayout(this);
        for (QWidget *w : {static_cast<QWidget *>(name), static_cast<QWidget *>(agreed),
                           static_cast<QWidget *>(ok), static_cast<QWidget *>(cancel)})
            layout->addWidget(w);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }
};

} // namespace

// Tests the fixture that other tests build on. The fixture is set up once, each case starts what
// it needs itself, and cleanup() finishes it.
class TestCashierFixture : public QObject
{
    Q_OBJECT

private:
    CashierFixture fx;

private slots:
    void initTestCase() { QVERIFY2(fx.setUp(this), qPrintable(fx.errorString())); }
    void cleanup() { fx.finish(); }

    void filePrinterKeepsEveryJob();
    void receiptsOfACaseAreKept();
    void modalWindowDrivenInsideClick();
    void modalWindowGivesUpInTime_data();
    void modalWindowGivesUpInTime();
    void eachPointLogsIn_data();
    void eachPointLogsIn();
    void requestsOfOneCustomer();
};

void TestCashierFixture::filePrinterKeepsEveryJob()
{
    const QString path = fx.home.filePath("jobs.prn");
    QVERIFY(printJob(path, "STRUK 1", "FIRST\r\n\f", true));
    QVERIFY(printJob(path, "HALF", "NEVER PRINTED", false));
    // The length is given because the text holds a zero byte: 6 letters, the zero and 3 control
    // characters make 10. Without it the array would end after "SECOND".
    QVERIFY(printJob(path, "STRUK\t2\nCOPY", QByteArray("SECOND\0\r\n\f", 10), true));

    const QList<PrintedJob> jobs = printedJobs(path);
    // Three jobs were sent, but the abandoned one in the middle leaves no entry, and the one after
    // it is still split off correctly.
    QCOMPARE(jobs.size(), 2);
    QCOMPARE(jobs[0].title, QByteArray("STRUK 1"));
    QCOMPARE(jobs[0].bytes, QByteArray("FIRST\r\n\f"));
    // The tab and the newline in the title come back as blanks.
    QCOMPARE(jobs[1].title, QByteArray("STRUK 2 COPY"));
    QCOMPARE(jobs[1].bytes, QByteArray("SECOND\0\r\n\f", 10));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The printer file is the plain bytes of the finished jobs in order, with nothing between
    // them; the titles and borders come from the index.
    QCOMPARE(file.readAll(), jobs[0].bytes + jobs[1].bytes);

    // A first job that is abandoned leaves neither file nor index behind.
    const QString other = fx.home.filePath("abandoned.prn");
    QVERIFY(printJob(other, "HALF", "NEVER PRINTED", false));
    QVERIFY(!QFile::exists(other));
    QVERIFY(printedJobs(other).isEmpty());
}

void TestCashierFixture::receiptsOfACaseAreKept()
{
    // Printing needs no session, so the login is left out.
    QVERIFY2(fx.start({.login = false}), qPrintable(fx.errorString()));
    const QByteArray first = "CNSTRUK SATU|LFNO METER : 14012345678|";
    const QByteArray second = "CNSTRUK DUA|LFNO METER : 14012345679|";
    QVERIFY(PrintReceipt(first, "ASLI", "000001", "700000000001", true));
    QVERIFY(PrintReceipt(second, "ASLI", "000002", "700000000002", true));

    const QList<PrintedJob> jobs = fx.printedJobs();
    QCOMPARE(jobs.size(), 2);
    QVERIFY(jobs[0].bytes.contains("STRUK SATU"));
    QVERIFY(!jobs[0].bytes.contains("STRUK DUA"));
    QVERIFY(jobs[1].bytes.contains("STRUK DUA"));
    // printed() is the same output unsplit, so it must equal the jobs put together.
    QCOMPARE(fx.printed(), jobs[0].bytes + jobs[1].bytes);

    // The next case starts with an empty printer.
    QVERIFY2(fx.start({.keepSimulator = true, .login = false}), qPrintable(fx.errorString()));
    QVERIFY(fx.printedJobs().isEmpty());
}

void TestCashierFixture::modalWindowDrivenInsideClick()
{
    QWidget screen;
    auto *open = new QPushButton(QStringLiteral("&Isi"), &screen);
    QString typed;
    bool agreed = false;
    // Neither Accepted nor Rejected, so a dialog that never ran can be told from one that was
    // cancelled.
    int result = -1;
    connect(open, &QPushButton::clicked, &screen, [&] {
        EntryDialog dialog(QStringLiteral("dlgIsian"), &screen);
        result = dialog.exec();
        typed = dialog.name->text();
        agreed = dialog.agreed->isChecked();
    });
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));

    ModalWindow window(QStringLiteral("dlgIsian"));
    // The steps are laid down before the click, because the handler sits in exec() and the click
    // doesn't return until the dialog is closed.
    window.type("txtNama", "BUDI").tick("chkSetuju").click("btnOK");
    QTest::mouseClick(open, Qt::LeftButton);
    QVERIFY2(window.wait(), qPrintable(window.errorString()));
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(typed, QStringLiteral("BUDI"));
    QVERIFY(agreed);
}

void TestCashierFixture::modalWindowGivesUpInTime_data()
{
    QTest::addColumn<QString>("opens"); // the window the click opens; empty: none
    QTest::addColumn<QString>("error");
    QTest::newRow("none opens") << QString() << "modal window dlgIsian: none opened in time";
    // A window does open here, but under another name. It must not be given the steps, and the
    // error is the same as when none opens.
    QTest::newRow("another one blocks")
        << "dlgLain" << "modal window dlgIsian: none opened in time";
    // The typing step finds its input; the button btnSimpan doesn't exist in EntryDialog, so the
    // second step is the one reported.
    QTest::newRow("a step names no child")
        << "dlgIsian" << "modal window dlgIsian: no button btnSimpan";
}

void TestCashierFixture::modalWindowGivesUpInTime()
{
    QFETCH(QString, opens);
    QFETCH(QString, error);
    QWidget screen;
    auto *open = new QPushButton(QStringLiteral("&Isi"), &screen);
    int result = -1;
    connect(open, &QPushButton::clicked, &screen, [&] {
        if (opens.isEmpty())
            return;
        EntryDialog dialog(opens, &screen);
        result = dialog.exec();
    });
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));

    QElapsedTimer clock;
    clock.start();
    // A limit of 300 ms keeps the failing rows short.
    ModalWindow window(QStringLiteral("dlgIsian"), 300);
    window.type("txtNama", "BUDI").click("btnSimpan");
    QTest::mouseClick(open, Qt::LeftButton);
    QVERIFY(!window.wait());
    QCOMPARE(window.errorString(), error);
    // Ten times the limit: enough room for a slow machine, yet a helper that hangs is still
    // noticed.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    // A window that opened was closed, not accepted.
    QCOMPARE(result, opens.isEmpty() ? -1 : int(QDialog::Rejected));
    // A dialog left open would block the cases that follow, including the one the helper was not
    // looking for.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestCashierFixture::eachPointLogsIn_data()
{
    QTest::addColumn<QByteArray>("point");
    QTest::addColumn<QByteArray>("cashier");
    // The two points have different cashiers, so a fixture that ignored the point option would
    // fail one of the rows.
    QTest::newRow("first point") << QByteArray(FirstPointId) << QByteArray("KASIR01");
    QTest::newRow("nine-character point") << QByteArray(SecondPointId) << QByteArray("KASIR21");
}

void TestCashierFixture::eachPointLogsIn()
{
    QFETCH(QByteArray, point);
    QFETCH(QByteArray, cashier);
    QVERIFY2(fx.start({.point = point}), qPrintable(fx.errorString()));
    QCOMPARE(PaymentPointId, point);
    QCOMPARE(UserId, cashier);
    QVERIFY(!SessionText.isEmpty());
    const QList<QJsonObject> logins = fx.management("001");
    // Logging in takes exactly one "001" request, counted from the start of the case.
    QCOMPARE(logins.size(), 1);
    QCOMPARE(SimFixture::field(logins[0], 61), CashierFixture::loginText());
    // Every entry as the profile gives it; entry 14 is the FTP server.
    QCOMPARE(ServiceEndpoints[14], fx.sim->profileEndpoint(14, 5));
    // The profile's address for entry 14 differs from the simulator's own endpoint, so this shows
    // that the login stored the profile's value.
    QVERIFY(ServiceEndpoints[14] != fx.sim->endpoint(14, 5));
    QCOMPARE(ServiceEndpoints[36], fx.sim->endpoint(36, 5));
    QVERIFY(fx.simBalance() > 0);
}

void TestCashierFixture::requestsOfOneCustomer()
{
    QVERIFY2(fx.start({.entry = ServiceEntry::ElectricityPrepaid}), qPrintable(fx.errorString()));
    const int mark = fx.mark();
    for (const QByteArray meter : {"14012345678", "14012345679"}) {
        QByteArray answer;
        // The inquiry is the meter number padded to 20, 20 blanks and "00", 42 characters in all.
        fx.dm->SendInquiry(meter.leftJustified(20) + QByteArray(20, ' ') + "00", "100302", "", "",
                           answer);
        QCOMPARE(answerField(answer, 39), QByteArray("00"));
    }
    QCOMPARE(fx.requests(mark).size(), 2);
    const QList<QJsonObject> agus = fx.requests(mark, "14012345678");
    QCOMPARE(agus.size(), 1);
    QVERIFY(SimFixture::field(agus[0], 48).contains("14012345678"));
    // The number without its last digit finds nothing, so a request is matched on the whole number
    // and not on its beginning.
    QVERIFY(fx.requests(mark, "1401234567").isEmpty());
    // Without a customer the count covers both inquiries.
    QCOMPARE(fx.transactions("380000", mark).size(), 2);
}

QTEST_MAIN(TestCashierFixture)
#include "tst_cashierFixture.moc"
