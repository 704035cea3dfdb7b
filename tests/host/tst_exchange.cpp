// Exchanges of the data module against loket-sim on loopback: the bytes on the wire, answers
// in pieces, kept connections, and what the cashier sees and the log keeps when one fails.

#include "host/classIsoZUV.h"
#include "host/hostChannel.h"
#include "host/u_DM.h"
#include "host/u_ProsesThread.h"

#include "common/uSharedState.h"

#include "scriptedDialogs.h"
#include "simFixture.h"
#include "testHome.h"
#include "testLogs.h"
#include "testSupport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// Builds a request whose processing code in field 3 is the part the tests vary. Pack() puts two
// header bytes in front of the message, so the result is ready to send.
QByteArray transactionMessage(const QByteArray &processingCode)
{
    TIsoZUV m;
    m.SetBit(3, processingCode);
    m.SetBit(11, "020304");
    m.SetBit(48, "1003010" + QByteArray("512345678901"));
    return m.Pack(1, QByteArray());
}

// The box wraps each failure text in the same frame, with a bare CR as line break. The tests
// compare the whole text, so a change of the frame has to be made here too.
QByteArray failureText(const QByteArray &text)
{
    return "Ada kegagalan proses sistem\rPenyebab --> " + text;
}

// A loopback listener whose queue is full: it takes no more connections and answers no SYN, so
// a connect to it stays under way.
class SilentListener
{
public:
    SilentListener()
    {
        // The address starts out as zeros, and port 0 lets the kernel pick a free one.
        // getsockname() then writes the chosen port back into the address, which the fillers need
        // for their connects.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
            ::listen(m_listener, 0) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        // The fillers take up the queue of the listener, which never accepts. They are
        // non-blocking because a connect that finds the queue full would otherwise hold up the
        // constructor.
        for (int &filler : m_fillers) {
            filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ::connect(filler, reinterpret_cast<sockaddr *>(&address), length);
        }
        // Set as the last step, so a listener that could not be set up keeps port 0 and the test
        // can tell.
        m_port = ntohs(address.sin_port);
    }
    // After a failed set-up some descriptors may still be -1; close() then merely returns an
    // error.
    ~SilentListener()
    {
        for (int filler : m_fillers)
            ::close(filler);
        ::close(m_listener);
    }
    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    int m_fillers[2] = {-1, -1};
    quint16 m_port = 0;
};

} // namespace

// Lets the kind of failure be a column of the data tables; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(ExchangeFailure)

class TestExchange : public QObject
{
    Q_OBJECT

private:
    // Declared before the simulator and so destroyed after it, which keeps the directory in place
    // while the simulator shuts down.
    QTemporaryDir home;
    SimFixture sim;
    TDM *dm = nullptr;

    // The transaction-activity log, unscrambled, oldest line first.
    QList<QByteArray> activityLines() const { return testsupport::activityLines(home.path()); }

    // Shortcut for tests that judge an exchange by its answer; it drops the kind of failure that
    // SendToHost() returns. Tests that need the kind call the data module directly.
    QByteArray send(const QByteArray &message, bool showBusy = true, bool timeoutBox = false)
    {
        QByteArray answer;
        dm->SendToHost(message, showBusy, timeoutBox, answer);
        return answer;
    }

private slots:
    // The private home comes first, so that the simulator and the data module start with it in
    // place and the log lands where activityLines() looks. Making the data module also sets the
    // global DM, which the last line checks.
    void initTestCase()
    {
        QVERIFY(testsupport::usePrivateHome(home));
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        dm = new TDM(this);
        QCOMPARE(DM, dm);
    }

    void init()
    {
        // Besides the shared state, the socket has to be dropped: SelectHost() keeps a live
        // connection to the same port, and a test could otherwise go on with the connection of the
        // one before.
        ResetSharedState();
        dm->cliSock->abort();
        MessageScript::clear();
        QVERIFY(sim.clearFaults());
        // The failure tests compare the whole log, so lines of earlier tests must be gone.
        QDir(home.filePath("logging")).removeRecursively();
    }

    // A queued answer that is left over means that an expected box did not appear.
    void cleanup() { QCOMPARE(MessageScript::pending(), 0); }

    void requestGoesOutFramedInEbcdic()
    {
        // "0200", a 16-digit bitmap, field 3 and an LLLVAR field 48 of 121: a body of 150.
        TIsoZUV m;
        m.SetBit(3, "380000");
        m.SetBit(48, QByteArray(121, 'A'));
        const QByteArray message = m.Pack(1, QByteArray());
        // The body adds up as 4 + 16 + 6 + 3 + 121 = 150, and the length header takes two bytes
        // more.
        QCOMPARE(message.size(), 152);

        const int before = int(sim.requests().size());
        dm->SelectHost(sim.endpoint(1, 5));
        // In the answer, XX stands where the two header bytes were, so the message type starts at
        // the third character.
        QVERIFY(send(message).startsWith("XX0210"));
        // The answer may be here before the simulator's list shows the request, so the test waits
        // for the entry before reading it.
        QVERIFY(sim.waitForRequests(before + 1));
        const QJsonObject request = sim.lastRequest();
        const QByteArray raw = SimFixture::rawBytes(request);
        QCOMPARE(raw.size(), 152);
        // 0x0098 is 152, so the header counts its own two bytes; F0 F2 F0 F0 is "0200" in EBCDIC.
        // The length 6 is given because the literal begins with a zero byte and would otherwise
        // end up empty.
        QCOMPARE(raw.left(6), QByteArray("\x00\x98\xF0\xF2\xF0\xF0", 6));
        QCOMPARE(raw.right(121), QByteArray(121, '\xC1'));
        QCOMPARE(request.value("entry").toInt(), 1);
        QCOMPARE(SimFixture::field(request, 3), QByteArray("380000"));
        QCOMPARE(SimFixture::field(request, 48), QByteArray(121, 'A'));
    }

    // The header of an answer counts itself as well: 0x001C is 28, two bytes and 26 letters, and
    // 0x1772 is 6002, two bytes and 6,000 letters.
    void answerFrameComesBackAsXX_data()
    {
        QTest::addColumn<QByteArray>("rawHex");
        QTest::addColumn<QByteArray>("answer");
        // 00 1C and "A" to "Z" in EBCDIC.
        QTest::newRow("A to Z") << QByteArray("001C C1C2C3C4C5C6C7C8C9 D1D2D3D4D5D6D7D8D9 "
                                              "E2E3E4E5E6E7E8E9")
                                << QByteArray("XXABCDEFGHIJKLMNOPQRSTUVWXYZ");
        // More than one read takes: 17 72 and 6,000 times "A".
        QTest::newRow("longer than a read") << "1772" + QByteArray("C1").repeated(6000)
                                            << "XX" + QByteArray(6000, 'A');
    }

    void answerFrameComesBackAsXX()
    {
        QFETCH(QByteArray, rawHex);
        // The bytes replace the simulator's normal answer for one request, so header and body can
        // be set freely.
        QVERIFY(sim.addFault({{"entry", 2}, {"count", 1}, {"raw_hex", QString::fromLatin1(rawHex)}}));
        dm->SelectHost(sim.endpoint(2, 5));
        QTEST(send(testsupport::echoMessage()), "answer");
    }

    // The shortest time shows that the pauses really took place. Three pieces have two pauses
    // between them, 600 ms in all, and the limit of 500 leaves some room.
    void answerInPiecesArrivesWhole_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<int>("minElapsedMs");
        QTest::newRow("three pieces 300 ms apart")
            << QJsonObject{{"entry", 3}, {"count", 1}, {"pieces", 3}, {"pause_ms", 300}} << 500;
        // The header itself comes in two reads, and the body in as many as it has bytes.
        QTest::newRow("a byte at a time")
            << QJsonObject{{"entry", 3}, {"count", 1}, {"piece_bytes", 1}, {"pause_ms", 3}} << 100;
    }

    void answerInPiecesArrivesWhole()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(int, minElapsedMs);
        QVERIFY(sim.addFault(fault));
        dm->SelectHost(sim.endpoint(3, 5));
        QElapsedTimer clock;
        clock.start();
        // The reads have to be put together until the announced length is reached; the fields
        // checked below would be wrong or missing if the first piece were taken for the whole.
        const QByteArray answer = send(testsupport::echoMessage("001"));
        QVERIFY(clock.elapsed() >= minElapsedMs);
        QVERIFY2(answer.startsWith("XX"), answer.constData());
        TIsoZUV reply;
        reply.Unpack(answer.mid(2));
        QCOMPARE(reply.GetBit(0), QByteArray("0810"));
        QCOMPARE(reply.GetBit(39), QByteArray("00"));
        QCOMPARE(reply.GetBit(70), QByteArray("001"));
        QCOMPARE(reply.GetBit(11), QByteArray("020304"));
    }

    void selectHostKeepsLiveConnectionAndDropsItForNewPort()
    {
        dm->SelectHost(sim.endpoint(4, 5));
        QVERIFY(dm->cliSock->connected());
        // The local port identifies the connection: it stays the same while the connection is kept
        // and differs after a new connect.
        const quint16 firstLocal = dm->cliSock->localPort();
        dm->SelectHost(sim.endpoint(4, 5));
        QCOMPARE(dm->cliSock->localPort(), firstLocal);
        QCOMPARE(CurrentPort, QByteArray::number(sim.entryPort(4)));

        // The kept connection carries the next exchange, which closes it.
        const int before = int(sim.requests().size());
        QVERIFY(send(testsupport::echoMessage()).startsWith("XX0810"));
        QVERIFY(sim.waitForRequests(before + 1));
        // The simulator saw the request come from the port noted at the start, so the exchange
        // used the kept connection and did not open another.
        QCOMPARE(sim.lastRequest().value("client_port").toInt(), int(firstLocal));
        // An exchange ends with the socket closed, so a connection serves one request and the next
        // SelectHost() has to connect again.
        QVERIFY(!dm->cliSock->connected());

        dm->SelectHost(sim.endpoint(4, 5));
        const quint16 secondLocal = dm->cliSock->localPort();
        QVERIFY(secondLocal != firstLocal);
        // A different port drops the live connection, and the third part of the endpoint replaces
        // the read timeout: 7 seconds become 7000 ms.
        dm->SelectHost(sim.endpoint(5, 7));
        QVERIFY(dm->cliSock->connected());
        QCOMPARE(dm->cliSock->peerPort(), sim.entryPort(5));
        QCOMPARE(CurrentPort, QByteArray::number(sim.entryPort(5)));
        QCOMPARE(ReadTimeoutMs, 7000);
        QVERIFY(send(testsupport::echoMessage()).startsWith("XX0810"));
        QCOMPARE(sim.lastRequest().value("entry").toInt(), 5);
    }

    void failedExchange_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("timeoutBox");
        QTest::addColumn<QByteArray>("error");
        QTest::addColumn<bool>("boxShown");
        QTest::addColumn<ExchangeFailure>("failure");
        const QByteArray timedOut = hostchannel::ReadTimedOut;
        const auto late_ = ExchangeFailure::TimedOut;
        const auto cut = ExchangeFailure::Cut;
        // The answer comes after 2500 ms, while failedExchange() selects the host with a timeout
        // of one second.
        const QJsonObject late{{"entry", 6}, {"count", 1}, {"delay_ms", 2500}};
        QTest::newRow("payment timeout")
            << late << transactionMessage("180000") << true << timedOut << true << late_;
        QTest::newRow("inquiry timeout")
            << late << transactionMessage("380000") << false << timedOut << false << late_;
        // The box is asked for, yet an echo that times out shows none; the kind of message counts
        // as well as the argument.
        QTest::newRow("echo never gets the box")
            << late << testsupport::echoMessage() << true << timedOut << false << late_;
        // The header promises ten bytes more than are sent, so the reader waits for the rest until
        // its time is up. That makes it a timeout and not a cut answer.
        QTest::newRow("header announces more than comes")
            << QJsonObject{{"entry", 6}, {"count", 1}, {"header_delta", 10}}
            << transactionMessage("180000") << true << timedOut << true << late_;
        // Here the connection ends before the announced length is reached. The kind is Cut, but
        // the cashier sees the same timeout box.
        QTest::newRow("body cut short") << QJsonObject{{"entry", 6}, {"count", 1}, {"cut_bytes", 5}}
                                        << transactionMessage("180000") << true
                                        << QByteArray(hostchannel::ClosedEarly) << true << cut;
        // A length of 1 is less than the two header bytes it must include, so it is refused at
        // once without waiting for a body.
        QTest::newRow("header below its own size")
            << QJsonObject{{"entry", 6}, {"count", 1}, {"raw_hex", "0001F0F0"}}
            << transactionMessage("380000") << false << QByteArray(hostchannel::BadLengthHeader)
            << false << cut;
    }

    void failedExchange()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(QByteArray, message);
        QFETCH(bool, timeoutBox);
        QFETCH(QByteArray, error);
        QFETCH(bool, boxShown);
        QFETCH(ExchangeFailure, failure);
        QVERIFY(sim.addFault(fault));
        dm->SelectHost(sim.endpoint(6, 1));
        // Queued just for rows that expect a box, because cleanup() fails on an answer nobody
        // took.
        if (boxShown)
            MessageScript::queue(MessageButton::OK);

        QElapsedTimer clock;
        clock.start();
        QByteArray answer;
        QCOMPARE(dm->SendToHost(message, true, timeoutBox, answer), failure);
        // The caller's answer is the word ERROR followed directly by the socket's text, so a test
        // for success must look at the beginning.
        QCOMPARE(answer, "ERROR" + error);
        // Less than the delay of 2500 ms, so the exchange gave up by itself and did not sit out
        // the late answer.
        QVERIFY(clock.elapsed() < 2400);
        QCOMPARE(MessageScript::shown().size(), boxShown ? 1 : 0);
        if (boxShown) {
            QCOMPARE(MessageScript::last().label, QByteArray("U03:W-TR:99"));
            QCOMPARE(MessageScript::last().text,
                     failureText("Proses Timeout.\r\rUlangi sekali lagi !"));
        }
        // The line names the kind as well as the socket's text.
        QCOMPARE(activityLines(), QList<QByteArray>{"[Conn S/W] " + error + " (" +
                                                    exchangeFailureName(failure) + ")"});
        QVERIFY(!dm->cliSock->connected());
    }

    void peerClosingWithoutAnswerGivesXX()
    {
        QVERIFY(sim.addFault({{"entry", 7}, {"count", 1}, {"no_answer", true}}));
        dm->SelectHost(sim.endpoint(7, 5));
        QByteArray answer;
        // A peer that closes without sending a byte is a kind of its own: the answer is a bare XX
        // with nothing behind it, and there is neither a box nor a log line. A caller that looks
        // at XX alone would take it for an answer.
        QCOMPARE(dm->SendToHost(transactionMessage("180000"), true, true, answer),
                 ExchangeFailure::Closed);
        QCOMPARE(answer, QByteArray("XX"));
        QVERIFY(MessageScript::shown().isEmpty());
        QVERIFY(activityLines().isEmpty());
    }

    void noConnectionGivesErrorQuietly()
    {
        // Sets the target directly and skips SelectHost(), so SendToHost() has to connect by
        // itself. When that fails the answer is ERROR without a text, and no box or log line
        // appears.
        CurrentHost = "127.0.0.1";
        CurrentPort = QByteArray::number(testsupport::closedPort());
        QByteArray answer;
        QCOMPARE(dm->SendToHost(transactionMessage("180000"), true, true, answer),
                 ExchangeFailure::ConnectFailed);
        QCOMPARE(answer, QByteArray("ERROR"));
        QVERIFY(MessageScript::shown().isEmpty());
        QVERIFY(activityLines().isEmpty());
    }

    void selectHostFailureShowsBoxAndLogs_data()
    {
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("minElapsedMs");
        QTest::newRow("refused") << QByteArray("127.0.0.1") << false
                                 << QByteArray("Connection refused") << 0;
        QTest::newRow("a name looked up, refused")
            << QByteArray("localhost") << false << QByteArray("Connection refused") << 0;
        // Refused by the lookup itself: nothing leaves the machine.
        QTest::newRow("a name that cannot be")
            << QByteArray("a..b") << false << QByteArray("Host not found") << 0;
        // The connect is neither taken nor refused, so the call has to last at least the full
        // connect timeout.
        QTest::newRow("no answer to the connect")
            << QByteArray("127.0.0.1") << true << QByteArray(hostchannel::ConnectTimedOut)
            << hostchannel::SelectConnectTimeoutMs;
    }

    void selectHostFailureShowsBoxAndLogs()
    {
        QFETCH(QByteArray, host);
        QFETCH(bool, silent);
        QFETCH(QByteArray, text);
        QFETCH(int, minElapsedMs);
        SilentListener listener;
        // Refusal needs a port on which nobody listens; the silent row takes the listener's. Port
        // 0 would mean that no usable port was found.
        const quint16 port = silent ? listener.port() : testsupport::closedPort();
        QVERIFY(port != 0);
        MessageScript::queue(MessageButton::OK);
        QElapsedTimer clock;
        clock.start();
        dm->SelectHost(host + ':' + QByteArray::number(port) + ":5");
        QVERIFY(clock.elapsed() >= minElapsedMs);
        // The upper limit moves with the row: a refusal must be reported within 1.5 seconds, and a
        // silent server within 1.5 seconds after the timeout.
        QVERIFY(clock.elapsed() < minElapsedMs + 1500);
        QCOMPARE(MessageScript::shown().size(), 1);
        // The box has one general text for all causes, while the log line keeps the particular
        // reason.
        QCOMPARE(MessageScript::last().text,
                 failureText("Gagal Koneksi Ke Server\r\rUlangi sekali lagi !"));
        QCOMPARE(activityLines(),
                 QList<QByteArray>{"[Conn S/W] " + text + " (connect failed)"});
        QVERIFY(!dm->cliSock->connected());
    }

    void readTimeoutOfEndpoint_data()
    {
        QTest::addColumn<QByteArray>("timeout");
        QTest::addColumn<int>("readTimeoutMs");
        QTest::newRow("seconds") << QByteArray("7") << 7000;
        // Zero does not switch the timeout off: like a missing or unreadable number it becomes
        // 60000 ms, so no read waits for ever.
        QTest::newRow("zero waits finitely") << QByteArray("0") << 60000;
        QTest::newRow("no number") << QByteArray("abc") << 60000;
        QTest::newRow("missing") << QByteArray() << 60000;
    }

    void readTimeoutOfEndpoint()
    {
        QFETCH(QByteArray, timeout);
        // For the row "missing" the endpoint ends in a colon with nothing behind it.
        dm->SelectHost("127.0.0.1:" + QByteArray::number(sim.entryPort(8)) + ':' + timeout);
        QTEST(ReadTimeoutMs, "readTimeoutMs");
    }

    void adminAndReportingExchanges()
    {
        // SendToAdmin() takes its target from this global, while SendToReporting() is given host,
        // port and timeout as arguments. Both go to the simulator's admin port here.
        AdminEndpoint = sim.endpoint(0, 5);
        QByteArray answer;
        dm->SendToAdmin(testsupport::echoMessage("200"), true, answer);
        QVERIFY2(answer.startsWith("XX0810"), answer.constData());
        QCOMPARE(sim.lastRequest().value("role").toString(), QString("admin"));

        answer.clear();
        dm->SendToReporting(testsupport::echoMessage("509"), "127.0.0.1",
                            QByteArray::number(sim.adminPort()), "5", answer);
        QVERIFY2(answer.startsWith("XX0810"), answer.constData());
        QCOMPARE(SimFixture::field(sim.lastRequest(), 70), QByteArray("509"));
    }

    void adminAndReportingFailures_data()
    {
        QTest::addColumn<bool>("reporting");
        QTest::addColumn<QByteArray>("timeout");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<ExchangeFailure>("failure");
        const QByteArray admin = "Gagal Koneksi Ke Server Adminitrasi\r\rUlangi sekali lagi !";
        const QByteArray report = "Gagal Koneksi Ke Server Reporting\r\rUlangi sekali lagi !";
        const QJsonObject none;
        // These faults are tied to the admin role, which also serves the reporting rows because
        // they use the same port.
        const QJsonObject hangUp{{"role", "admin"}, {"count", 1}, {"no_answer", true}};
        const QJsonObject cut{{"role", "admin"}, {"count", 1}, {"cut_bytes", 5}};
        const auto connect = ExchangeFailure::ConnectFailed;
        // On failure the admin call leaves the caller's answer as it was, which the text "kept"
        // shows. The reporting rows start with an empty answer and end with one.
        QTest::newRow("admin refused") << false << QByteArray("5") << false << none << admin
                                       << QByteArray("kept") << connect;
        // The server could be reached, but a timeout that is no number counts as a failed connect.
        // SelectHost() differs here: it falls back to 60000 ms.
        QTest::newRow("admin timeout no number") << false << QByteArray("x") << true << none
                                                 << admin << QByteArray("kept") << connect;
        // A server that hangs up brings a box and a log line here, where SendToHost() gives a
        // quiet XX.
        QTest::newRow("admin closes without answering")
            << false << QByteArray("5") << true << hangUp << admin << QByteArray("kept")
            << ExchangeFailure::Closed;
        QTest::newRow("admin cuts its answer") << false << QByteArray("5") << true << cut << admin
                                               << QByteArray("kept") << ExchangeFailure::Cut;
        QTest::newRow("reporting refused") << true << QByteArray("5") << false << none << report
                                           << QByteArray() << connect;
        // Digits followed by a letter are no number either; the 5 is not picked out.
        QTest::newRow("reporting timeout no number") << true << QByteArray("5s") << true << none
                                                     << report << QByteArray() << connect;
        QTest::newRow("reporting closes without answering")
            << true << QByteArray("5") << true << hangUp << report << QByteArray()
            << ExchangeFailure::Closed;
    }

    void adminAndReportingFailures()
    {
        QFETCH(bool, reporting);
        QFETCH(QByteArray, timeout);
        QFETCH(bool, reachable);
        QFETCH(QJsonObject, fault);
        QFETCH(QByteArray, text);
        QFETCH(ExchangeFailure, failure);
        if (!fault.isEmpty())
            QVERIFY(sim.addFault(fault));
        const QByteArray port =
            QByteArray::number(reachable ? sim.adminPort() : testsupport::closedPort());
        // Taken before the call, so that the end of the test can tell a request that was sent from
        // one that never left.
        const int before = int(sim.requests().size());
        MessageScript::queue(MessageButton::OK);
        QByteArray answer = reporting ? "" : "kept";
        if (reporting) {
            QCOMPARE(dm->SendToReporting(testsupport::echoMessage("509"), "127.0.0.1", port,
                                         timeout, answer),
                     failure);
        } else {
            AdminEndpoint = "127.0.0.1:" + port + ':' + timeout;
            QCOMPARE(dm->SendToAdmin(testsupport::echoMessage("501"), false, answer), failure);
        }
        QTEST(answer, "answer");
        QCOMPARE(MessageScript::shown().size(), 1);
        QCOMPARE(MessageScript::last().text, failureText(text));
        // One line, naming the kind.
        QCOMPARE(activityLines().size(), 1);
        QVERIFY(activityLines()[0].startsWith("[Conn S/W] "));
        QVERIFY2(activityLines()[0].endsWith(QByteArray(" (") + exchangeFailureName(failure) + ')'),
                 activityLines()[0].constData());
        // A timeout that is no number sends nothing; a server that hung up had the request.
        if (!fault.isEmpty())
            QVERIFY(sim.waitForRequests(before + 1));
        else if (reachable)
            QCOMPARE(int(sim.requests().size()), before);
    }

    // While an answer is awaited timers run and the busy window is up, but a second exchange
    // started from a timer is refused instead of sharing the socket.
    void exchangeInProgressRefusesAnother()
    {
        TF_ProsesThread busyWindow;
        // The data module reaches the busy window through this global, so pointing it at a local
        // window lets the test read the depth.
        F_ProsesThread = &busyWindow;
        // The answer is held back for 600 ms and the timer below fires after 150, so the nested
        // calls fall in the middle of the outer exchange.
        QVERIFY(sim.addFault({{"entry", 9}, {"count", 1}, {"delay_ms", 600}}));
        dm->SelectHost(sim.endpoint(9, 5));
        const int before = int(sim.requests().size());

        bool timerRan = false;
        int depthDuring = -1;
        // The starting values are ones a refused call would not produce, so a call that did
        // nothing can be told from one that was refused.
        QByteArray nestedHost = "untouched", nestedAdmin = "untouched";
        ExchangeFailure hostFailure = ExchangeFailure::None, adminFailure = ExchangeFailure::None;
        AdminEndpoint = sim.endpoint(0, 5);
        // Runs from the event loop that turns inside send(). A failed QVERIFY in here leaves just
        // the lambda, so the results are carried out in variables and checked after the exchange.
        QTimer::singleShot(150, this, [&] {
            timerRan = true;
            depthDuring = busyWindow.busyDepth();
            QVERIFY(TDM::exchangeRunning());
            hostFailure = dm->SendToHost(testsupport::echoMessage(), true, true, nestedHost);
            adminFailure = dm->SendToAdmin(testsupport::echoMessage("200"), true, nestedAdmin);
            dm->SelectHost(sim.endpoint(10, 5));
        });
        const QByteArray answer = send(testsupport::echoMessage(), true, false);
        // Reset before the comparisons, since a failing one returns at once and destroys the local
        // window while the global would still point to it.
        F_ProsesThread = nullptr;

        QVERIFY(timerRan);
        // One level while waiting and none afterwards: the outer exchange raises the window once
        // and takes it down again.
        QCOMPARE(depthDuring, 1);
        QCOMPARE(busyWindow.busyDepth(), 0);
        QVERIFY2(answer.startsWith("XX0810"), answer.constData());
        // The two refusals look different to the caller: SendToHost() writes ERROR and a reason
        // into the answer, SendToAdmin() leaves it alone. The returned kind is the same for both.
        QCOMPARE(nestedHost, QByteArray("ERROR") + hostchannel::ExchangeRefused);
        QCOMPARE(nestedAdmin, QByteArray("untouched"));
        QCOMPARE(hostFailure, ExchangeFailure::Refused);
        QCOMPARE(adminFailure, ExchangeFailure::Refused);
        // The nested SelectHost() was refused too, so the target is still entry 9 and the socket
        // in use was not taken away.
        QCOMPARE(CurrentPort, QByteArray::number(sim.entryPort(9)));
        QVERIFY(!TDM::exchangeRunning());
        QVERIFY(MessageScript::shown().isEmpty());
        // One request in all: none of the nested calls reached the simulator.
        QCOMPARE(int(sim.requests().size()), before + 1);
    }
};

QTEST_MAIN(TestExchange)
#include "tst_exchange.moc"
