/*
 * Runs a private cupsd out of a temporary folder and receives what its queues print. The
 * constructor turns the environment to the private socket, start() writes the configuration,
 * launches the server and probes the socket, and the queue methods then run the CUPS command-line
 * tools, which find the server through the inherited environment. Failing steps leave their text
 * in m_reason, which start() and the tool runner share. The loopback printer works on the Qt event
 * loop of its thread, so its jobs reach m_done while that loop turns, as both of its waiting
 * methods make it do.
 */
#include "cupsFixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cups/cups.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport
{

namespace
{

// One NUL byte, which no environment value can hold, so a variable that was unset stays distinct
// from one set to an empty string. The length must be given: built from "\0" alone the array would
// be empty.
const QByteArray unsetMark("\0", 1);

// Looks in fixed system folders instead of PATH, because an ordinary user's PATH often lacks the
// sbin folders where cupsd lives. Empty when none of them has the tool.
QString findTool(const QString &Name)
{
    return QStandardPaths::findExecutable(Name, {"/usr/sbin", "/usr/bin", "/sbin", "/bin"});
}

bool writeFile(const QString &Path, const QByteArray &Text)
{
    QFile file(Path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(Text) == Text.size();
}

// A final newline leaves an empty last element that counts as a line: for a log ending in one,
// Lines = 5 gives the last four lines of text. An unreadable file gives an empty string, so
// failure messages can be built without checking first.
QString tail(const QString &Path, int Lines)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QStringList all = QString::fromLocal8Bit(file.readAll()).split('\n');
    return all.mid(qMax(0, all.size() - Lines)).join('\n');
}

} // namespace

CupsServer::CupsServer()
{
    // The socket path must fit a sockaddr_un; a long TMPDIR falls back to /tmp.
    const QString name = "loket-cups-XXXXXX";
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + '/' + name);
    // One byte of sun_path is kept for the closing NUL, and the 10 added below is the length of
    // "/cups.sock". With Linux's 108 bytes the room is 107, so a folder path of up to 97
    // characters is kept and a longer one moves to /tmp.
    const int room = int(sizeof(sockaddr_un::sun_path)) - 1;
    if (!m_dir->isValid() || m_dir->path().size() + 10 > room)
        m_dir = std::make_unique<QTemporaryDir>("/tmp/" + name);
    m_socket = m_dir->filePath("cups.sock");
    QDir(m_dir->path()).mkpath("home");

    const QList<QPair<const char *, QByteArray>> env = {
        {"CUPS_SERVER", QFile::encodeName(m_socket)},
        {"CUPS_SERVERROOT", QFile::encodeName(m_dir->filePath("etc"))},
        {"HOME", QFile::encodeName(m_dir->filePath("home"))},
        {"LPDEST", unsetMark},
        {"PRINTER", unsetMark},
        // No system bus: neither cupsd's notices nor the client's network printer discovery.
        {"DBUS_SYSTEM_BUS_ADDRESS",
         "unix:path=" + QFile::encodeName(m_dir->filePath("no-system-bus"))},
    };
    // The old value is saved before it is overwritten, in a form restoreEnvironment() can replay:
    // either the bytes or unsetMark.
    for (const auto &[var, value] : env) {
        m_savedEnv.append({var, qEnvironmentVariableIsSet(var) ? qgetenv(var) : unsetMark});
        if (value == unsetMark)
            qunsetenv(var);
        else
            qputenv(var, value);
    }
    // The variable serves the tools started later; this call serves libcups inside this process,
    // which may already have remembered another server name.
    cupsSetServer(m_socket.toLocal8Bit().constData());
}

// cupsd must be gone before the members are destroyed, since m_dir then removes the folder it
// works in. It gets 10 seconds to end by itself before it is killed.
CupsServer::~CupsServer()
{
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate(); // SIGTERM to the pid we started
        if (!m_cupsd.waitForFinished(10000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
    }
    restoreEnvironment();
}

// Clearing the list at the end makes a second call do nothing, so later changes to the environment
// are not overwritten.
void CupsServer::restoreEnvironment()
{
    for (const auto &[var, value] : m_savedEnv) {
        if (value == unsetMark)
            qunsetenv(var.constData());
        else
            qputenv(var.constData(), value);
    }
    m_savedEnv.clear();
}

QString CupsServer::folder() const
{
    return m_dir->path();
}

bool CupsServer::isRunning() const
{
    return m_cupsd.state() == QProcess::Running;
}

// What the machine lacks is checked before anything is launched, so a caller can skip its tests
// with a clear reason. A failure after the launch may leave cupsd running; the destructor then
// stops it.
bool CupsServer::start()
{
    if (!m_dir->isValid()) {
        m_reason = "no temporary folder: " + m_dir->errorString();
        return false;
    }
    const QString cupsd = findTool("cupsd");
    if (cupsd.isEmpty()) {
        m_reason = "cupsd is not installed (Debian package cups-daemon)";
        return false;
    }
    if (findTool("lpadmin").isEmpty()) {
        m_reason = "lpadmin is not installed (Debian package cups-client)";
        return false;
    }

    // cupsd refuses to run its jobs as root; as root it runs them as lp, which must reach the
    // spool inside our folder. Unprivileged, it runs everything as ourselves.
    QByteArray user, group;
    if (geteuid() == 0) {
        if (!getpwnam("lp") || !getgrnam("lp")) {
            m_reason = "cupsd needs the user and group lp, which this machine lacks";
            return false;
        }
        user = group = "lp";
    } else {
        const passwd *pw = getpwuid(geteuid());
        const struct group *gr = getgrgid(getegid());
        if (!pw || !gr) {
            m_reason = "the running user has no name for cupsd's User and Group";
            return false;
        }
        user = pw->pw_name;
        group = gr->gr_name;
    }
    const QString root = m_dir->path();
    // QTemporaryDir creates the folder for its owner alone. Mode 0711 lets the lp user pass
    // through to the spool without being able to list the folder.
    if (chmod(QFile::encodeName(root).constData(), 0711) != 0) {
        m_reason = "cannot open the temporary folder to cupsd's user";
        return false;
    }
    // The log folder has to exist before the launch, because the process's output file is opened
    // there.
    for (const char *sub : {"etc", "spool", "cache", "state", "tmp", "log"})
        QDir(root).mkpath(sub);

    const QByteArray dir = QFile::encodeName(root);
    // The unix socket is the sole Listen line, so no TCP port is taken and parallel servers cannot
    // collide. The policy asks for no authentication, which lets lpadmin change queues without a
    // password prompt. The debug level is what makes errorLog() informative.
    const QByteArray conf = "Listen " + QFile::encodeName(m_socket) +
                            "\n"
                            "LogLevel debug\n"
                            "Browsing No\n"
                            "BrowseLocalProtocols none\n"
                            "DefaultAuthType None\n"
                            "WebInterface No\n"
                            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                            "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                            "  </Limit>\n</Policy>\n";
    // Every path is set explicitly, because a directive left out would fall back to the system's
    // own folder, which an unprivileged run cannot write and a root run would share with the
    // machine's CUPS.
    const QByteArray files = "User " + user + "\nGroup " + group +
                             "\n"
                             "ServerRoot " +
                             dir +
                             "/etc\n"
                             "RequestRoot " +
                             dir +
                             "/spool\n"
                             "CacheDir " +
                             dir +
                             "/cache\n"
                             "StateDir " +
                             dir +
                             "/state\n"
                             "TempDir " +
                             dir +
                             "/tmp\n"
                             "Printcap " +
                             dir +
                             "/etc/printcap\n"
                             "AccessLog " +
                             dir +
                             "/log/access_log\n"
                             "ErrorLog " +
                             dir +
                             "/log/error_log\n"
                             "PageLog " +
                             dir + "/log/page_log\n";
    const QString confPath = m_dir->filePath("etc/cupsd.conf");
    const QString filesPath = m_dir->filePath("etc/cups-files.conf");
    if (!writeFile(confPath, conf) || !writeFile(filesPath, files)) {
        m_reason = "cannot write cupsd's configuration";
        return false;
    }

    m_cupsd.setProgram(cupsd);
    // With -f cupsd stays in the foreground, so the process QProcess watches is the server itself.
    // Without it cupsd would detach, and the loop below would take the parent's end for a failed
    // start.
    m_cupsd.setArguments({"-f", "-c", confPath, "-s", filesPath});
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // A file rather than a pipe: nobody reads the output while tests run, and the exit message
    // below quotes its end.
    m_cupsd.setStandardOutputFile(m_dir->filePath("log/cupsd.out"));
    m_cupsd.start();
    if (!m_cupsd.waitForStarted(10000)) {
        m_reason = "cupsd did not start: " + m_cupsd.errorString();
        return false;
    }

    // A started process does not listen yet, so the socket is probed until a connection succeeds
    // or 20 seconds have passed.
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        // No event loop runs here, so waitForFinished(0) is what lets QProcess notice an exit;
        // state() alone would go on saying Running.
        if (m_cupsd.waitForFinished(0) || m_cupsd.state() == QProcess::NotRunning) {
            m_reason = QString("cupsd exited with code %1: %2 %3")
                           .arg(m_cupsd.exitCode())
                           .arg(tail(m_dir->filePath("log/cupsd.out"), 5), errorLog());
            return false;
        }
        QLocalSocket probe;
        probe.connectToServer(m_socket);
        if (probe.waitForConnected(200)) {
            probe.disconnectFromServer();
            return true;
        }
        QThread::msleep(50);
    }
    m_reason = "cupsd did not listen on " + m_socket + " in time: " + errorLog();
    return false;
}

QString CupsServer::errorLog() const
{
    return tail(m_dir->filePath("log/error_log"), 30);
}

// Blocks until the tool ends, for at most 30 seconds. Standard error is merged into the output so
// that the tool's own complaint ends up in m_reason.
bool CupsServer::runTool(const QString &Program, const QStringList &Args)
{
    const QString path = findTool(Program);
    if (path.isEmpty()) {
        m_reason = Program + " is not installed";
        return false;
    }
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(path, Args); // inherits CUPS_SERVER, so it talks to our cupsd
    if (!tool.waitForFinished(30000)) {
        tool.kill();
        tool.waitForFinished(5000);
        m_reason = Program + " did not finish";
        return false;
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        m_reason = Program + ' ' + Args.join(' ') + ": " +
                   QString::fromLocal8Bit(tool.readAll()).trimmed();
        return false;
    }
    return true;
}

bool CupsServer::addRawQueue(const QByteArray &Name, quint16 Port)
{
    // The place of -E matters: after -p it enables the queue and makes it accept jobs, before -p
    // it would ask for encryption.
    const QStringList queue = {"-p", QString::fromLatin1(Name), "-E", "-v",
                               QString("socket://127.0.0.1:%1").arg(Port)};
    if (runTool("lpadmin", queue + QStringList{"-m", "raw"}))
        return true;
    // Newer CUPS drops raw models; a queue without one still passes raw jobs unchanged.
    const QString refused = m_reason;
    // The second run overwrites m_reason, hence the copy above; if both fail, the caller sees both
    // messages. When this run succeeds m_reason still holds the first refusal, so reason() has
    // meaning only after a false result.
    if (!runTool("lpadmin", queue)) {
        m_reason = refused + "; without a model: " + m_reason;
        return false;
    }
    m_rawModelRefused = true;
    return true;
}

bool CupsServer::rejectJobs(const QByteArray &Name)
{
    return runTool("cupsreject", {QString::fromLatin1(Name)});
}

// Sets the server's default, which applies because the constructor removed LPDEST and PRINTER;
// either would take precedence in the client.
bool CupsServer::setDefault(const QByteArray &Name)
{
    return runTool("lpadmin", {"-d", QString::fromLatin1(Name)});
}

bool CupsServer::deleteQueue(const QByteArray &Name)
{
    return runTool("lpadmin", {"-x", QString::fromLatin1(Name)});
}

// Asks through libcups in this process, for the jobs of all users (the 0). If the query fails the
// count is not positive, so the result is an empty list, the same as for a queue without jobs.
QList<CupsServer::Job> CupsServer::jobs(const QByteArray &Name) const
{
    QList<Job> list;
    cups_job_t *found = nullptr;
    const int count =
        cupsGetJobs2(CUPS_HTTP_DEFAULT, &found, Name.constData(), 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < count; ++i) {
        // The strings belong to the array that cupsFreeJobs() releases, so they are copied into
        // byte arrays first.
        Job job;
        job.id = found[i].id;
        job.title = found[i].title;
        job.format = found[i].format;
        // Cancelled and aborted jobs have ended too, but they count as not completed.
        job.completed = found[i].state == IPP_JSTATE_COMPLETED;
        list.append(job);
    }
    cupsFreeJobs(count, found);
    std::sort(list.begin(), list.end(), [](const Job &a, const Job &b) { return a.id < b.id; });
    return list;
}

AppSocketPrinter::AppSocketPrinter()
{
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // Each connection has its own buffer, shared by its two handlers and freed with the
            // socket they are tied to. Jobs sent at the same time therefore do not mix.
            auto job = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [socket, job] { job->append(socket->readAll()); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket, job] {
                // Takes bytes that are still unread when the sender closes, so the end of the job
                // is not lost.
                job->append(socket->readAll());
                m_done.append(*job);
                socket->deleteLater();
            });
        }
    });
    // Port 0 lets the system choose a free port, which port() then reports for the queue's device
    // address.
    m_server.listen(QHostAddress::LocalHost, 0);
}

AppSocketPrinter::~AppSocketPrinter()
{
    m_server.close();
}

// Turns the event loop in slices of 20 ms, since sockets are served only while it runs. A job that
// is already complete is returned at once, and jobs come out in the order they were completed. A
// connection closed without data is an empty job and looks like a timeout.
QByteArray AppSocketPrinter::waitForJob(int TimeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (m_done.isEmpty() && clock.elapsed() < TimeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return m_done.isEmpty() ? QByteArray() : m_done.takeFirst();
}

// The loop body comes first, so even WaitMs = 0 gives the sockets one slice of about 20 ms. The
// jobs are counted, not taken; waitForJob() still returns them.
int AppSocketPrinter::pendingJobs(int WaitMs)
{
    QElapsedTimer clock;
    clock.start();
    do {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    } while (clock.elapsed() < WaitMs);
    return int(m_done.size());
}

} // namespace testsupport
