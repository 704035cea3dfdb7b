// The information page: its personalised address, the program-wide right-click filter, a page
// served on loopback that really loads through the web-page module, the page left out when the
// module is missing, and the program itself linking no WebEngine library.

#include "shell/u_WebBrowser.h"
#include "shell/webPageModule.h"

#include "common/uSharedState.h"
#include "common/vkLogging.h"
#include "platform/uProgramClock.h"
#include "platform/uSystem.h"

#include "scriptedDialogs.h"
#include "testHome.h"
#include "testLogs.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Counts what reaches it.
class ClickCounter : public QWidget
{
public:
    int presses = 0;
    int releases = 0;
    int contextMenus = 0;

protected:
    // QWidget's own double-click handler calls mousePressEvent, so an unfiltered double click
    // raises this count as well as a single one.
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    void mouseReleaseEvent(QMouseEvent *) override { ++releases; }
    void contextMenuEvent(QContextMenuEvent *) override { ++contextMenus; }
};

// A one-page web server on loopback: every GET gets a page whose title names the path asked
// for.
class PageServer : public QObject
{
public:
    QTcpServer server;
    QList<QByteArray> requestLines;

    // Answers come from this same thread, so a page is served just while the test turns the event
    // loop. Returns false when the port cannot be opened.
    bool start()
    {
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // drained until it gives null.
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request can arrive in pieces. They are gathered per socket until the blank
                    // line that ends the headers; a GET has no body to wait for.
                    QByteArray &buffer = pending[socket];
                    buffer += socket->readAll();
                    if (!buffer.contains("\r\n\r\n"))
                        return;
                    const QByteArray line = buffer.left(buffer.indexOf("\r\n"));
                    requestLines.append(line);
                    const QList<QByteArray> parts = line.split(' ');
                    const QByteArray path = parts.size() > 1 ? parts.at(1) : QByteArray();
                    // Percent-encoding keeps the path's characters from being read as HTML: "/a&b"
                    // becomes "%2Fa%26b" in the title. The test encodes its expected title in the
                    // same way.
                    const QByteArray page = "<html><head><title>info " + path.toPercentEncoding() +
                                            "</title></head><body>loket</body></html>";
                    socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                  QByteArray::number(page.size()) +
                                  "\r\nConnection: close\r\n\r\n" + page);
                    // The socket closes once the bytes written above have gone out, so the page is
                    // not cut short.
                    socket->disconnectFromHost();
                    // `buffer` refers to this entry and must not be used after it; `line` and
                    // `path` hold their own bytes.
                    pending.remove(socket);
                });
                // The signal comes from the socket itself, so its deletion is put off until
                // control is back in the event loop.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // Port 0 lets the system pick a free one; the test reads it back with serverPort().
        return server.listen(QHostAddress::LocalHost, 0);
    }

private:
    QHash<QTcpSocket *, QByteArray> pending;
};

} // namespace

class TestWebBrowser : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir home;

    // LOKET_BUILD_DIR must name the build's root; initTestCase checks that the module is found
    // there before a form is made.
    static QString built(const QString &file)
    {
        return qEnvironmentVariable("LOKET_BUILD_DIR") + QStringLiteral("/src/app/") + file;
    }

    // The needed libraries a program's dynamic section names.
    static QByteArray neededLibraries(const QString &program)
    {
        // Gives the direct dependencies alone, one per line. When readelf cannot start, takes over
        // 30 seconds or fails, the result is empty, so a caller testing that a name is absent must
        // also test that some known name is present.
        QProcess readelf;
        readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), program});
        if (!readelf.waitForFinished(30000) || readelf.exitCode() != 0)
            return {};
        QByteArray needed;
        for (const QByteArray &line : readelf.readAllStandardOutput().split('\n')) {
            // Keeps the text from the bracket on: "(NEEDED) Shared library: [libQt6Widgets.so.6]"
            // gives "[libQt6Widgets.so.6]".
            if (line.contains("(NEEDED)"))
                needed += line.mid(line.indexOf('[')) + '\n';
        }
        return needed;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(testsupport::usePrivateHome(home));
        QVERIFY2(QFile::exists(built("libloket_webpage.so")), "the web-page module is not built");
        setWebPageModuleFile(built("libloket_webpage.so"));
    }

    // Runs before each test function and each data row. The address is emptied so that a value
    // compared later was made by the form of that row.
    void init()
    {
        ResetSharedState();
        InfoPageAddress.clear();
        MessageScript::clear();
    }

    // Runs after each row, so a message recorded by the script and left there fails the test that
    // caused it.
    void cleanup() { QCOMPARE(MessageScript::shown().size(), 0); }

    // Runs first: the filter must not be there before a page form was made.
    void rightClicksSwallowedOnceThePageWasMade()
    {
        // Qt Test runs the slots in the order they are declared, and the filter outlives the form
        // that installs it. A test that makes a form must therefore stand below this one.
        ClickCounter target;
        target.resize(100, 100);
        target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&target));

        QVERIFY(!Tf_WebBrowser::rightClickFilterInstalled());
        // Shows that the target does count right clicks while unfiltered; without this the zeros
        // further down would prove nothing.
        QTest::mouseClick(&target, Qt::RightButton);
        QCOMPARE(target.presses, 1);
        QCOMPARE(target.releases, 1);

        {
            // Making the form is enough to install the filter; it is not shown here.
            Tf_WebBrowser form;
            QVERIFY(Tf_WebBrowser::rightClickFilterInstalled());
        }

        // The form is gone; the filter stays and covers every window of the program.
        target.presses = target.releases = 0;
        QTest::mouseClick(&target, Qt::RightButton);
        QTest::mouseDClick(&target, Qt::RightButton);
        QCOMPARE(target.presses, 0);
        QCOMPARE(target.releases, 0);

        // Context menu events are built and sent by hand, once as from the mouse and once as from
        // the keyboard, because both ways of asking for a menu must be stopped.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5),
                               target.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&target, &menu);
        QCOMPARE(target.contextMenus, 0);
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5),
                              target.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&target, &key);
        QCOMPARE(target.contextMenus, 0);

        // Other buttons still arrive.
        QTest::mouseClick(&target, Qt::LeftButton);
        QTest::mouseClick(&target, Qt::MiddleButton);
        // One left and one middle click, counted from the zeros checked above.
        QCOMPARE(target.presses, 2);
        QCOMPARE(target.releases, 2);
    }

    void addressHasBothPlaceholdersReplaced_data()
    {
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("each once") << QByteArray("http://info.example/p?pp=ID-PP&mitra=MITRA-ID")
                                   << QByteArray("http://info.example/p?pp=LKT00001&mitra=MITRA01");
        QTest::newRow("each twice")
            << QByteArray("http://info.example/ID-PP/MITRA-ID?pp=ID-PP&m=MITRA-ID")
            << QByteArray("http://info.example/LKT00001/MITRA01?pp=LKT00001&m=MITRA01");
        // Placeholders that touch must each be found: after "x/" come two ID-PP and two MITRA-ID
        // with nothing between them.
        QTest::newRow("adjacent") << QByteArray("x/ID-PPID-PPMITRA-IDMITRA-ID")
                                  << QByteArray("x/LKT00001LKT00001MITRA01MITRA01");
        // Placeholders match in their exact case, so "id-pp" and "Mitra-Id" pass through
        // unchanged.
        QTest::newRow("other case stays") << QByteArray("http://a/?pp=id-pp&m=Mitra-Id")
                                          << QByteArray("http://a/?pp=id-pp&m=Mitra-Id");
        QTest::newRow("none") << QByteArray("http://a/") << QByteArray("http://a/");
    }

    void addressHasBothPlaceholdersReplaced()
    {
        QFETCH(QByteArray, url);
        QFETCH(QByteArray, expected);
        // The three shared values must be set before the form is made, as its constructor fills
        // InfoPageAddress; the form is not shown here.
        PaymentPointId = "LKT00001";
        PartnerCode = "MITRA01";
        InfoPageUrl = url;
        Tf_WebBrowser form;
        QCOMPARE(InfoPageAddress, expected);
        QCOMPARE(infoPageAddressFor(url), expected);
    }

    void showingLaysOutAndOpensTheAddress()
    {
        PaymentPointId = "LKT00001";
        PartnerCode = "MITRA01";
        // Nothing listens on port 9 of loopback: the browser just shows its error page.
        InfoPageUrl = "http://127.0.0.1:9/info?pp=ID-PP&m=MITRA-ID";
        Tf_WebBrowser form;
        QCOMPARE(form.objectName(), QString("f_WebBrowser"));
        QCOMPARE(form.size(), QSize(926, 515));
        QCOMPARE(form.dxButton1->text(), QString("&TUTUP"));
        form.resize(800, 400);
        form.show();
        QVERIFY(form.Page);
        QCOMPARE(form.WebBrowser1, form.Page->widget());
        // Of the 400 pixels of height the page takes 325, leaving a strip of 75. The button starts
        // 10 below the page, at 335, and ends 20 short of the right edge.
        QCOMPARE(form.WebBrowser1->geometry(), QRect(0, 0, 800, 325));
        QCOMPARE(form.dxButton1->x(), 800 - form.dxButton1->width() - 20);
        QCOMPARE(form.dxButton1->y(), 335);
        QCOMPARE(form.Page->address(), QUrl("http://127.0.0.1:9/info?pp=LKT00001&m=MITRA01"));

        QTest::mouseClick(form.dxButton1, Qt::LeftButton);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // The address stays for the rest of the run.
        QCOMPARE(InfoPageAddress, QByteArray("http://127.0.0.1:9/info?pp=LKT00001&m=MITRA01"));
    }

    void onlyWebPagesOpen_data()
    {
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("http") << QByteArray("http://127.0.0.1:9/info") << true;
        QTest::newRow("https") << QByteArray("https://127.0.0.1:9/info") << true;
        QTest::newRow("upper case") << QByteArray("HTTPS://127.0.0.1:9/info") << true;
        QTest::newRow("local file") << QByteArray("file:///etc/hostname") << false;
        QTest::newRow("inline data") << QByteArray("data:text/html,<b>x</b>") << false;
        QTest::newRow("script") << QByteArray("javascript:alert(1)") << false;
        QTest::newRow("ftp") << QByteArray("ftp://127.0.0.1/x") << false;
        QTest::newRow("no scheme") << QByteArray("127.0.0.1/info") << false;
        // The scheme alone is not enough: this one is http, but three slashes leave the host
        // empty.
        QTest::newRow("no host") << QByteArray("http:///etc/hostname") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void onlyWebPagesOpen()
    {
        QFETCH(QByteArray, url);
        QFETCH(bool, opened);
        // The home folder is shared by the whole run, so earlier log lines are removed for the
        // count below to start from zero.
        QDir(home.filePath("logging")).removeRecursively();
        InfoPageUrl = url;
        Tf_WebBrowser form;
        form.show();
        QVERIFY(form.Page);
        // A refused address still leaves a page object; it is just given no address, and one line
        // in the activity log tells why.
        QCOMPARE(form.Page->address().isEmpty(), !opened);
        const QByteArrayList log = testsupport::activityLines(home.path());
        QCOMPARE(log.size(), opened ? 0 : 1);
        if (!opened)
            QVERIFY2(log.first().startsWith("Halaman informasi tidak dibuka: alamat bukan "
                                            "http/https"),
                     log.first().constData());
    }

    void loopbackPageLoads()
    {
        // Declared before the form, so the server is destroyed after it and stays there as long as
        // the browser may ask.
        PageServer pages;
        QVERIFY(pages.start());
        PaymentPointId = "LKT00001";
        PartnerCode = "MITRA01";
        InfoPageUrl = "http://127.0.0.1:" + QByteArray::number(pages.server.serverPort()) +
                      "/info/ID-PP?pp=ID-PP&mitra=MITRA-ID";

        Tf_WebBrowser form;
        QVERIFY(form.Page);
        form.show();

        const QString expected =
            "info " +
            QString::fromLatin1(
                QByteArray("/info/LKT00001?pp=LKT00001&mitra=MITRA01").toPercentEncoding());
        QString title;
        QElapsedTimer clock;
        clock.start();
        const auto rendererGone = [&] { return !form.Page->rendererEnded().isEmpty(); };
        // Loading goes on in the background, so the title is asked for again and again until it is
        // the expected one, the render process has ended or a minute has passed.
        while (title != expected && !rendererGone() && clock.elapsed() < 60000) {
            bool answered = false;
            form.Page->runScript("document.title", [&](const QVariant &value) {
                title = value.toString();
                answered = true;
            });
            // The script's answer comes later through the callback, which needs the event loop to
            // turn. Watching the renderer too lets its end lead to the skip below instead of a
            // timeout.
            QTRY_VERIFY_WITH_TIMEOUT(answered || rendererGone(), 20000);
            if (title != expected)
                QTest::qWait(100);
        }
        // A renderer that ends after the right title was read does not skip the test.
        if (rendererGone() && title != expected)
            QSKIP(qPrintable("the web engine's render process ended (" +
                             form.Page->rendererEnded() + "); it cannot run on this machine"));
        QCOMPARE(title, expected);
        QVERIFY(!pages.requestLines.isEmpty());
        // Just the first request is compared, since a browser may go on to ask for more, such as a
        // site icon.
        QCOMPARE(pages.requestLines.first(),
                 QByteArray("GET /info/LKT00001?pp=LKT00001&mitra=MITRA01 HTTP/1.1"));
        QCOMPARE(form.Page->address().toString(), QString::fromLatin1(InfoPageAddress));
    }

    // Without the module the form is made, the address kept, nothing shown, and the program
    // log says why.
    void missingModuleShowsNothing()
    {
        QTemporaryDir empty;
        const QString missing = empty.filePath("libloket_webpage.so");
        // init() does not set the module file, so the built one is put back further down for the
        // forms made later.
        setWebPageModuleFile(missing);
        InfoPageUrl = "http://127.0.0.1:9/info";
        {
            Tf_WebBrowser form;
            QVERIFY(!form.Page);
            QVERIFY(form.WebBrowser1);
            QCOMPARE(InfoPageAddress, QByteArray("http://127.0.0.1:9/info"));
            form.show();
            QVERIFY(!form.isVisible());
            // exec() must come back by itself with Rejected; a dialog that opened here would wait
            // for a user.
            QCOMPARE(form.exec(), int(QDialog::Rejected));
            QVERIFY(!form.isVisible());
        }
        setWebPageModuleFile(built("libloket_webpage.so"));

        QFile log(LogFolder() + programLogBaseName(ExeFileName()) + "_" +
                  ProgramNow().toString("yyyyMMdd") + ".log");
        QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(log.fileName()));
        const QList<QByteArray> lines = log.readAll().split('\n');
        // The missing path lies in this test's own temporary folder, so other tests' lines do not
        // match. Exactly one is expected although the form was both shown and executed.
        const qsizetype found = std::count_if(lines.cbegin(), lines.cend(), [&](const QByteArray &l) {
            return l.contains("[WebPage] information page not shown: ") &&
                   l.contains(QFile::encodeName(missing));
        });
        QVERIFY2(found == 1, lines.join("\n").constData());

        // The module is found again: the next page opens.
        Tf_WebBrowser again;
        QVERIFY(again.Page);
    }

    // Qt WebEngine is the module's, not the program's.
    void programLinksNoWebEngine()
    {
        const QByteArray program = neededLibraries(built("loket"));
        QVERIFY2(program.contains("libQt6Widgets"), program.constData());
        QVERIFY2(!program.contains("WebEngine"), program.constData());
        const QByteArray module = neededLibraries(built("libloket_webpage.so"));
        QVERIFY2(module.contains("libQt6WebEngineWidgets"), module.constData());
        // Only needed libraries are listed, so the module's own file name does not count as a
        // match; a library of the program would.
        QVERIFY2(!module.contains("loket"), module.constData());
    }
};

// Written out instead of using QTEST_MAIN because the engine's flags and the attribute have to be
// set before QApplication exists.
int main(int argc, char *argv[])
{
    // As tried on these machines: the engine runs offscreen as root only without its sandbox
    // and without the GPU.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    // Qt WebEngine needs shared OpenGL contexts set up before the application object is made, and
    // here it arrives later, with the module.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestWebBrowser test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webbrowser.moc"
