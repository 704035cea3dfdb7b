// The version gate of "503": accepted versions ("|"-separated), the version compare and the
// grace period of field 60. Comparing is an order (a version equals itself, swapping the two
// turns the answer round), and the grace period names a day count only from a real date.

#include "shell/u_LoginUSER.h"

#include <QDate>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const char separator = char(data[0]);
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    // Field 48, a newline, field 60.
    const qsizetype cut = rest.indexOf('\n');
    const QByteArray versions = cut < 0 ? rest : rest.left(cut);
    const QByteArray grace = cut < 0 ? QByteArray() : rest.mid(cut + 1);

    const TExplodeArray accepted = Explode("|", versions);
    const QByteArray recommended = accepted.isEmpty() ? QByteArray() : accepted.last();
    for (const QByteArray &a : accepted) {
        if (compareVersions(a, a) != 0)
            std::abort();
        const int ab = compareVersions(a, recommended);
        if (ab < -1 || ab > 1 || compareVersions(recommended, a) != -ab)
            std::abort();
    }

    const QDate today(2026, 12, 16);
    const VersionGrace result = versionGrace(recommended, grace, separator, today);
    switch (result.kind) {
    case VersionGrace::None:
    case VersionGrace::Unreadable:
        if (!result.notice.isEmpty() || !result.text.isEmpty())
            std::abort();
        break;
    case VersionGrace::Expired:
        if (result.days > 0 || !result.text.isEmpty())
            std::abort();
        break;
    case VersionGrace::Warning:
        if (result.days <= 0 || !result.text.contains(QByteArray::number(result.days) + " HARI"))
            std::abort();
        break;
    }
    return 0;
}
