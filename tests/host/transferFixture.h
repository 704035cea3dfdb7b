#pragma once

// Shared by the catalogue and file-transfer tests: a private home, loket-sim with its FTP and
// HTTP servers, the endpoints pointed at them, files on the FTP server and the activity log.

#include "host/fileTransfer.h"

#include "common/uSharedState.h"

#include "simFixture.h"
#include "testHome.h"
#include "testLogs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <optional>

inline constexpr char TestPaymentPoint[] = "LKT00001";

class TransferFixture
{
public:
    QTemporaryDir home;
    SimFixture sim;

    // Sets the environment to the private home and starts the simulator with world + the
    // payment point.
    bool start(QJsonObject world = QJsonObject())
    {
        if (!testsupport::usePrivateHome(home))
            return fail("no temporary folder");
        world.insert("payment_points", QJsonArray{QJsonObject{{"id", TestPaymentPoint},
                                                              {"partner_code", "MITRA01"},
                                                              {"balance", 0},
                                                              {"cashiers", QJsonArray()}}});
        if (!sim.startWithWorld(world))
            return fail(sim.errorString());
        if (ftpPort() == 0)
            return fail("the simulator runs no FTP server");
        // Failures in these tests come quickly; nothing here waits for long.
        filetransfer::transferTimeouts() = {3000, 5000, 3000};
        return true;
    }

    QString errorString() const { return m_error; }

    quint16 ftpPort() const { return quint16(sim.ready().value("ftp").toInt()); }
    quint16 httpPort() const { return quint16(sim.ready().value("http").toInt()); }

    // Shared state back to its start, the endpoints at the simulator, logs and settings gone.
    bool reset()
    {
        ResetSharedState();
        PaymentPointId = TestPaymentPoint;
        AdminEndpoint = sim.endpoint(0, 10);
        ReportEndpoint = AdminEndpoint;
        ServiceEndpoints[14] = "127.0.0.1:" + QByteArray::number(ftpPort()) + ":30";
        BranchlessFtpEndpoint = "127.0.0.1:" + QByteArray::number(ftpPort());
        settings().remove("System");
        QDir(home.filePath("logging")).removeRecursively();
        return sim.clearFaults() && control({{"cmd", "ftp_clear_faults"}});
    }

    static QSettings settings()
    {
        return QSettings(QSettings::IniFormat, QSettings::UserScope, "loket", "loket");
    }

    bool control(const QJsonObject &command)
    {
        const QJsonObject answer = sim.control(command);
        if (!answer.value("ok").toBool())
            return fail(sim.errorString());
        return true;
    }

    bool putRemote(const QByteArray &account, const QByteArray &name, const QByteArray &data)
    {
        return control({{"cmd", "ftp_put"},
                        {"account", QString::fromLatin1(account)},
                        {"name", QString::fromLatin1(name)},
                        {"base64", QString::fromLatin1(data.toBase64())}});
    }

    // The remote file's bytes; nullopt when it does not exist.
    std::optional<QByteArray> remote(const QByteArray &account, const QByteArray &name)
    {
        const QJsonObject answer = sim.control({{"cmd", "ftp_get"},
                                                {"account", QString::fromLatin1(account)},
                                                {"name", QString::fromLatin1(name)}});
        if (!answer.value("exists").toBool())
            return std::nullopt;
        return QByteArray::fromBase64(answer.value("base64").toString().toLatin1());
    }

    // The transaction-activity log, unscrambled, oldest line first.
    QList<QByteArray> activityLines() const { return testsupport::activityLines(home.path()); }

    // Every file under the program's temporary folder.
    QStringList tempFiles() const
    {
        QStringList files;
        QDirIterator it(home.filePath("temp"), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        return files;
    }

private:
    bool fail(const QString &why)
    {
        m_error = why;
        return false;
    }

    QString m_error;
};
