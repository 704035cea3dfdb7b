// The activity log as a screen itself wrote it: every line but the exchanges' own ("[Conn",
// "[Pack").
#pragma once

#include "cashierFixture.h"

#include <QByteArrayList>

namespace billerstest
{

inline QByteArrayList screenLog(const testsupport::CashierFixture &Fx)
{
    QByteArrayList lines;
    for (const QByteArray &line : Fx.activity()) {
        if (!line.startsWith("[Conn") && !line.startsWith("[Pack"))
            lines.append(line);
    }
    return lines;
}

} // namespace billerstest
