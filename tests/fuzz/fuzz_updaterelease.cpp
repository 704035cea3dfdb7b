// What the updater reads from a server: the version file, the version rule over its version,
// the release signature and the release package over any bytes. The reader gives a default for
// every missing key, a version text never counts as no version, no bytes verify under a key that
// never signed, and a package read from bytes packs back to the same bytes.

#include "products/releaseSignature.h"
#include "products/updateRelease.h"

#include "common/SystemConstants.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    // The version file, then after a NUL the signature file's text.
    const qsizetype cut = input.indexOf('\0');
    const QByteArray cvs = cut < 0 ? input : input.left(cut);
    const QByteArray signature = cut < 0 ? QByteArray() : input.mid(cut + 1);

    const QByteArray version = readVersionFile(cvs, VersionSection, VersionKey, NoVersion);
    const QByteArray info = readVersionFile(cvs, VersionSection, InfoKey, NoInfo);
    const QByteArray file = readVersionFile(cvs, VersionSection, FileKey, NoFile);
    if (version.isEmpty() && !cvs.contains('='))
        std::abort();
    if (info.contains('\n') || file.contains('\n') || version != version.trimmed())
        std::abort();

    const ReleaseVersion verdict = judgeReleaseVersion(version, "1.0.0.1");
    if (isVersionText(version.trimmed()) != (verdict != ReleaseVersion::NotAVersion))
        std::abort();
    if (verdict == ReleaseVersion::Newer && compareVersions("1.0.0.1", version) != -1)
        std::abort();

    if (verifyRelease(SystemConstants::ReleasePublicKeyDefault, version, cvs, signature) ==
        ReleaseRefusal::None)
        std::abort();

    if (const std::optional<ReleasePackage> package = unpackRelease(input)) {
        if (packRelease(*package) != input)
            std::abort();
    }
    return 0;
}
