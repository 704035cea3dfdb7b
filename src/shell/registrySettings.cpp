/*
 * Reads the terminal's start-up settings from the registry into shared variables, filling gaps
 * with defaults and writing those back. LoadSettings() works in a fixed order: IDs, configuration
 * servers, paper and printer, local tables, and last the terminal identity. It gives up with a
 * message and a log line when an ID is missing or the port is unusable. A replacement for the
 * local table step has to be set before it runs.
 */
#include "shell/registrySettings.h"

#include "common/programSettings.h"
#include "common/uSharedState.h"
#include "common/uTerminalIdentity.h"
#include "common/u_EMessage.h"
#include "common/vkLogging.h"
#include "kolektif/localTables.h"
#include "platform/registry.h"

#include <QSettings>
#include <QString>

namespace
{

// The static is built on first use, so it is ready whenever setLocalTableSetup() or LoadSettings()
// asks for it. The reference lets the setter replace the default, which recovers, then creates,
// then imports.
std::function<void()> &localTableSetup()
{
    static std::function<void()> setup = [] {
        RecoverLocalTables();
        CreateLocalTables();
        ImportLegacyBankFiles();
    };
    return setup;
}

// Registry writes that fail are not reported: the value read back shows what stands.
QByteArray rewriteAndRead(const char *valuePath, const QByteArray &text)
{
    writeRegistryString(valuePath, text);
    return readRegistryString(valuePath);
}

// Only "0", "1" and "2" themselves: " 1", "01" or "1 " name no mode.
bool isPrinterMode(const QByteArray &mode)
{
    return mode == "0" || mode == "1" || mode == "2";
}

// This only reports; the caller must still return false to stop the start.
void failStartup(const QByteArray &text)
{
    ShowMessageCode("F19:W-TR", 99, text, QByteArray());
    LogActivity("RC 99 " + text);
}

} // namespace

QByteArray builtInConfigServer(int Index)
{
    static const char *const defaults[] = {"konfig1.loket.invalid", "konfig2.loket.invalid",
                                           "konfig3.loket.invalid", "konfig4.loket.invalid"};
    if (Index < 1 || Index > 4)
        return QByteArray();
    // Index counts from 1, the array from 0. The built-in name serves only when the settings lack
    // the key: a key that is present but empty gives an empty server.
    const QString key = QStringLiteral("System/ConfigServer%1").arg(Index);
    return programSettings()
        .value(key, QString::fromLatin1(defaults[Index - 1]))
        .toString()
        .toLatin1();
}

// The choice counts from 0 and the servers from 1, so "1" means ConfigServer2. "0", an empty
// choice and any unknown text fall back to ConfigServer1. The four servers must be settled before
// this is called.
QByteArray configServerForChoice(const QByteArray &Choice)
{
    if (Choice == "1")
        return ConfigServer2;
    if (Choice == "2")
        return ConfigServer3;
    if (Choice == "3")
        return ConfigServer4;
    return ConfigServer1;
}

bool isUsableConfigPort(const QByteArray &Port)
{
    const QByteArray digits = Port.trimmed();
    // Five digits at most keep toInt() from overflowing. "70000" gets past this test and fails the
    // range below, while "00080" passes as 80.
    if (digits.isEmpty() || digits.size() > 5)
        return false;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
    }
    const int port = digits.toInt();
    return port >= 1 && port <= 65535;
}

void setLocalTableSetup(std::function<void()> Setup)
{
    // An empty function is allowed and makes LoadSettings() skip the local table step.
    localTableSetup() = std::move(Setup);
}

bool LoadSettings(const std::function<void(int, const QByteArray &)> &ShowStep)
{
    const auto step = [&ShowStep](int percent, const QByteArray &text) {
        if (ShowStep)
            ShowStep(percent, text);
    };

    // 1. The IDs, taken over from the older values on the first start after an upgrade.
    if (readRegistryString(RegistryPath::PartnerCode).isEmpty()) {
        // An empty older value does not wipe a current one.
        const QByteArray oldPartner = readRegistryString(RegistryPath::PartnerCodeOld);
        // The partner code alone decides on the takeover: while it is empty, a non-empty older
        // payment point ID is also written over the current one. Once a partner code stands, later
        // starts skip this block.
        const QByteArray oldPoint = readRegistryString(RegistryPath::PaymentPointIdOld);
        if (!oldPartner.isEmpty())
            writeRegistryString(RegistryPath::PartnerCode, oldPartner);
        if (!oldPoint.isEmpty())
            writeRegistryString(RegistryPath::PaymentPointId, oldPoint);
    }
    // Upper case applies to the variables only; the registry keeps its spelling.
    PaymentPointId = readRegistryString(RegistryPath::PaymentPointId).toUpper();
    PartnerCode = readRegistryString(RegistryPath::PartnerCode).toUpper();

    // 2.
    if (PaymentPointId.trimmed().isEmpty() || PartnerCode.trimmed().isEmpty()) {
        step(13, "Invalid lokasi ...");
        failStartup("Inisialisasi lokasi(ID Payment Point,KODE MITRA) tidak valid !!!");
        return false;
    }

    // 3.
    step(13, "Retrieve kode pp " + PaymentPointId + " ...");
    PanValue = "00";
    step(20, "Retrieve konfig TCP - Socket Messaging");

    // 4.
    ConnectionChoice = readRegistryString(RegistryPath::ConnectionChoice);
    ConfigServer1 = readRegistryString(RegistryPath::ConfigServer1);
    ConfigServer2 = readRegistryString(RegistryPath::ConfigServer2);
    ConfigServerPort = readRegistryString(RegistryPath::ConfigServerPort);

    // 5. Local servers only for a "localhost" test set-up; else the built-in ones.
    if (ConfigServer1 == "localhost") {
        // Servers 3 and 4 repeat 1 and 2, so in a test set-up each choice still leads to one of
        // the two configured servers.
        ConfigServer3 = ConfigServer1;
        ConfigServer4 = ConfigServer2;
    } else {
        ConfigServer1 = builtInConfigServer(1);
        ConfigServer2 = builtInConfigServer(2);
        ConfigServer3 = builtInConfigServer(3);
        ConfigServer4 = builtInConfigServer(4);
    }
    // Written back on every start, so a server name edited in the registry lasts only when server
    // 1 is exactly "localhost".
    writeRegistryString(RegistryPath::ConfigServer1, ConfigServer1);
    writeRegistryString(RegistryPath::ConfigServer2, ConfigServer2);
    writeRegistryString(RegistryPath::ConfigServer3, ConfigServer3);
    writeRegistryString(RegistryPath::ConfigServer4, ConfigServer4);

    // 6.
    ConfigServerAddress =
        rewriteAndRead(RegistryPath::ConfigServerAddress, configServerForChoice(ConnectionChoice));

    // 7.
    QByteArray paper = readRegistryString(RegistryPath::PaperSetting);
    if (paper.isEmpty())
        paper = rewriteAndRead(RegistryPath::PaperSetting, "0");
    ReceiptGrouping = readRegistryString(RegistryPath::ReceiptGrouping);
    if (ReceiptGrouping.isEmpty())
        ReceiptGrouping = rewriteAndRead(RegistryPath::ReceiptGrouping, "0");
    ApplyPaperSetting(paper);

    // 8.
    PrinterMode = readRegistryString(RegistryPath::PrinterMode);
    // Unlike the paper values, which are replaced only when empty, an unknown mode is also reset
    // to "0" here.
    if (!isPrinterMode(PrinterMode))
        PrinterMode = rewriteAndRead(RegistryPath::PrinterMode, "0");

    // Without a port the profile fetch would dial port 0 and blame the network.
    if (!isUsableConfigPort(ConfigServerPort)) {
        // By now the servers, paper and printer settings are already loaded and stored; the local
        // tables have not been touched.
        failStartup("Inisialisasi port server konfigurasi (PORT) tidak valid !!!");
        return false;
    }

    // 9.
    if (localTableSetup())
        localTableSetup()();

    // 10.
    TerminalIdentityCode = TerminalIdentity(PartnerCode + PaymentPointId);
    // One minute. It is set only on a successful start, as is TerminalIdentityCode.
    ReadTimeoutMs = 60000;
    return true;
}
