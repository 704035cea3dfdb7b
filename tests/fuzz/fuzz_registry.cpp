// The registry values read at start-up: the input gives every value the start-up reads (IDs and
// their older forms, connection choice, configuration servers and port, paper, grouping,
// printer mode), then the start-up reading runs over them. It never crashes, and it goes on
// only with a usable port and non-blank IDs.

#include "common/dialogHook.h"
#include "common/uSharedState.h"
#include "platform/registry.h"
#include "shell/registrySettings.h"

#include <QDir>
#include <QGuiApplication>
#include <QSettings>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace
{

// In memory where the system has a memory file system: every registry write syncs the file.
char home[] = "/dev/shm/fuzz_registry_XXXXXX";
char diskHome[] = "/tmp/fuzz_registry_XXXXXX";
char *homeUsed = home;
int argc = 1;
char name[] = "fuzz_registry";
char *argv[] = {name, nullptr};

void removeHome()
{
    QDir(QString::fromLocal8Bit(homeUsed)).removeRecursively();
}

// Every box of a failed start-up is answered at once.
class Answering : public DialogHook
{
public:
    quint8 messageBox(const MessageBoxContent &) override { return MessageButton::OK; }
    DialogAnswer standardDialog(const DialogRequest &) override { return {}; }
} answering;

const char *const Values[] = {
    RegistryPath::PartnerCode,      RegistryPath::PartnerCodeOld,  RegistryPath::PaymentPointId,
    RegistryPath::PaymentPointIdOld, RegistryPath::ConnectionChoice, RegistryPath::ConfigServer1,
    RegistryPath::ConfigServer2,    RegistryPath::ConfigServerPort, RegistryPath::PaperSetting,
    RegistryPath::ReceiptGrouping,  RegistryPath::PrinterMode};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The registry is the user's INI file: keep it in a private folder.
    if (!::mkdtemp(home)) {
        homeUsed = diskHome;
        if (!::mkdtemp(diskHome))
            std::abort();
    }
    qputenv("XDG_CONFIG_HOME", homeUsed);
    qputenv("LOKET_HOME", homeUsed);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::atexit(removeHome);
    new QGuiApplication(argc, argv);
    setDialogHook(&answering);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The values, separated by zero bytes; missing ones are left empty.
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    {
        // One write of the whole store, as the registry's own layer keys it.
        QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("loket"),
                        QStringLiteral("loket"));
        int i = 0;
        for (const char *value : Values) {
            const RegistryValuePath path = splitRegistryValuePath(value);
            const QByteArray text = i < parts.size() ? parts.at(i) : QByteArray();
            store.setValue(registrySettingsKey(path.keyPath, path.name), QString::fromLatin1(text));
            ++i;
        }
    }
    ResetSharedState();
    const bool started = LoadSettings();
    if (started && (PaymentPointId.trimmed().isEmpty() || PartnerCode.trimmed().isEmpty() ||
                    !isUsableConfigPort(ConfigServerPort)))
        std::abort();
    return 0;
}
