#pragma once

// The local collective tables as a test writes and reads them: every row one text, its fields
// in table order (the status among them) joined by "|", as the screens see them (numbers decimal,
// logicals "True"/"False"). Rows are written through the tables' own appends, so they pass the
// same tests; reading gives every live row in file order. Header only: the tests that use it
// link loket_kolektif.
//
//     testsupport::Rows rows;
//     rows.collectors = {"LKTCBR001001|KOLEKTOR A|100301|1"};
//     rows.members = {"LKTCBR001001|512345678901|BUDI|100301|False|1|reserved_1"};
//     rows.labour = {"LKTCBR001601|3201010101850003|SITI|True|1|3500000|32|3201|08:00|16:00|X|0"};
//     QVERIFY(rows.write());                  // into ExeFolder() (the fixture's home)
//     QCOMPARE(testsupport::Rows::read().members, expected);

#include "kolektif/dbfTable.h"
#include "kolektif/localTables.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>

#include "platform/uSystem.h"

namespace testsupport
{

struct Rows {
    QList<QByteArray> collectors; // id|nama|pcode|status
    QList<QByteArray> members;    // idkolektor|idpel|nama|pcode|lunas|status|reserved_1
    QList<QByteArray> labour;     // the 11 fields|status

    bool operator==(const Rows &) const = default;

    // Creates the tables that are missing and appends the rows; false when one is refused.
    bool write(const QString &folder = QString()) const
    {
        CreateLocalTables(folder);
        bool all = true;
        for (const QByteArray &row : collectors) {
            const QList<QByteArray> f = row.split('|');
            all = f.size() == 4 && AddCollector(f[0], f[1], f[2], f[3].toInt(), folder) && all;
        }
        for (const QByteArray &row : members) {
            const QList<QByteArray> f = row.split('|');
            all = f.size() == 7 &&
                  AddMember(f[0], f[1], f[2], f[3], f[6], f[4].toUpper() == "TRUE",
                            f[5].toInt(), folder) &&
                  all;
        }
        for (const QByteArray &row : labour) {
            QList<QByteArray> f = row.split('|');
            if (f.size() != 12)
                return false;
            const int status = f.takeLast().toInt();
            all = AddLabourMember(f, status, folder) && all;
        }
        return all;
    }

    // Every live row of the three tables; a missing table reads as no rows.
    static Rows read(const QString &folder = QString())
    {
        Rows rows;
        rows.collectors = table(folder, CollectorTableName);
        rows.members = table(folder, MemberTableName);
        rows.labour = table(folder, LabourMemberTableName);
        return rows;
    }

    // One table's live rows, its fields in file order.
    static QList<QByteArray> table(const QString &folder, const char *fileName)
    {
        const QString dir = folder.isEmpty() ? ExeFolder() : folder;
        DbfTable t;
        QList<QByteArray> out;
        if (!t.openForRead(QDir(dir).filePath(QString::fromLatin1(fileName))))
            return out;
        for (int r = 0; r < t.recordCount(); ++r) {
            if (t.isDeleted(r))
                continue;
            QList<QByteArray> f;
            for (int c = 0; c < t.fields().size(); ++c) {
                switch (t.fields()[c].type) {
                case 'N':
                    f << QByteArray::number(t.number(r, c));
                    break;
                case 'L':
                    f << (t.logical(r, c) ? "True" : "False");
                    break;
                default:
                    f << t.value(r, c);
                }
            }
            out << f.join('|');
        }
        return out;
    }
};

// What QCOMPARE prints for Rows: one line per row, by table.
inline char *toString(const Rows &rows)
{
    QByteArray text;
    const auto add = [&](const char *name, const QList<QByteArray> &list) {
        text += QByteArray(name) + ":\n";
        for (const QByteArray &row : list)
            text += "  " + row + "\n";
    };
    add("collectors", rows.collectors);
    add("members", rows.members);
    add("labour", rows.labour);
    return qstrdup(text.constData());
}

} // namespace testsupport
