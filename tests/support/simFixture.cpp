/*
 * Runs loket-sim as a child process and gives tests its ports, its logged requests and its control
 * commands. start() launches it and waits for the ready file, whose JSON supplies the port
 * getters, the endpoints and the control connection, so those belong after a successful start. The
 * log queries read the request log from disk on each call and filter what requests() returns. A
 * control command opens its own TCP connection, and a failed start or command leaves its reason in
 * m_error.
 */
#include "simFixture.h"

#include "testSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QThread>

#include <cctype>

namespace
{

// LOKET_SIM, else the build tree CTest names, else beside a program of the build tree (benches).
QString simProgram()
{
    const QString given = qEnvironmentVariable("LOKET_SIM");
    if (!given.isEmpty())
        return given;
    // Without a build folder the path is taken from the running program: one in build/bench looks
    // for build/bench/../sim/loket-sim.
    const QString build = testsupport::buildDir();
    return (build.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/..") : build) +
           QStringLiteral("/sim/loket-sim");
}

QString demoWorld()
{
    return testsupport::sourceDir() + QStringLiteral("/sim/worlds/demo.json");
}

// Field 48 of a product request: the product code and one character, then the customer's ids
// in blocks of 20, then the product's own data. The id stands there as a word of its own.
bool namesCustomer(const QByteArray &field48, const QByteArray &customer)
{
    const QByteArray text = field48.mid(7);
    // The cast matters: isalnum is undefined for negative values, which a plain char above 0x7F
    // can be.
    const auto isWordChar = [](char c) { return std::isalnum(uchar(c)) != 0; };
    // A hit inside a longer word does not end the search. Looking for "123" in "0123 123", the hit
    // at 1 fails because "0" stands before it, and the next one, at 5, matches.
    for (qsizetype at = text.indexOf(customer); at >= 0; at = text.indexOf(customer, at + 1)) {
        const qsizetype end = at + customer.size();
        if ((at == 0 || !isWordChar(text[at - 1])) && (end == text.size() || !isWordChar(text[end])))
            return true;
    }
    return false;
}

bool isManagement(const QJsonObject &request)
{
    return request.value(QLatin1String("mti")).toString() == QLatin1String("0800");
}

} // namespace

SimFixture::SimFixture()
{
    // The simulator's error output appears with the test's own; its standard output stays in the
    // process object.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

SimFixture::~SimFixture()
{
    stop();
}

bool SimFixture::start(const QString &worldFile)
{
    // QProcess cannot start a second program while one runs, so a repeated start replaces the
    // simulator.
    stop();
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString readyPath = m_dir.filePath(QStringLiteral("ready.json"));
    // A ready file left by an earlier start would end the wait below at once and give the old
    // ports.
    QFile::remove(readyPath);
    // The log starts afresh as well, so a `since` position taken before a restart no longer
    // applies.
    QFile::remove(requestLogPath());
    m_process.setProgram(simProgram());
    m_process.setArguments(
        {QStringLiteral("--world"), worldFile.isEmpty() ? demoWorld() : worldFile,
         QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port-base"),
         QStringLiteral("0"), QStringLiteral("--ready-file"), readyPath,
         QStringLiteral("--request-log"), requestLogPath()});
    m_process.start();
    if (!m_process.waitForStarted(5000)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(simProgram(), m_process.errorString());
        return false;
    }
    const QDeadlineTimer deadline(15000);
    while (!QFile::exists(readyPath)) {
        // A simulator that exits early ends the wait without using up the 15 seconds.
        if (m_process.state() != QProcess::Running || deadline.hasExpired()) {
            m_error = QStringLiteral("loket-sim did not get ready (exit code %1)")
                          .arg(m_process.exitCode());
            stop();
            return false;
        }
        // Besides pausing for up to 20 ms, this lets QProcess notice an exit. With a plain sleep
        // and no event loop, state() would stay at Running.
        m_process.waitForFinished(20);
    }
    QFile file(readyPath);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot read the ready file");
        return false;
    }
    m_ready = QJsonDocument::fromJson(file.readAll()).object();
    // Text that does not parse gives a null document, whose object() is empty, so broken JSON and
    // an empty object both end here.
    if (m_ready.isEmpty()) {
        m_error = QStringLiteral("the ready file is not JSON");
        return false;
    }
    return true;
}

bool SimFixture::startWithWorld(const QJsonObject &world)
{
    const QString path = m_dir.filePath(QStringLiteral("world.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(QJsonDocument(world).toJson()) < 0) {
        m_error = QStringLiteral("cannot write the world file");
        return false;
    }
    // Closing flushes the buffered text, so the simulator finds the whole world in the file.
    file.close();
    return start(path);
}

// m_ready is kept, so the port getters go on giving the last ports after a stop.
void SimFixture::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate(); // SIGTERM to this child only
    // A simulator that has not ended 5 seconds after SIGTERM is killed, and the second wait
    // collects it before the process object is reused or destroyed.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

bool SimFixture::running() const
{
    return m_process.state() == QProcess::Running;
}

qint64 SimFixture::pid() const
{
    // 0 when no simulator is running.
    return m_process.processId();
}

quint16 SimFixture::configPort() const
{
    // A missing key gives 0, here and in the other port getters.
    return quint16(m_ready.value(QLatin1String("config")).toInt());
}

quint16 SimFixture::adminPort() const
{
    return quint16(m_ready.value(QLatin1String("admin")).toInt());
}

quint16 SimFixture::entryPort(int entry) const
{
    // The entries are keyed by number as text: entry 1 is looked up as "1".
    return quint16(
        m_ready.value(QLatin1String("entries")).toObject().value(QString::number(entry)).toInt());
}

quint16 SimFixture::controlPort() const
{
    return quint16(m_ready.value(QLatin1String("control")).toInt());
}

QByteArray SimFixture::endpoint(int entry, int timeoutSeconds) const
{
    const quint16 port = entry == 0 ? adminPort() : entryPort(entry);
    return "127.0.0.1:" + QByteArray::number(port) + ':' + QByteArray::number(timeoutSeconds);
}

QByteArray SimFixture::profileEndpoint(int entry, int timeoutSeconds) const
{
    const int ftp = m_ready.value(QLatin1String("ftp")).toInt();
    if (entry != 14 || ftp == 0)
        return endpoint(entry, timeoutSeconds);
    return "127.0.0.1:" + QByteArray::number(ftp) + ':' + QByteArray::number(timeoutSeconds);
}

QString SimFixture::requestLogPath() const
{
    return m_dir.filePath(QStringLiteral("requests.jsonl"));
}

QList<QJsonObject> SimFixture::requests() const
{
    QList<QJsonObject> lines;
    QFile file(requestLogPath());
    // A log that does not exist yet reads as no requests.
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        // A line that does not parse is added as an empty object, so it still counts in the size
        // of the list.
        if (!line.isEmpty())
            lines.append(QJsonDocument::fromJson(line).object());
    }
    return lines;
}

QList<QJsonObject> SimFixture::requests(int since, const QByteArray &customer) const
{
    QList<QJsonObject> found;
    const QList<QJsonObject> all = requests();
    // `since` counts lines of the whole log, not matches: 3 starts at index 3, the fourth request.
    // A value past the end gives an empty list.
    for (qsizetype i = since; i < all.size(); ++i) {
        // The empty test comes first: without a customer, management requests are kept too, and
        // namesCustomer() is not called with an empty id.
        if (customer.isEmpty() || (!isManagement(all[i]) && namesCustomer(field(all[i], 48), customer)))
            found.append(all[i]);
    }
    return found;
}

QList<QJsonObject> SimFixture::transactions(const QByteArray &processingCode, int since) const
{
    QList<QJsonObject> found;
    for (const QJsonObject &request : requests(since)) {
        if (!isManagement(request) && field(request, 3) == processingCode)
            found.append(request);
    }
    return found;
}

QList<QJsonObject> SimFixture::management(const QByteArray &code, int since) const
{
    QList<QJsonObject> found;
    for (const QJsonObject &request : requests(since)) {
        if (isManagement(request) && field(request, 70) == code)
            found.append(request);
    }
    return found;
}

QJsonObject SimFixture::lastRequest() const
{
    const QList<QJsonObject> lines = requests();
    return lines.isEmpty() ? QJsonObject() : lines.last();
}

bool SimFixture::waitForRequests(int count, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    // count is the total in the log, not the number of new requests: to wait for one more after 4,
    // pass 5.
    while (requests().size() < count) {
        if (deadline.hasExpired())
            return false;
        // This sleeps without running an event loop, so a client on this thread that depends on
        // events makes no progress meanwhile.
        QThread::msleep(10);
    }
    return true;
}

QByteArray SimFixture::field(const QJsonObject &request, int n)
{
    // A missing field, or one that is not a JSON string, gives the same empty array as a field
    // logged empty.
    return request.value(QLatin1String("fields"))
        .toObject()
        .value(QString::number(n))
        .toString()
        .toLatin1();
}

QByteArray SimFixture::rawBytes(const QJsonObject &request)
{
    return QByteArray::fromHex(request.value(QLatin1String("raw_hex")).toString().toLatin1());
}

QJsonObject SimFixture::control(const QJsonObject &command)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), controlPort());
    if (!socket.waitForConnected(5000)) {
        m_error = QStringLiteral("control port: %1").arg(socket.errorString());
        // Failures here take the shape of a refusal by the simulator, so callers need to test just
        // "ok".
        return {{"ok", false}, {"error", m_error}};
    }
    // The newline ends the command; compact JSON has no line breaks of its own, so a command is
    // one line.
    socket.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    // Placing a release signs the whole program (tens of MB in a debug build): seconds on a
    // loaded machine.
    while (!socket.canReadLine()) {
        // The 30 seconds apply to each wait for more data, not to the answer as a whole.
        if (!socket.waitForReadyRead(30000)) {
            m_error = QStringLiteral("control port gave no answer");
            return {{"ok", false}, {"error", m_error}};
        }
    }
    const QJsonObject answer = QJsonDocument::fromJson(socket.readLine()).object();
    // An answer without "ok" counts as a refusal. Success leaves m_error alone, so it may still
    // hold the text of an earlier failure.
    if (!answer.value(QLatin1String("ok")).toBool())
        m_error = answer.value(QLatin1String("error")).toString();
    return answer;
}

bool SimFixture::reset(const QJsonObject &world)
{
    QJsonObject command{{"cmd", "reset"}};
    // An empty object stands for "no world given", so an empty world cannot be sent this way.
    if (!world.isEmpty())
        command.insert("world", world);
    return control(command).value(QLatin1String("ok")).toBool();
}

bool SimFixture::addFault(const QJsonObject &fault)
{
    return control({{"cmd", "fault"}, {"fault", fault}}).value(QLatin1String("ok")).toBool();
}

bool SimFixture::clearFaults()
{
    return control({{"cmd", "clear_faults"}}).value(QLatin1String("ok")).toBool();
}
