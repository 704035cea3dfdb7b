// What the train search tests share: loket-sim with a world (the demo world by default) and the
// servers' and program clock fixed at 2024-03-15, a logged-in cashier, the train host (entry 13)
// selected, the report FTP server as entry 14, and the requests the simulator decoded.
#pragma once

#include "travel/uKeretaApi.h"

#include "host/classIsoZUV.h"
#include "host/u_DM.h"

#include "common/uSharedState.h"

#include "platform/uProgramClock.h"

#include "scriptedDialogs.h"
#include "simFixture.h"
#include "testSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace train
{

inline const QDateTime FixedNow(QDate(2024, 3, 15), QTime(10, 20, 30));
inline const QByteArray LoginText = "KASIR01|kasir123|1.0.0.1|127.0.0.1|"
                                    "0123456789ABCDEF0123456789ABCDEF|SOCKET|LKT00001|";
inline constexpr int TrainEntry = 13;

inline QJsonObject demoWorld()
{
    QFile file(testsupport::sourceDir() + "/sim/worlds/demo.json");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonObject world = QJsonDocument::fromJson(file.readAll()).object();
    world.insert("clock", FixedNow.toString(Qt::ISODate));
    return world;
}

class Fixture
{
public:
    QTemporaryDir home;
    std::unique_ptr<SimFixture> sim;
    TDM *dm = nullptr;

    bool setUpOnce(QObject *owner)
    {
        if (!home.isValid())
            return false;
        qputenv("LOKET_HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
        qputenv("XDG_DATA_HOME", home.filePath("data").toLocal8Bit());
        dm = new TDM(owner);
        return true;
    }

    // A fresh simulator on the world and a logged-in cashier on the train host.
    bool start(const QJsonObject &world = demoWorld(), int timeoutSeconds = 5)
    {
        ResetSharedState();
        ResetKeretaApi();
        MessageScript::clear();
        SetProgramClockForTest(FixedNow);
        QDir(home.filePath("logging")).removeRecursively();

        sim = std::make_unique<SimFixture>();
        if (!sim->startWithWorld(world)) {
            qWarning("%s", qPrintable(sim->errorString()));
            return false;
        }
        PartnerCode = "MITRA01";
        PaymentPointId = "LKT00001";
        UserId = "KASIR01";
        UserPassword = "kasir123";
        TerminalId = "LKT00101";
        MerchantType = "6021";
        AdminEndpoint = sim->endpoint(0, 5);
        ReportEndpoint = AdminEndpoint;
        ServiceEndpoints[14] = "127.0.0.1:" + QByteArray::number(ftpPort()) + ":5";
        dm->SelectHost(sim->endpoint(TrainEntry, timeoutSeconds));

        QByteArray answer;
        dm->SendLogin(LoginText, answer);
        TIsoZUV reply;
        reply.Unpack(answer.mid(2));
        SessionText = reply.GetBit(61);
        return reply.GetBit(39) == "00" && !SessionText.isEmpty() && ftpPort() != 0;
    }

    void finish()
    {
        ResetProgramClock();
        sim.reset();
    }

    quint16 ftpPort() const { return quint16(sim->ready().value("ftp").toInt()); }

    int mark() const { return int(sim->requests().size()); }

    // The train host's requests since a mark.
    QList<QJsonObject> trainRequests(int since = 0) const
    {
        QList<QJsonObject> found;
        const QList<QJsonObject> all = sim->requests();
        for (int i = since; i < all.size(); ++i) {
            if (all[i].value("entry").toInt() == TrainEntry &&
                all[i].value("mti").toString() != "0800")
                found.append(all[i]);
        }
        return found;
    }
};

// The texts of the message boxes shown so far.
inline QByteArrayList shownTexts()
{
    QByteArrayList texts;
    for (const ShownMessage &m : MessageScript::shown())
        texts.append(m.text);
    return texts;
}

} // namespace train
