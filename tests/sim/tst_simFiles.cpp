// The simulator's file servers: the FTP child with its two accounts, which ends with the
// simulator however that ends, and the banner server.

#include "host/fileTransfer.h"

#include "common/SystemConstants.h"

#include "simFixture.h"
#include "simWire.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

namespace
{

// Alive and not merely waiting to be reaped.
bool processRuns(qint64 pid)
{
    // Linux keeps the state of a process in this file, which disappears once the process has been
    // reaped. Failing to open it therefore counts as not running.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The program name stands in parentheses and may itself contain blanks or parentheses, so the
    // search is for the last ')' and not the first.
    const qsizetype close = text.lastIndexOf(')');
    // The state letter follows the ')' and one blank. In "4711 (sim) S 1" the ')' is at 9 and the
    // letter at 11. Z marks a zombie, which has ended and only waits for its parent.
    return close > 0 && text.mid(close + 2, 1) != "Z";
}

// Looks every 20 ms and returns false when the process still runs at the deadline. The process is
// checked before the deadline, so even a wait of 0 ms looks once.
bool waitUntilGone(qint64 pid, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (processRuns(pid)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace

// The tests share one simulator, started in initTestCase(), so files put on its servers by one
// data row are still there for the next. Only the test that ends a simulator starts one of its
// own.
class TestSimFiles : public QObject
{
    Q_OBJECT

private:
    // Declared before sim and so destroyed after it: the folder still exists while the fixture is
    // being torn down.
    QTemporaryDir home;
    SimFixture sim;

    // The port comes from what the simulator reported when ready, so this is usable only after
    // sim.start() has succeeded.
    filetransfer::FtpAccount account(bool report) const
    {
        return {"127.0.0.1", QByteArray::number(sim.ready().value("ftp").toInt()),
                report ? SystemConstants::ReportFtpUser() : SystemConstants::BranchlessFtpUser(),
                report ? SystemConstants::ReportFtpPassword()
                       : SystemConstants::BranchlessFtpPassword()};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        // This has to come before sim.start(), so that the configuration folder is already the
        // temporary one when the simulator comes up.
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        // The function hands out a reference, so this assignment changes the limits for the later
        // transfers of the test process.
        filetransfer::transferTimeouts() = {3000, 5000, 3000};
    }

    void readyFileNamesTheFileServers()
    {
        // toInt() gives 0 for a missing entry, so the checks for more than 0 also catch a port
        // that was not reported.
        const int ftp = sim.ready().value("ftp").toInt();
        const int http = sim.ready().value("http").toInt();
        QVERIFY(ftp > 0);
        QVERIFY(http > 0);
        QVERIFY(ftp != http);
        QCOMPARE(sim.control({{"cmd", "ftp_status"}}).value("port").toInt(), ftp);
    }

    void accounts_data()
    {
        QTest::addColumn<bool>("report");
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<bool>("stores");
        QTest::newRow("report account in /reporting/")
            << true << QByteArray("/reporting/") << true << false;
        QTest::newRow("branchless account in /lakupandai/")
            << false << QByteArray("/lakupandai/") << true << true;
        // The same folder as in the row before but the other account: both the download and the
        // upload have to fail.
        QTest::newRow("report account has no /lakupandai/")
            << true << QByteArray("/lakupandai/") << false << false;
    }

    void accounts()
    {
        QFETCH(bool, report);
        QFETCH(QByteArray, folder);
        QFETCH(bool, reads);
        QFETCH(bool, stores);
        // The file is put by the account that owns the folder, not by the one under test. In the
        // last row f.txt therefore exists in /lakupandai/, and the failed download is down to the
        // account.
        const QByteArray owner = folder == "/reporting/" ? "report" : "branchless";
        QVERIFY(sim.control({{"cmd", "ftp_put"},
                             {"account", QString::fromLatin1(owner)},
                             {"name", "f.txt"},
                             {"text", "isi"}})
                    .value("ok")
                    .toBool());
        QTemporaryDir dir;
        QString error;
        QCOMPARE(
            filetransfer::ftpDownload(account(report), folder, "f.txt", dir.filePath("f"), &error),
            reads);
        QFile local(dir.filePath("up"));
        QVERIFY(local.open(QIODevice::WriteOnly));
        local.write("baru");
        // Closing writes out the buffered text, so the upload finds "baru" in the file and not an
        // empty file.
        local.close();
        QCOMPARE(
            filetransfer::ftpUpload(account(report), folder, "up.txt", local.fileName(), &error),
            stores);
    }

    // A report file with a plain name is put into /reporting/ and named in field 62; a name that
    // is not plain is named as it is, and nothing is put.
    void reportFile_data()
    {
        // Each row has a file name of its own because the server keeps its files between rows.
        // With one shared name, the file put by the first row would make the other two look as if
        // they had put theirs.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("stored"); // the plain name it would have on the server
        QTest::addColumn<bool>("put");
        QTest::newRow("plain") << QString("PDAM.txt") << QByteArray("PDAM.txt") << true;
        QTest::newRow("a folder above")
            << QString("../PDAM2.txt") << QByteArray("PDAM2.txt") << false;
        QTest::newRow("a path") << QString("sub/PDAM3.txt") << QByteArray("PDAM3.txt") << false;
    }

    void reportFile()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, stored);
        QFETCH(bool, put);
        QVERIFY(sim.control({{"cmd", "catalogue_set"},
                             {"code", "616"},
                             {"entry", QJsonObject{{"file", name}, {"text", "PDAM KOTA|400011#"}}}})
                    .value("ok")
                    .toBool());
        const QMap<int, QByteArray> answer = simwire::exchange(
            quint16(sim.adminPort()),
            {{7, "0315102030"}, {11, "000001"}, {42, "LKT00001"}, {48, "616"}, {70, "616"}});
        QCOMPARE(answer.value(39), QByteArray("00"));
        // Field 62 repeats the name exactly as the catalogue has it, whether or not a file was
        // put.
        QCOMPARE(answer.value(62), name.toLatin1());
        // The question is for the name without its folder part. For "../PDAM2.txt" it asks for
        // PDAM2.txt, which shows that the file was not stored under a shortened name either.
        const QJsonObject got = sim.control(
            {{"cmd", "ftp_get"}, {"account", "report"}, {"name", QString::fromLatin1(stored)}});
        QCOMPARE(got.value("exists").toBool(), put);
        if (put)
            QCOMPARE(QByteArray::fromBase64(got.value("base64").toString().toLatin1()),
                     QByteArray("PDAM KOTA|400011#"));
    }

    void wrongPasswordIsRefused()
    {
        // Only the password differs from the working account; host, port and user stay the same.
        filetransfer::FtpAccount wrong = account(true);
        wrong.password = "salah";
        QTemporaryDir dir;
        QString error;
        QVERIFY(
            !filetransfer::ftpDownload(wrong, "/reporting/", "f.txt", dir.filePath("f"), &error));
        QVERIFY(!error.isEmpty());
    }

    void ftpChildEndsWithTheSimulator_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("SIGTERM") << false;
        QTest::newRow("SIGKILL") << true;
    }

    void ftpChildEndsWithTheSimulator()
    {
        QFETCH(bool, killed);
        // This simulator is going to be ended, so it must not be the shared one that the other
        // tests still need.
        SimFixture other;
        QVERIFY2(other.start(), qPrintable(other.errorString()));
        // The process number has to be fetched now, because after the end of the simulator nobody
        // answers the control command.
        const qint64 child = other.control({{"cmd", "ftp_status"}}).value("pid").toInteger();
        QVERIFY(child > 0);
        QVERIFY(processRuns(child));
        // SIGKILL cannot be caught, so the simulator gets no chance to end its child itself. In
        // the other row stop() alone ends the simulator.
        if (killed)
            ::kill(pid_t(other.pid()), SIGKILL); // the simulator this test started
        other.stop();
        // The FTP process is the simulator's child and not the test's, so the test cannot wait for
        // it directly and watches its state instead.
        QVERIFY(waitUntilGone(child, 5000));
    }

    void bannerServer_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("statusLine");
        QTest::newRow("served") << QByteArray("GET /b.jpg HTTP/1.0\r\n\r\n")
                                << QByteArray("HTTP/1.0 200 OK");
        // The request says HTTP/1.1, yet the status line is expected to say HTTP/1.0.
        QTest::newRow("unknown") << QByteArray("GET /x.jpg HTTP/1.1\r\nHost: a\r\n\r\n")
                                 << QByteArray("HTTP/1.0 404 Not Found");
        // The path is one that exists, so the 400 is caused by the method alone.
        QTest::newRow("not a GET")
            << QByteArray("POST /b.jpg HTTP/1.0\r\n\r\n") << QByteArray("HTTP/1.0 400 Bad Request");
    }

    void bannerServer()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, statusLine);
        QVERIFY(sim.control({{"cmd", "http_put"}, {"path", "/b.jpg"}, {"text", "JPEG"}})
                    .value("ok")
                    .toBool());
        QTcpSocket socket;
        socket.connectToHost("127.0.0.1", quint16(sim.ready().value("http").toInt()));
        QVERIFY(socket.waitForConnected(3000));
        socket.write(request);
        QByteArray answer;
        // Reads until the server closes the connection, which marks the end of the answer, or
        // until nothing has come for three seconds.
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(3000))
            answer += socket.readAll();
        // The last bytes may arrive together with the disconnect, which ends the loop before they
        // are read. They are still in the socket's buffer and are fetched here.
        answer += socket.readAll();
        // Including the line end makes the status line match as a whole and not just by its
        // beginning.
        QVERIFY2(answer.startsWith(statusLine + "\r\n"), answer.constData());
        if (statusLine.contains("200"))
            QVERIFY(answer.endsWith("\r\n\r\nJPEG"));
    }
};

QTEST_GUILESS_MAIN(TestSimFiles)
#include "tst_simFiles.moc"
