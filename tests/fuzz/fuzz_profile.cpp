// The configuration server's line, as received or as decoded text: decoding and splitting
// must stay inside the text and never fill more than the 36 entries.

#include "host/connectionProfile.h"

#include <QDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace
{

char settingsFolder[] = "/tmp/fuzz_profile_XXXXXX";

void removeSettingsFolder()
{
    QDir(QString::fromLocal8Bit(settingsFolder)).removeRecursively();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The configuration alphabet is a setting: read it from an empty private folder.
    if (::mkdtemp(settingsFolder)) {
        qputenv("XDG_CONFIG_HOME", settingsFolder);
        std::atexit(removeSettingsFolder);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // First byte: bit 0 picks received bytes or decoded text, bit 1 whether entry 0 counts.
    const bool received = data[0] & 1;
    const bool withAdmin = data[0] & 2;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const ConnectionProfile profile = received ? decodeConnectionProfile(input, withAdmin)
                                               : parseConnectionProfile(input, withAdmin);
    if (profile.serviceEndpoints.size() > 36)
        std::abort();
    if (!profile.valid && (!profile.serviceEndpoints.isEmpty() || !profile.adminEndpoint.isEmpty()))
        std::abort();
    if (!withAdmin && !profile.adminEndpoint.isEmpty())
        std::abort();
    if (!received) {
        if (profile.valid && !input.contains('#'))
            std::abort();
        // Every endpoint is a host and the rest of an entry, both taken from the text.
        for (const QByteArray &endpoint : profile.serviceEndpoints) {
            if (endpoint.size() > input.size())
                std::abort();
        }
    }
    return 0;
}
