#pragma once

// The collective list screens against loket-sim at the demo world's nine-character point, whose
// collector ids fit twelve characters: empty local tables for every case, the screen made as the
// main window makes it, and readers of its grid, boxes and the tables.

#include "kolektif/localTables.h"

#include "host/u_DM.h"

#include "common/uStatusState.h"

#include "cashierFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace lists
{

using namespace testsupport;

inline constexpr char Point[] = "LKTCBR001";
// The demo store's collectors of the point (sim/README.md).
inline constexpr char ElectricityCollector[] = "LKTCBR001001";
inline constexpr char MultibillerCollector[] = "LKTCBR001201";
inline constexpr char HealthCollector[] = "LKTCBR001401";
inline constexpr char LabourCollector[] = "LKTCBR001601";

class Fixture : public CashierFixture
{
public:
    bool setUpOnce(QObject *owner)
    {
        if (!setUp(owner)) {
            qWarning("%s", qPrintable(errorString()));
            return false;
        }
        return true;
    }

    // Each case: the tables empty, every product list enabled.
    bool startAt(const CashierOptions &options = {})
    {
        CashierOptions o = options;
        o.point = Point;
        if (!start(o)) {
            qWarning("%s", qPrintable(errorString()));
            return false;
        }
        DeleteLocalTables();
        CreateLocalTables();
        // A terminal in use: its tables have been synchronised before.
        MarkCollectiveTablesSynchronised();
        MultifinanceMask = QByteArray(10, '1');
        TelecomMask = QByteArray(6, '1');
        PayTvMask = QByteArray(18, '1');
        PdamMask = QByteArray(8, '1');
        return true;
    }
};

// Field 48 of the "510" requests since a mark whose sub-code is Sub.
inline QList<QByteArray> collectiveRequests(const CashierFixture &fx, const QByteArray &Sub,
                                            int since)
{
    QList<QByteArray> out;
    for (const QJsonObject &r : fx.management("510", since)) {
        const QByteArray data = SimFixture::field(r, 48);
        if (data.startsWith(Sub))
            out.append(data);
    }
    return out;
}

inline QByteArrayList boxItems(const QComboBox *box)
{
    QByteArrayList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i).toLatin1());
    return items;
}

inline QByteArray gridText(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text().toLatin1() : QByteArray();
}

// Every row of the grid, its cells joined by "|".
inline QByteArrayList gridRows(const QTableWidget *grid)
{
    QByteArrayList rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QByteArrayList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells.append(gridText(grid, r, c));
        rows.append(cells.join('|'));
    }
    return rows;
}

// Chooses the collector whose item starts with Id, as the cashier's pick does.
inline bool chooseCollector(QComboBox *box, const QByteArray &Id)
{
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).toLatin1().startsWith(Id)) {
            box->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

inline void click(QPushButton *button, const QList<quint8> &answers = {})
{
    for (quint8 answer : answers)
        MessageScript::queue(answer);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace lists
