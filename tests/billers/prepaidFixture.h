// What the tests of the electricity prepaid screen share: the demo world in loket-sim with the
// servers' clock and the program clock fixed, a logged-in cashier, a "file:" printer and the
// activity log in a temporary home, and the requests the simulator decoded.
#pragma once

#include "billers/u_plnprepaidvx.h"

#include "host/classIsoZUV.h"
#include "host/serviceEntries.h"
#include "host/u_DM.h"

#include "common/uSharedState.h"

#include "platform/uProgramClock.h"

#include "scriptedDialogs.h"
#include "simFixture.h"
#include "testLogs.h"
#include "testSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace prepaid
{

inline const QDateTime FixedNow(QDate(2024, 3, 15), QTime(10, 20, 30));
inline constexpr char Password[] = "kasir123";
inline const QByteArray LoginText = "KASIR01|kasir123|1.0.0.1|127.0.0.1|"
                                    "0123456789ABCDEF0123456789ABCDEF|SOCKET|LKT00001|";

// Customers of the demo world.
inline constexpr char AgusMeter[] = "14012345678"; // unsold token of 20.000
inline constexpr char AgusIdpel[] = "532100000001";
inline constexpr char DewiMeter[] = "14012345679"; // payment answered "16", advice wanted
inline constexpr char RudiMeter[] = "14012345680"; // payment booked, never answered
inline constexpr char Registration[] = "5392211000123";
inline constexpr char Registration2[] = "5392211000124";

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
        qputenv("HOME", home.path().toLocal8Bit()); // CUPS reads ~/.cups/lpoptions
        dm = new TDM(owner);
        return true;
    }

    QString printerFile() const { return home.filePath("receipt.prn"); }
    void usePrinter(const QString &path) { qputenv("LPDEST", "file:" + QFile::encodeName(path)); }

    // A fresh simulator and a logged-in cashier; the transaction entry of the token screen is
    // selected with the read timeout given.
    bool start(int timeoutSeconds = 5, int entry = ServiceEntry::ElectricityPrepaid)
    {
        ResetSharedState();
        MessageScript::clear();
        CurrentNoMeter.clear();
        SetProgramClockForTest(FixedNow);
        QFile::remove(printerFile());
        usePrinter(printerFile());
        QDir(home.filePath("logging")).removeRecursively();

        sim = std::make_unique<SimFixture>();
        if (!sim->startWithWorld(demoWorld())) {
            qWarning("%s", qPrintable(sim->errorString()));
            return false;
        }
        PartnerCode = "MITRA01";
        PaymentPointId = "LKT00001";
        UserId = "KASIR01";
        UserPassword = Password;
        TerminalId = "LKT00101";
        MerchantType = "6021";
        LocationName = "LOKET DEMO SUKAMAJU";
        PrinterMode = "1";
        ReceiptFontSize = 10;
        AdminEndpoint = sim->endpoint(0, 5);
        ReportEndpoint = AdminEndpoint;
        dm->SelectHost(sim->endpoint(entry, timeoutSeconds));

        QByteArray answer;
        dm->SendLogin(LoginText, answer);
        TIsoZUV reply;
        reply.Unpack(answer.mid(2));
        SessionText = reply.GetBit(61);
        return reply.GetBit(39) == "00" && !SessionText.isEmpty();
    }

    void finish()
    {
        ResetProgramClock();
        sim.reset();
    }

    int mark() const { return int(sim->requests().size()); }

    // Transaction requests with the processing code since a mark.
    QList<QJsonObject> transactions(const QByteArray &processingCode, int since = 0) const
    {
        QList<QJsonObject> found;
        const QList<QJsonObject> all = sim->requests();
        for (int i = since; i < all.size(); ++i) {
            if (all[i].value("mti").toString() != "0800" &&
                SimFixture::field(all[i], 3) == processingCode)
                found.append(all[i]);
        }
        return found;
    }

    // Network-management requests with the field-70 code since a mark.
    QList<QJsonObject> management(const QByteArray &code, int since = 0) const
    {
        QList<QJsonObject> found;
        const QList<QJsonObject> all = sim->requests();
        for (int i = since; i < all.size(); ++i) {
            if (all[i].value("mti").toString() == "0800" && SimFixture::field(all[i], 70) == code)
                found.append(all[i]);
        }
        return found;
    }

    // The point's balance as the administration server tells it.
    qint64 simBalance()
    {
        dm->RefreshBalance();
        return rupiahFromCurrency(DepositBalance);
    }

    QByteArray printed() const
    {
        QFile file(printerFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The activity log's lines in clear, oldest first.
    QByteArrayList activity() const { return testsupport::activityLines(home.path()); }
};

// The texts of the message boxes shown so far.
inline QByteArrayList shownTexts()
{
    QByteArrayList texts;
    for (const ShownMessage &m : MessageScript::shown())
        texts.append(m.text);
    return texts;
}

// Types into a field the way the cashier does.
inline void type(QWidget *widget, const QString &text)
{
    widget->setFocus();
    QTest::keyClicks(widget, text);
}

} // namespace prepaid
