// The FTP server, for the screens that fetch report and list files and the branchless photo
// uploads: the pyftpdlib child and its control commands.

#include "simFtp.h"

#include "simDispatch.h"

#include "common/SystemConstants.h"
#include "host/fileTransfer.h"
#include "vkunit/vkStrings.h"
#include "products/updateRelease.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <cstdio>

namespace
{

SimFtpServer *runningServer = nullptr;

constexpr int StartTimeoutMs = 15000;
constexpr int StopTimeoutMs = 3000;

struct Account {
    QByteArray name;   // as the control commands name it
    QByteArray folder; // the FTP folder under the account's home
    QByteArray user;
    QByteArray password;
    const char *perm;
};

// The report account only reads; the branchless account also stores (and replaces); the
// partners' update accounts list and fetch, each in its own folder, which also names it.
const QList<Account> &accounts()
{
    static const QList<Account> all = [] {
        QList<Account> list{
            {"report", "reporting", SystemConstants::ReportFtpUser(),
             SystemConstants::ReportFtpPassword(), "elr"},
            {"branchless", "lakupandai", SystemConstants::BranchlessFtpUser(),
             SystemConstants::BranchlessFtpPassword(), "elrw"}};
        for (const UpdateAccount &update : updateAccounts()) {
            QByteArray folder = update.folder;
            folder.replace('/', "");
            list.append({folder, folder, update.user, update.password(), "elr"});
        }
        return list;
    }();
    return all;
}

const Account *findAccount(const QByteArray &name)
{
    for (const Account &a : accounts()) {
        if (name == a.name)
            return &a;
    }
    return nullptr;
}

QString scriptPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/simftpd.py");
}

QByteArray jsonLine(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray fileName(const QJsonObject &command)
{
    return command.value(QLatin1String("name")).toString().toLatin1();
}

} // namespace

QString simPythonProgram()
{
    const QString chosen = qEnvironmentVariable("LOKET_SIM_PYTHON");
    if (!chosen.isEmpty())
        return chosen;
    if (QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable())
        return QStringLiteral("/usr/bin/python3");
    return QStringLiteral("python3");
}

SimFtpServer::SimFtpServer(QObject *parent) : QObject(parent)
{
    // stdout carries the child's answers; its stderr goes to the simulator's.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

SimFtpServer::~SimFtpServer()
{
    stop();
}

bool SimFtpServer::start(const QByteArray &address, quint16 port, QString *error)
{
    if (!m_root.isValid()) {
        *error = QStringLiteral("no temporary folder for the FTP homes");
        return false;
    }
    QJsonArray users;
    for (const Account &account : accounts()) {
        const QString home = m_root.filePath(QString::fromLatin1(account.name));
        QDir().mkpath(home + u'/' + QString::fromLatin1(account.folder));
        users.append(QJsonObject{{"user", QString::fromLatin1(account.user)},
                                 {"password", QString::fromLatin1(account.password)},
                                 {"home", home},
                                 {"perm", account.perm}});
    }

    m_process.setProgram(simPythonProgram());
    m_process.setArguments({scriptPath()});
    m_process.start();
    if (!m_process.waitForStarted(StartTimeoutMs)) {
        *error =
            QStringLiteral("cannot start %1: %2").arg(m_process.program(), m_process.errorString());
        return false;
    }
    // The passwords go through the pipe, not the command line.
    m_process.write(jsonLine(QJsonObject{
        {"host", QString::fromLatin1(address)}, {"port", int(port)}, {"users", users}}));

    const QDeadlineTimer deadline(StartTimeoutMs);
    while (!m_process.canReadLine()) {
        if (m_process.state() != QProcess::Running || deadline.hasExpired() ||
            !m_process.waitForReadyRead(int(deadline.remainingTime()))) {
            *error = QStringLiteral("the FTP server did not get ready (%1 %2)")
                         .arg(m_process.program(), scriptPath());
            stop();
            return false;
        }
    }
    const QByteArray line = m_process.readLine().trimmed();
    bool ok = false;
    const int bound = line.startsWith("READY ") ? line.mid(6).toInt(&ok) : 0;
    if (!ok || bound <= 0 || bound > 65535) {
        *error = QStringLiteral("the FTP server said '%1'").arg(QString::fromLatin1(line));
        stop();
        return false;
    }
    m_port = quint16(bound);
    runningServer = this;
    return true;
}

void SimFtpServer::stop()
{
    if (runningServer == this)
        runningServer = nullptr;
    m_port = 0;
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Closing its stdin ends the child; SIGKILL to its pid when it does not.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(StopTimeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(StopTimeoutMs);
    }
}

QString SimFtpServer::folder(const QByteArray &account) const
{
    const Account *a = findAccount(account);
    if (!a)
        return {};
    return m_root.filePath(QString::fromLatin1(a->name) + u'/' + QString::fromLatin1(a->folder));
}

bool SimFtpServer::put(const QByteArray &account, const QByteArray &name, const QByteArray &data,
                       QString *error)
{
    const QString dir = folder(account);
    if (dir.isEmpty() || !IsPlainFileName(name)) {
        *error = QStringLiteral("no FTP file '%1' for '%2'")
                     .arg(QString::fromLatin1(name), QString::fromLatin1(account));
        return false;
    }
    QSaveFile file(dir + u'/' + QString::fromLatin1(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool SimFtpServer::get(const QByteArray &account, const QByteArray &name, QByteArray *data,
                       QString *error) const
{
    const QString dir = folder(account);
    if (dir.isEmpty() || !IsPlainFileName(name)) {
        *error = QStringLiteral("no FTP file '%1' for '%2'")
                     .arg(QString::fromLatin1(name), QString::fromLatin1(account));
        return false;
    }
    QFile file(dir + u'/' + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    *data = file.readAll();
    return true;
}

bool SimFtpServer::command(const QJsonObject &command)
{
    if (m_process.state() != QProcess::Running)
        return false;
    const QByteArray line = jsonLine(command);
    if (m_process.write(line) != line.size() || !m_process.waitForBytesWritten(StopTimeoutMs))
        return false;
    // The child confirms each command once it applies, so the next download sees it.
    const QDeadlineTimer deadline(StopTimeoutMs);
    while (!m_process.canReadLine()) {
        if (deadline.hasExpired() || !m_process.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    return m_process.readLine().trimmed() == "DONE";
}

SimFtpServer *SimFtpServer::instance()
{
    return runningServer;
}

quint16 startSimFtp(QObject *owner, const QByteArray &address, quint16 port)
{
    auto *server = new SimFtpServer(owner);
    QString error;
    if (server->start(address, port, &error))
        return server->port();
    std::fprintf(stderr, "loket-sim: no FTP server: %s\n", qPrintable(error));
    delete server;
    return 0;
}

namespace
{

QJsonObject refused(const QString &why)
{
    return {{"ok", false}, {"error", why}};
}

// {"cmd": "ftp_put", "account": "report", "name": "r1.txt", "text": "..."} (or "base64"):
// places a file in the account's FTP folder, replacing one of that name.
[[maybe_unused]] const bool putRegistered =
    registerSimControl("ftp_put", [](SimContext &, const QJsonObject &command) {
        SimFtpServer *server = SimFtpServer::instance();
        if (!server)
            return refused(QStringLiteral("no FTP server runs"));
        const QByteArray data =
            command.contains(QLatin1String("base64"))
                ? QByteArray::fromBase64(
                      command.value(QLatin1String("base64")).toString().toLatin1())
                : command.value(QLatin1String("text")).toString().toLatin1();
        QString error;
        if (!server->put(command.value(QLatin1String("account")).toString().toLatin1(),
                         fileName(command), data, &error))
            return refused(error);
        return QJsonObject();
    });

// {"cmd": "ftp_get", "account": "branchless", "name": "x.jpg"}: {"exists": bool, "base64"}.
[[maybe_unused]] const bool getRegistered =
    registerSimControl("ftp_get", [](SimContext &, const QJsonObject &command) {
        SimFtpServer *server = SimFtpServer::instance();
        if (!server)
            return refused(QStringLiteral("no FTP server runs"));
        QByteArray data;
        QString error;
        const bool exists =
            server->get(command.value(QLatin1String("account")).toString().toLatin1(),
                        fileName(command), &data, &error);
        return QJsonObject{{"exists", exists}, {"base64", QString::fromLatin1(data.toBase64())}};
    });

// {"cmd": "ftp_fault", "name": "r1.txt", "cut_bytes": 2000, "count": 1}: the next count
// downloads of that file (0 or left out: all) break off after byte cut_bytes. With
// "size_delta": N (and no "cut_bytes") the next count SIZE replies for it announce N bytes more
// (fewer when N is negative) and the downloads are whole.
[[maybe_unused]] const bool faultRegistered =
    registerSimControl("ftp_fault", [](SimContext &, const QJsonObject &command) {
        SimFtpServer *server = SimFtpServer::instance();
        if (!server)
            return refused(QStringLiteral("no FTP server runs"));
        const QByteArray name = fileName(command);
        if (!IsPlainFileName(name))
            return refused(QStringLiteral("ftp_fault needs a plain file name"));
        const int count = command.value(QLatin1String("count")).toInt();
        const bool sized = command.contains(QLatin1String("size_delta"));
        const bool cut = command.contains(QLatin1String("cut_bytes")) || !sized;
        if (cut && !server->command({{"cmd", "cut"},
                                     {"name", QString::fromLatin1(name)},
                                     {"bytes", command.value(QLatin1String("cut_bytes")).toInt()},
                                     {"count", count}}))
            return refused(QStringLiteral("the FTP server does not listen"));
        if (sized && !server->command({{"cmd", "size"},
                                       {"name", QString::fromLatin1(name)},
                                       {"delta", command.value(QLatin1String("size_delta")).toInt()},
                                       {"count", count}}))
            return refused(QStringLiteral("the FTP server does not listen"));
        return QJsonObject();
    });

// {"cmd": "ftp_status"}: {"port": ..., "pid": ...} of the FTP child (0 when none runs).
[[maybe_unused]] const bool statusRegistered =
    registerSimControl("ftp_status", [](SimContext &, const QJsonObject &) {
        SimFtpServer *server = SimFtpServer::instance();
        return QJsonObject{{"port", server ? int(server->port()) : 0},
                           {"pid", server ? server->processId() : qint64(0)}};
    });

// A reset leaves the report and branchless folders empty (what tests and handlers put there)
// and no download cut; the update folders keep the releases placed at the start.
[[maybe_unused]] const bool resetRegistered = registerSimReset([] {
    SimFtpServer *server = SimFtpServer::instance();
    if (!server)
        return;
    server->command({{"cmd", "clear"}});
    for (const char *account : {"report", "branchless"}) {
        QDir folder(server->folder(account));
        folder.removeRecursively();
        folder.mkpath(QStringLiteral("."));
    }
});

[[maybe_unused]] const bool clearRegistered =
    registerSimControl("ftp_clear_faults", [](SimContext &, const QJsonObject &) {
        SimFtpServer *server = SimFtpServer::instance();
        if (server && !server->command({{"cmd", "clear"}}))
            return refused(QStringLiteral("the FTP server does not listen"));
        return QJsonObject();
    });

} // namespace
