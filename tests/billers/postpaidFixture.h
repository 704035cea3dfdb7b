// What the tests of the electricity postpaid screens share: the cashier fixture on entry 1 with
// three bills of the test's own (totals 100.000, 50.000 and 25.500; the first announces three
// receipt sheets, the second a fourth Reference2 piece "JPA"), their customers, and readers of
// the screens' log lines and of the requests one customer got.
#pragma once

#include "host/serviceEntries.h"

#include "cashierFixture.h"
#include "screenLog.h"
#include "simFixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace postpaid
{

using testsupport::FixedNow;
using testsupport::shownTexts;
using testsupport::type;

inline const QByteArrayList Customers{"521000000001", "521000000002", "521000000003"};
inline const QByteArrayList Names{"ANDI WIJAYA", "BUDI HARTONO", "CITRA DEWI"};
inline const QList<qint64> Totals{100000, 50000, 25500};
inline const QList<qint64> AdminFees{2500, 2500, 2500};
inline const QByteArrayList Periods{"JAN24, FEB24", "MAR24", "MAR24"};

// The demo world's postpaid bills replaced by the three of the tests.
inline void threeBills(QJsonObject &world)
{
    QJsonArray bills;
    for (const QJsonValue &bill : world.value("bills").toArray()) {
        if (bill.toObject().value("product").toString() != "100301")
            bills.append(bill);
    }
    const QStringList reference2{"R1|900|2", "R1M|1300|1|JPA", "B2|6600|1"};
    for (int i = 0; i < 3; ++i) {
        QJsonObject bill{{"product", "100301"},
                         {"unique_numbers", QJsonArray{QString::fromLatin1(Customers[i])}},
                         {"name", QString::fromLatin1(Names[i])},
                         {"amount", Totals[i] - AdminFees[i]},
                         {"admin_fee", AdminFees[i]},
                         {"reference1", "REF" + QString::number(i + 1)},
                         {"reference2", reference2[i]},
                         {"periods", QString::fromLatin1(Periods[i])}};
        if (i == 0)
            bill.insert("sheets", 3);
        bills.append(bill);
    }
    world.insert("bills", bills);
}

class Fixture : public testsupport::CashierFixture
{
public:
    // A fresh simulator with the three bills (and the test's changes), the cashier logged in and
    // entry 1 selected.
    bool start(int timeoutSeconds = 5, std::function<void(QJsonObject &)> more = {})
    {
        testsupport::CashierOptions options;
        options.entry = ServiceEntry::ElectricityPostpaid;
        options.timeoutSeconds = timeoutSeconds;
        options.change = [more](QJsonObject &world) {
            threeBills(world);
            if (more)
                more(world);
        };
        if (!CashierFixture::start(options)) {
            qWarning("%s", qPrintable(errorString()));
            return false;
        }
        return true;
    }

    // Requests with this processing code that name the customer, since a mark.
    QList<QJsonObject> of(const QByteArray &customer, const QByteArray &code, int since = 0) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject &request : requests(since, customer)) {
            if (SimFixture::field(request, 3) == code)
                found.append(request);
        }
        return found;
    }

    // The activity log without the exchange's own lines.
    QByteArrayList screenLog() const { return billerstest::screenLog(*this); }

    // A fault aimed at one customer's requests with this processing code.
    bool aim(const QByteArray &customer, const QByteArray &code, QJsonObject fault)
    {
        fault.insert("code", QString::fromLatin1(code));
        fault.insert("customer", QString::fromLatin1(customer));
        return sim->addFault(fault);
    }
};

} // namespace postpaid
