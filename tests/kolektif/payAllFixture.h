#pragma once

// The pay-all screens' tests: the cashier fixture at the nine-character point (its collector
// ids fit twelve characters), the local tables with one collector and its members, bills of the
// simulator's world for them, and readers of a screen's grid, summary and requests.

#include "kolektif/localTables.h"
#include "kolektif/payAllForm.h"

#include "cashierFixture.h"
#include "runSummaryCatcher.h"

#include <QComboBox>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QTableWidget>

namespace payall
{
using testsupport::PrintedJob;
}
namespace payall
{

inline constexpr char Collector[] = "LKTCBR001001";

struct Bill {
    QByteArray product;
    QByteArray id;
    QByteArray name;
    qint64 total = 0; // field 4: amount + admin fee 2500
    int sheets = 1;
    bool paid = false;
};

// The world's bills of these products replaced by Bills.
inline void setBills(QJsonObject &World, const QList<Bill> &Bills)
{
    QJsonArray bills;
    for (const Bill &b : Bills) {
        QJsonObject bill{{"product", QString::fromLatin1(b.product)},
                         {"unique_numbers", QJsonArray{QString::fromLatin1(b.id)}},
                         {"name", QString::fromLatin1(b.name)},
                         {"amount", b.total - 2500},
                         {"admin_fee", 2500},
                         {"reference2", "R1|900|1"}};
        if (b.sheets > 1)
            bill.insert("sheets", b.sheets);
        if (b.paid)
            bill.insert("paid", true);
        bills.append(bill);
    }
    for (const QJsonValue &v : World.value("bills").toArray())
        bills.append(v);
    World.insert("bills", bills);
}

// A fresh set of tables holding the collector of that category and its members (id, name,
// stored product, reserved text).
inline void storeMembers(const QByteArray &Category, const QList<QByteArrayList> &Members)
{
    DeleteLocalTables();
    CreateLocalTables();
    AddCollector(Collector, "KOLEKTOR DEMO", Category, StatusInStep);
    for (const QByteArrayList &m : Members)
        AddMember(Collector, m.value(0), m.value(1), m.value(2), m.value(3, "RESERVED_1"), false,
                  StatusInStep);
    // As the host filled them: opening a screen asks for no first synchronisation.
    MarkCollectiveTablesSynchronised();
}

inline QByteArray gridCell(const TPayAllForm &Form, int Row, int Column)
{
    const QTableWidgetItem *item = Form.gridPelanggan->item(Row, Column);
    return item ? item->text().toLatin1() : QByteArray();
}

inline QByteArrayList summaryLines(const TPayAllForm &Form)
{
    return Form.txtSummary->toPlainText().toLatin1().split('\n');
}

// Chooses the collector (the first and only item) as the cashier does.
inline void chooseCollector(TPayAllForm &Form)
{
    Form.cbxTambahAnggota->setCurrentIndex(0);
}

// The payment requests (180000) since a mark, of one customer or all.
inline QList<QJsonObject> payments(const testsupport::CashierFixture &Fx, int Since,
                                   const QByteArray &Customer = {})
{
    QList<QJsonObject> found;
    for (const QJsonObject &r : Fx.requests(Since, Customer)) {
        if (SimFixture::field(r, 3) == "180000" && r.value("mti").toString() == "0200")
            found.append(r);
    }
    return found;
}

} // namespace payall
