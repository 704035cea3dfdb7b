/*
 * Runs the built client against a simulator inside a temporary folder, hands it scripted steps
 * through a preloaded probe and reads back the files it leaves. start() comes first: it loads the
 * world, starts the simulator and writes the settings; launch() then writes a step file and starts
 * the process, and the waits poll what the probe writes. m_launches numbers the step and output
 * files, so launches do not mix, while probe.txt runs on through all of them. Once m_followed is
 * set, pid(), kill() and waitForExit() turn from the child process to a copy that is not a child.
 * Failures pass through fail(), which keeps the message and logs the details.
 */
#include "demoRun.h"

#include "platform/registry.h"

#include "simFixture.h"
#include "simReleaseKey.h"
#include "testSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSettings>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/types.h>

namespace testsupport
{

namespace
{

// A file that is missing or cannot be opened reads as empty, so the polling code needs no special
// case for one the client has not written yet.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// A process that ended but was not reaped yet (its parent gone) counts as ended.
bool alive(qint64 pid)
{
    // Signal 0 sends nothing and only asks whether the process exists. The test for 0 and below
    // must come first, because kill() takes such numbers as process groups and not as one process.
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
    // The program name stands in parentheses and may itself hold blanks or a ")", so the state is
    // looked for after the last one. In "123 (loket) Z 1" that is index 10, and the state letter
    // is at 12.
    const qsizetype end = stat.lastIndexOf(')');
    // Z marks a process that has ended but was not reaped. If the file could not be read, the
    // answer of kill() above stands and the process counts as alive.
    return end < 0 || stat.mid(end + 2, 1) != "Z";
}

// Waits (running the event loop) until done() or the deadline.
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tried before the deadline, so it is evaluated at least once and a success
    // at the last moment still counts. The wait runs the event loop, which QProcess needs to
    // notice that its child has ended.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

QString unescaped(const QByteArray &text)
{
    // Undoes the probe's escaping pair by pair. A backslash takes the next character with it, so
    // an escaped backslash followed by n stays a backslash and an n and does not turn into a line
    // break. A single backslash at the very end is kept.
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return QString::fromUtf8(out);
}

// A grid row's cells are split on "|" that the probe did not escape.
QString rowText(const QByteArray &text)
{
    // Splitting has to come before unescaping, since afterwards an escaped pipe and a separator
    // would look alike. Escaped pairs are copied untouched and resolved at the end: a\|b|c becomes
    // the cells "a|b" and "c", with a tab between them.
    QByteArray cells;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            cells += text.mid(i, 2);
            ++i;
        } else {
            cells += text[i] == '|' ? '\t' : text[i];
        }
    }
    return unescaped(cells);
}

} // namespace

DemoRun::DemoRun()
{
    // LOKET_WALK_KEEP=1 keeps the run's folder (probe file, logs, receipts) for a look.
    if (qEnvironmentVariableIntValue("LOKET_WALK_KEEP") == 1) {
        m_dir.setAutoRemove(false);
        qInfo("walk files in %s", qPrintable(m_dir.path()));
    }
}

DemoRun::~DemoRun()
{
    // The simulator's log is copied only when the folder is kept, and it is done here because the
    // simulator is destroyed after this body.
    if (m_sim && !m_dir.autoRemove())
        QFile::copy(m_sim->requestLogPath(), path(QStringLiteral("requests.jsonl")));
    // Two processes may be left. QProcess knows only the child, so the followed copy has to be
    // killed by its pid; a pid of 0 fails alive() and is skipped.
    for (const qint64 pid : {m_followed, m_client ? m_client->processId() : 0}) {
        if (alive(pid))
            ::kill(pid_t(pid), SIGKILL);
    }
    // Reaps the killed child before the members go. They are destroyed in reverse order of
    // declaration: the process, then the simulator, then the folder.
    if (m_client)
        m_client->waitForFinished(5000);
}

// Always returns false, so callers can write "return fail(...)" or put it behind "||".
bool DemoRun::fail(const QString &why)
{
    // The test's own message is cut short; the whole story goes to the log.
    m_error = why;
    qWarning("%s%s", qPrintable(why), qPrintable(diagnosis()));
    return false;
}

QString DemoRun::errorString() const
{
    return m_error;
}

// Shows the end of both logs, at most 25 probe lines and 3000 bytes of output. The output is that
// of the latest launch, while the probe lines may reach back into earlier ones.
QString DemoRun::diagnosis() const
{
    QByteArrayList probe = probeLines();
    if (probe.size() > 25)
        probe = probe.mid(probe.size() - 25);
    QByteArray output = readAll(path(QStringLiteral("client-%1.out").arg(m_launches)));
    if (output.size() > 3000)
        output = output.right(3000);
    return QStringLiteral("\n--- probe (last lines):\n%1\n--- client output:\n%2")
        .arg(QString::fromUtf8(probe.join('\n')), QString::fromLocal8Bit(output));
}

bool DemoRun::start(const DemoOptions &options)
{
    if (!m_dir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    const QString worldFile = options.worldFile.isEmpty()
                                  ? sourceDir() + QStringLiteral("/sim/worlds/demo.json")
                                  : options.worldFile;
    // A missing file and broken JSON both end up as an empty object, so the one check below covers
    // them.
    m_world = QJsonDocument::fromJson(readAll(worldFile)).object();
    if (m_world.isEmpty())
        return fail(QStringLiteral("no world in %1").arg(worldFile));
    // The changes are made before the simulator starts and before writeSettings() looks up the
    // payment point, so both work on the same changed world.
    if (options.change)
        options.change(m_world);
    m_point = options.point;
    m_screen = options.screen;
    m_ownCopy = options.ownCopy;
    m_pagePrinter = options.pagePrinter;
    m_sim = std::make_unique<SimFixture>();
    if (!m_sim->startWithWorld(m_world))
        return fail(m_sim->errorString());
    for (const char *folder : {"config/loket", "data", "home", "runtime", "user", "bin"}) {
        if (!QDir(m_dir.path()).mkpath(QString::fromLatin1(folder)))
            return fail(QStringLiteral("cannot make %1").arg(QString::fromLatin1(folder)));
    }
    // The copy comes with its modules, as an installation has them beside the program.
    for (const char *name : {"loket", "libloket_printing.so", "libloket_webpage.so"}) {
        const QString copy = path(QStringLiteral("bin/") + QString::fromLatin1(name));
        if (m_ownCopy &&
            !QFile::copy(buildDir() + QStringLiteral("/src/app/") + QString::fromLatin1(name), copy))
            return fail(QStringLiteral("cannot copy the client to %1").arg(copy));
    }
    // Qt refuses a runtime folder others may read.
    QFile::setPermissions(path(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // One screen at 96 dpi with a pixel ratio of 1, so that widget sizes are not scaled.
    const QJsonObject screens{
        {"screens", QJsonArray{QJsonObject{{"name", "main"},
                                           {"x", 0},
                                           {"y", 0},
                                           {"width", m_screen.width()},
                                           {"height", m_screen.height()},
                                           {"logicalDpi", 96},
                                           {"logicalBaseDpi", 96},
                                           {"dpr", 1}}}}};
    if (!writeAll(path(QStringLiteral("screens.json")), QJsonDocument(screens).toJson()))
        return fail(QStringLiteral("cannot write screens.json"));
    // Comes last because the settings hold port numbers that are known only once the simulator
    // runs.
    return writeSettings();
}

bool DemoRun::writeSettings()
{
    QJsonObject point;
    // The payment point's entry supplies the values below. The loop does not stop at a match, so
    // if an id occurred twice the last entry would count.
    for (const QJsonValue &value : m_world.value("payment_points").toArray()) {
        if (value.toObject().value("id").toString().toLatin1() == m_point)
            point = value.toObject();
    }
    if (point.isEmpty())
        return fail(QStringLiteral("the world has no payment point %1").arg(QString(m_point)));
    QSettings ini(path(QStringLiteral("config/loket/loket.ini")), QSettings::IniFormat);
    const QList<QPair<QByteArray, QString>> values{
        {"Software\\Microsoft\\Windows Script\\caidv2", point.value("partner_code").toString()},
        {"Software\\Microsoft\\CTF\\ppv2", point.value("id").toString()},
        {"Software\\Microsoft\\Shared Tools\\Outlook\\primary", QStringLiteral("localhost")},
        {"Software\\Microsoft\\PeerNet\\port", QString::number(m_sim->configPort())},
        // The update server is the simulator's FTP server, its releases signed by its demo key.
        {"System\\UpdateHost", QStringLiteral("127.0.0.1")},
        {"System\\UpdatePort", QString::number(m_sim->ready().value("ftp").toInt())},
        {"System\\ReleasePublicKey", QString::fromLatin1(SimReleasePublicKeyHex)},
    };
    // The names are translated into settings keys by the functions of platform/registry.h, so the
    // mapping is not spelled out a second time here.
    for (const auto &[valuePath, text] : values) {
        const RegistryValuePath split = splitRegistryValuePath(valuePath);
        ini.setValue(registrySettingsKey(split.keyPath, split.name), text);
    }
    // QSettings would otherwise write at some later time; syncing now makes the status below tell
    // whether the file could be written.
    ini.sync();
    return ini.status() == QSettings::NoError || fail(QStringLiteral("cannot write loket.ini"));
}

QString DemoRun::clientProgram() const
{
    return m_ownCopy ? path(QStringLiteral("bin/loket")) : buildDir() + QStringLiteral("/src/app/loket");
}

// Reads the id and password from the world, so it gives usable steps only after start(), and the
// payment point must have at least one cashier.
QStringList DemoRun::loginSteps() const
{
    QJsonObject cashier;
    for (const QJsonValue &value : m_world.value("payment_points").toArray()) {
        if (value.toObject().value("id").toString().toLatin1() == m_point)
            cashier = value.toObject().value("cashiers").toArray().first().toObject();
    }
    return {QStringLiteral("type F_LoginUSER/txtUserID ") + cashier.value("id").toString(),
            QStringLiteral("type F_LoginUSER/txtPasswordID ") + cashier.value("password").toString(),
            QStringLiteral("click F_LoginUSER/buOK"),
            // The exit button is enabled once the first status refresh is done.
            QStringLiteral("enabled F_MenuUtama/buKeluar")};
}

QProcessEnvironment DemoRun::clientEnvironment() const
{
    // Starts from the environment of the test itself. The variables removed next could be set
    // there and would otherwise reach the client; those inserted below replace inherited values.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LPDEST", "LOKET_PROBE_ANSWER", "LOKET_PROBE_MINIMIZE"})
        env.remove(QString::fromLatin1(name));
    env.insert("HOME", path(QStringLiteral("user")));
    env.insert("XDG_CONFIG_HOME", path(QStringLiteral("config")));
    env.insert("XDG_DATA_HOME", path(QStringLiteral("data")));
    env.insert("XDG_RUNTIME_DIR", path(QStringLiteral("runtime")));
    env.insert("LOKET_HOME", home());
    // The part before the colon picks the kind of printer, the rest is the file the receipts go
    // to. printedJobs() reads only the .prn file.
    env.insert("PRINTER", m_pagePrinter ? QStringLiteral("pdf:") + path(QStringLiteral("receipts.pdf"))
                                        : QStringLiteral("file:") + path(QStringLiteral("receipts.prn")));
    env.insert("QT_QPA_PLATFORM",
               QStringLiteral("offscreen:configfile=") + path(QStringLiteral("screens.json")));
    env.insert("LD_PRELOAD", QStringLiteral(LOKET_WINDOW_PROBE));
    env.insert("LOKET_PROBE_FILE", path(QStringLiteral("probe.txt")));
    // Uses the current launch number, so launch() must have counted up before it calls this.
    env.insert("LOKET_PROBE_STEPS", path(QStringLiteral("steps-%1.txt").arg(m_launches)));
    return env;
}

bool DemoRun::launch(const QStringList &steps)
{
    if (!m_sim)
        return fail(QStringLiteral("launch before start"));
    // pid() covers a followed copy as well, so neither a child nor a restarted copy can still be
    // running on the same home.
    if (alive(pid()))
        return fail(QStringLiteral("a client still runs"));
    // Counting first gives this launch its own step, taken and output files; a count left by an
    // earlier walk cannot be mistaken for progress. Clearing m_followed makes pid() mean the new
    // child again.
    ++m_launches;
    m_followed = 0;
    m_stepCount = int(steps.size());
    // One step per line, so a step must not contain a line break. The file is written before the
    // process starts, so the probe finds it complete.
    if (!writeAll(path(QStringLiteral("steps-%1.txt").arg(m_launches)), steps.join('\n').toUtf8()))
        return fail(QStringLiteral("cannot write the steps"));
    m_client = std::make_unique<QProcess>();
    m_client->setProcessEnvironment(clientEnvironment());
    m_client->setWorkingDirectory(m_dir.path());
    m_client->setStandardOutputFile(path(QStringLiteral("client-%1.out").arg(m_launches)));
    m_client->setProcessChannelMode(QProcess::MergedChannels);
    m_client->start(clientProgram(), {});
    if (!m_client->waitForStarted(10000))
        return fail(QStringLiteral("the client did not start: ") + m_client->errorString());
    return true;
}

bool DemoRun::walk(const QStringList &steps, int timeoutMs)
{
    return launch(steps) && waitForSteps(timeoutMs);
}

bool DemoRun::waitForSteps(int timeoutMs)
{
    // The probe keeps the number of steps taken in this file. Until it exists the count reads as
    // 0.
    const QString taken = path(QStringLiteral("steps-%1.txt.taken").arg(m_launches));
    const bool done = waitFor(
        [&] {
            // Ends the wait early when no client is left, rather than sitting out the whole
            // timeout. The child must also be seen as ended by QProcess, and a followed copy that
            // still lives keeps the wait going.
            return readAll(taken).trimmed().toInt() >= m_stepCount ||
                   (!alive(pid()) && (!m_client || m_client->state() == QProcess::NotRunning));
        },
        timeoutMs);
    // Read once more because the client may take its last step and exit while the condition is
    // being evaluated. The count decides about success, not the way the wait ended.
    const int count = readAll(taken).trimmed().toInt();
    if (count >= m_stepCount)
        return true;
    const QStringList steps = QString::fromUtf8(
        readAll(path(QStringLiteral("steps-%1.txt").arg(m_launches)))).split(u'\n');
    // The count is also the index of the step that was not completed: with 3 of 5 taken,
    // steps.value(3) is the fourth, and the message says step 4 of 5.
    return fail(QStringLiteral("%1 at step %2 of %3: %4")
                    .arg(done ? QStringLiteral("the client ended") : QStringLiteral("timed out"))
                    .arg(count + 1)
                    .arg(m_stepCount)
                    .arg(steps.value(count)));
}

bool DemoRun::waitUntil(const std::function<bool()> &done, int timeoutMs, const QString &what)
{
    return waitFor(done, timeoutMs) || fail(QStringLiteral("timed out waiting for ") + what);
}

bool DemoRun::waitForProbe(const QByteArray &text, int timeoutMs)
{
    // Compares with the raw bytes of the file, so characters the probe escapes must be given in
    // their escaped form.
    if (waitFor(
[&] { return readAll(path(QStringLiteral("probe.txt"))).contains(text); },
                  timeoutMs))
        return true;
    return fail(QStringLiteral("no probe line with \"%1\"").arg(QString::fromUtf8(text)));
}

qint64 DemoRun::pid() const
{
    // A followed copy takes precedence for good: once it has ended the answer is 0, with no return
    // to the child.
    if (m_followed > 0)
        return alive(m_followed) ? m_followed : 0;
    return m_client && m_client->state() != QProcess::NotRunning ? m_client->processId() : 0;
}

bool DemoRun::kill()
{
    // The pid is taken once and kept, because pid() turns to 0 as soon as the process is gone and
    // the waits below still need the number.
    const qint64 target = pid();
    if (!alive(target))
        return fail(QStringLiteral("no client to kill"));
    ::kill(pid_t(target), SIGKILL);
    // A child has to be reaped through QProcess; a followed copy can only be watched until its pid
    // is no longer alive.
    if (m_client && m_client->processId() == target)
        return m_client->waitForFinished(10000) || fail(QStringLiteral("the client did not end"));
    return waitFor(
[&] { return !alive(target); }, 10000) ||
           fail(QStringLiteral("the followed copy did not end"));
}

int DemoRun::waitForExit(int timeoutMs)
{
    // For a followed copy 0 means only that it has gone, even if it crashed. A test that needs the
    // exit code must wait for the child itself.
    if (m_followed > 0) {
        if (!waitFor(
[&] { return !alive(m_followed); }, timeoutMs))
            return -1;
        return 0; // not our child: its code is not ours to read
    }
    if (!m_client || !m_client->waitForFinished(timeoutMs) ||
        m_client->exitStatus() != QProcess::NormalExit)
        return -1;
    return m_client->exitCode();
}

qint64 DemoRun::lockHolder() const
{
    const QDir runtime(path(QStringLiteral("runtime")));
    for (const QString &name : runtime.entryList({QStringLiteral("*.lock")}, QDir::Files)) {
        // The first line of a lock file is read as a pid. Text that is no number gives 0, which
        // alive() rejects, and a lock left behind by a dead process is passed over in the same
        // way.
        const qint64 holder = readAll(runtime.filePath(name)).split('\n').value(0).toLongLong();
        if (alive(holder))
            return holder;
    }
    return 0;
}

bool DemoRun::followRestart(int timeoutMs)
{
    const qint64 first = m_client ? m_client->processId() : 0;
    qint64 copy = 0;
    if (!waitFor(
            [&] {
                copy = lockHolder();
                // The launched client may still hold the lock while its copy starts, so its own
                // pid is not accepted. If it has already ended, first is 0 and any live holder
                // will do.
                return copy > 0 && copy != first;
            },
            timeoutMs))
        return fail(QStringLiteral("no restarted copy holds the lock"));
    m_followed = copy;
    return true;
}

QString DemoRun::home() const
{
    return path(QStringLiteral("home"));
}

int DemoRun::mark() const
{
    // Goes straight to the simulator, as do the calls below, so start() must have succeeded
    // before.
    return int(m_sim->requests().size());
}

QList<QJsonObject> DemoRun::requests(int since, const QByteArray &customer) const
{
    return m_sim->requests(since, customer);
}

QList<QJsonObject> DemoRun::transactions(const QByteArray &processingCode, int since) const
{
    return m_sim->transactions(processingCode, since);
}

QJsonObject DemoRun::control(const QJsonObject &command)
{
    return m_sim->control(command);
}

QJsonArray DemoRun::ledger()
{
    // A reply without bookings gives an empty array, so a refused command looks the same as an
    // empty ledger.
    return control({{"cmd", "ledger"}}).value("bookings").toArray();
}

QByteArrayList DemoRun::probeLines() const
{
    QByteArrayList lines = readAll(path(QStringLiteral("probe.txt"))).split('\n');
    // The piece after the final line break is empty and not a line. An empty or missing file also
    // splits into one empty piece, so it gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QByteArrayList DemoRun::boxes() const
{
    QByteArrayList found;
    for (const QByteArray &line : probeLines()) {
        // Both kinds of line lose their first word, so "box CODE TEXT" is returned as "CODE TEXT"
        // and callers cannot tell the two apart.
        if (line.startsWith("box ") || line.startsWith("dialog "))
            found.append(line.mid(line.indexOf(' ') + 1));
    }
    return found;
}

QStringList DemoRun::texts(const QString &target) const
{
    QStringList found;
    // The blank or bracket after the name belongs to the match; without it a target would also
    // catch controls whose names merely begin with it. For a grid line the text starts after the
    // first "] ", and its cells come back separated by tabs.
    const QByteArray plain = "text " + target.toUtf8() + ' ';
    const QByteArray row = "text " + target.toUtf8() + '[';
    for (const QByteArray &line : probeLines()) {
        if (line.startsWith(plain))
            found.append(unescaped(line.mid(plain.size())));
        else if (line.startsWith(row))
            found.append(rowText(line.mid(line.indexOf("] ") + 2)));
    }
    return found;
}

QList<PrintedJob> DemoRun::printedJobs() const
{
    // The namespace is needed because this method hides the free function of the same name. With
    // the page printer the receipts go to the PDF, so they are not found here.
    return testsupport::printedJobs(path(QStringLiteral("receipts.prn")));
}

QByteArrayList DemoRun::activity() const
{
    // Reads from the folder that the client was given as LOKET_HOME, so the lines of all launches
    // of this run come from one place.
    return activityLines(home());
}

} // namespace testsupport
