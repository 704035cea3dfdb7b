// What the branchless screens' tests read besides the fixture's readers: an account's balance
// at the simulator's branchless host, and the files under the client's home that hold a text
// (a PIN or a one-time code must be in none of them).
#pragma once

#include "simFixture.h"

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace testsupport
{

// -1 for an account the host does not have.
inline qint64 branchlessBalance(SimFixture &Sim, const QByteArray &Number)
{
    const QJsonObject answer = Sim.control({{"cmd", "branchless_accounts"}});
    for (const QJsonValue &v : answer.value("accounts").toArray()) {
        if (v.toObject().value("number").toString().toLatin1() == Number)
            return qint64(v.toObject().value("balance").toDouble());
    }
    return -1;
}

inline QStringList filesHolding(const QString &Folder, const QByteArray &Text)
{
    QStringList found;
    QDirIterator it(Folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(Text))
            found.append(file.fileName());
    }
    return found;
}

} // namespace testsupport
