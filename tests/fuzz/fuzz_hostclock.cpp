// Field 7 of the login answer ("MMDDhhmmss") against a program clock taken from the input: an
// instant comes only from ten digits naming a real date and time, it shows those digits again,
// and its year is one of the three around the clock's (two years apart at most, for 29 February).

#include "shell/u_LoginUSER.h"

#include <QDateTime>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The instants are local times: one zone without daylight saving, as the payment points have.
    qputenv("TZ", "UTC");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    // Any day from 1900 to about 2080, any time: New Year and leap days included.
    quint32 offset = 0;
    std::memcpy(&offset, data, 4);
    const QDateTime now = QDateTime(QDate(1900, 1, 1), QTime(0, 0))
                              .addSecs(qint64(offset % (180u * 366u * 86400u)));
    const QByteArray field7(reinterpret_cast<const char *>(data + 4), qsizetype(size - 4));
    const std::optional<QDateTime> instant = hostClockInstant(field7, now);
    if (!instant)
        return 0;
    if (field7.size() != 10 || !instant->isValid())
        std::abort();
    if (qAbs(instant->date().toJulianDay() - now.date().toJulianDay()) > 731)
        std::abort();
    if (instant->toString(QStringLiteral("MMddHHmmss")).toLatin1() != field7)
        std::abort();
    return 0;
}
