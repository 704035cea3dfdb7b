// The paid-bill report screen (Tf_LapMultibillerFTP): "509" on the reporting server. Field 48
// "001" the filter lists, "003" the day's paid bills of the point, "007" the month's recap by
// day. The bills come from the ledger of booked payments and the point's "paid_reports"; each
// file goes to "/reporting/" through the report-file helper, its name in field 62.

#include "simDispatch.h"
#include "simLedger.h"
#include "simReportFile.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace
{

// The world keys read here.
[[maybe_unused]] const bool worldKeysDeclared =
    registerSimWorldKeys(SimWorldScope::World, {"product_names", "report_filters", "report_files"}) &&
    registerSimWorldKeys(SimWorldScope::PaymentPoint, {"paid_reports"});

// Compared exactly and in upper case; in dailyFile it switches off the test on counter, product or
// cashier.
const QByteArray All = "SEMUA";

// A paid bill as the report files carry it.
struct PaidRecord {
    QDate date;
    QByteArray text; // the daily file's record: code|name|id|customer|sheets|admin|total|cashier
    QByteArray product;
    QByteArray cashier;
    // A record counts as one sheet unless it says otherwise; recapFile has to undo this default
    // when it starts a day's sum.
    qint64 sheets = 1;
    qint64 adminFee = 0;
    qint64 total = 0;
};

// Numbers lose their fraction and strings become UTF-8. A missing value or any other JSON type
// gives an empty text.
QByteArray text(const QJsonValue &Value)
{
    if (Value.isDouble())
        return QByteArray::number(qint64(Value.toDouble()));
    return Value.toString().toUtf8();
}

QString key(const char *Name)
{
    return QLatin1String(Name);
}

// "product_names", defaulting for the products the simulator serves.
QByteArray productName(const SimWorld &World, const QByteArray &Product)
{
    static const QMap<QByteArray, QByteArray> builtIn{
        {"100301", "PLN POSTPAID"}, {"100302", "PLN PREPAID"}, {"100311", "PLN NONTAGLIS"}};
    // A string in the world wins over the built-in name, even an empty one. A product known to
    // neither gets an empty name.
    const QJsonValue named =
        World.json().value(key("product_names")).toObject().value(QString::fromLatin1(Product));
    return named.isString() ? text(named) : builtIn.value(Product);
}

QByteArray record(const QByteArrayList &Fields)
{
    return Fields.join('|');
}

// The ledger's bookings of the point, then its "paid_reports" ({"yyyy-mm-dd": [record, ...]},
// a record an object or a text taken as it is).
QList<PaidRecord> paidRecords(const SimWorld &World, const SimPaymentPoint &Point)
{
    QList<PaidRecord> records;
    for (const SimBooking &b : simLedger(World)) {
        // The booking's point is trimmed and compared without case, so padding or letter case does
        // not lose a payment.
        if (b.point.trimmed().compare(Point.id, Qt::CaseInsensitive) != 0)
            continue;
        // The values follow the order of PaidRecord's fields. Each booking counts as one sheet,
        // and its text is filled in afterwards.
        PaidRecord r{b.time.date(), {}, b.product, b.cashier, 1, b.adminFee, b.amount};
        // Only the first customer ID goes into the record, and value(0) leaves the piece empty
        // when there is none. The "1" must agree with the sheets set above.
        r.text =
            record({b.product, productName(World, b.product), b.customerIds.value(0), b.name, "1",
                    QByteArray::number(b.adminFee), QByteArray::number(b.amount), b.cashier});
        records << r;
    }
    const QJsonObject reports = simPointJson(World, Point).value(key("paid_reports")).toObject();
    for (auto day = reports.begin(); day != reports.end(); ++day) {
        const QDate date = QDate::fromString(day.key(), QStringLiteral("yyyy-MM-dd"));
        for (const QJsonValue &entry : day.value().toArray()) {
            PaidRecord r{date, {}, {}, {}, 1, 0, 0};
            // A text entry goes into the daily file unchanged; its pieces are read only for
            // filtering and sums. "100301|PLN|51|BUDI|2|5000|205000|K1" gives 2 sheets, admin
            // 5000, total 205000 and cashier K1. Missing pieces read as empty or 0, so a short
            // text counts no sheets, unlike an object without "sheets", which counts one.
            if (entry.isString()) {
                r.text = text(entry);
                const QByteArrayList f = r.text.split('|');
                r.product = f.value(0);
                r.cashier = f.value(7);
                r.sheets = f.value(4).toLongLong();
                r.adminFee = f.value(5).toLongLong();
                r.total = f.value(6).toLongLong();
            } else {
                const QJsonObject o = entry.toObject();
                r.product = text(o.value(key("product")));
                r.cashier = text(o.value(key("cashier")));
                r.sheets = o.value(key("sheets")).toInteger(1);
                r.adminFee = o.value(key("admin_fee")).toInteger();
                r.total = o.value(key("total")).toInteger();
                // A "product_name" in the entry is used even when it is empty; the lookup by
                // product code serves only entries without that key.
                const QByteArray name = o.contains(key("product_name"))
                                            ? text(o.value(key("product_name")))
                                            : productName(World, r.product);
                r.text = record({r.product, name, text(o.value(key("customer_id"))),
                                 text(o.value(key("name"))), QByteArray::number(r.sheets),
                                 QByteArray::number(r.adminFee), QByteArray::number(r.total),
                                 r.cashier});
            }
            records << r;
        }
    }
    // The sort must be stable: within a day the ledger's bookings stay ahead of the "paid_reports"
    // entries, and each group keeps its own order. The daily file is written in this order.
    std::stable_sort(records.begin(), records.end(),
                     [](const PaidRecord &a, const PaidRecord &b) { return a.date < b.date; });
    return records;
}

// Items each followed by "|", then a trailing piece the client does not offer.
QByteArray filterRecord(const QByteArrayList &Items)
{
    QByteArray out;
    for (const QByteArray &item : Items)
        out += item + "|";
    // The trailing piece is the number of items: two items A and B give "A|B|2", and an empty list
    // gives just "0".
    return out + QByteArray::number(Items.size());
}

// An array replaces the default as a whole, so an empty array means an empty list. Any other
// value, or a missing one, keeps the default.
QByteArrayList listOr(const QJsonValue &Value, const QByteArrayList &Default)
{
    if (!Value.isArray())
        return Default;
    QByteArrayList items;
    for (const QJsonValue &item : Value.toArray())
        items << text(item);
    return items;
}

// Builds three lists, each closed by "#": cashiers, products, counters. Cashiers K1 and K2, one
// product and the default counter give "K1|K2|2#100301-PLN POSTPAID|1#1|1#". Since the counts and
// "#" are there even for empty lists, this file never runs into the handler's "14" for empty data.
QByteArray filterFile(const SimWorld &World, const SimPaymentPoint &Point)
{
    QByteArrayList cashiers;
    for (const SimCashier &cashier : Point.cashiers)
        cashiers << cashier.id;
    QByteArrayList products;
    QSet<QByteArray> seen;
    // The products on offer come from the world's bills, paid or not, rather than from the
    // payments. Bills without a product are skipped and repeated ones listed once; the sort below
    // makes the order independent of the order of the bills.
    for (const QJsonValue &bill : World.json().value(key("bills")).toArray()) {
        const QByteArray product = text(bill.toObject().value(key("product")));
        if (!product.isEmpty() && !seen.contains(product)) {
            seen.insert(product);
            products << product + "-" + productName(World, product);
        }
    }
    std::sort(products.begin(), products.end());
    const QJsonObject filters = World.json().value(key("report_filters")).toObject();
    return filterRecord(listOr(filters.value(key("cashiers")), cashiers)) + "#" +
           filterRecord(listOr(filters.value(key("products")), products)) + "#" +
           filterRecord(listOr(filters.value(key("counters")), {"1"})) + "#";
}

// Field 48 of "003": from|to|kind|counter|product|cashier.
QByteArray dailyFile(const QList<PaidRecord> &Records, const QByteArray &Data)
{
    const QByteArrayList f = Data.split('|');
    const QDate day =
        QDate::fromString(QString::fromLatin1(f.value(0)), QStringLiteral("yyyy-MM-dd"));
    const QByteArray counter = f.value(3), product = f.value(4), cashier = f.value(5);
    QByteArray out;
    for (const PaidRecord &r : Records) {
        // The product is matched as a prefix, so "1003" takes both 100301 and 100311, while the
        // cashier must match in full, ignoring case. Every record belongs to counter "1", so
        // another counter number selects nothing.
        if (r.date != day || (counter != All && counter != "1") ||
            (product != All && !r.product.startsWith(product)) ||
            (cashier != All && r.cashier.compare(cashier, Qt::CaseInsensitive) != 0))
            continue;
        out += r.text + "#";
    }
    return out;
}

// One record per day of the month with payments: dd-mm-yyyy|sheets|admin|total, each followed
// by "#"; the download ends the line in CR LF, whose LF the client drops.
QByteArray recapFile(const QList<PaidRecord> &Records, const QDate &Month)
{
    // The map is ordered by date, so the recap lists its days in ascending order.
    QMap<QDate, PaidRecord> days;
    for (const PaidRecord &r : Records) {
        if (r.date.year() != Month.year() || r.date.month() != Month.month())
            continue;
        PaidRecord &sum = days[r.date];
        // A day seen for the first time is created with the default of one sheet, which must not
        // be counted; its still invalid date tells that case apart. Records of 1 and 3 sheets give
        // 0 + 1 = 1, then 1 + 3 = 4. The date may therefore be set only after this line.
        sum.sheets = (sum.date.isValid() ? sum.sheets : 0) + r.sheets;
        sum.adminFee += r.adminFee;
        sum.total += r.total;
        sum.date = r.date;
    }
    // No payments in the month leaves the file empty, which the handler turns into a "14" refusal.
    if (days.isEmpty())
        return QByteArray();
    QByteArray out;
    for (const PaidRecord &d : days)
        out += record({d.date.toString(QStringLiteral("dd-MM-yyyy")).toLatin1(),
                       QByteArray::number(d.sheets), QByteArray::number(d.adminFee),
                       QByteArray::number(d.total)}) +
               "#";
    return out;
}

// "report_files": {"003": name} names a sub-code's file (a name that is not plain is sent as it
// is, with nothing put); {"003": {"file": name, "text": ...}} (or "base64") serves that file
// instead of the one made from the bills, even an empty one.
struct ReportFileChoice {
    SimReportFile file;
    // True when the world supplied the content itself; the handler then accepts even empty data.
    bool scripted = false;
};

ReportFileChoice chooseFile(const SimWorld &World, const QByteArray &SubCode,
                            const QByteArray &Name, const QByteArray &Data)
{
    ReportFileChoice choice{{Name, Data}, false};
    const QJsonValue entry =
        World.json().value(key("report_files")).toObject().value(QString::fromLatin1(SubCode));
    // A plain string changes the name only. The data made from the bills stays in the choice, so a
    // report without bills is still refused.
    if (entry.isString()) {
        choice.file.name = text(entry);
    } else if (entry.isObject()) {
        const std::optional<SimReportFile> given = simReportFileEntry(entry, Name);
        const QJsonObject o = entry.toObject();
        choice.file.name = given->name;
        // An object that only names a file keeps the generated data; content is replaced only when
        // "text" or "base64" is present.
        if (o.contains(key("text")) || o.contains(key("base64"))) {
            choice.file.data = given->data;
            choice.scripted = true;
        }
    }
    return choice;
}

} // namespace

// The point is looked up first, then the sub-code picks the generator, then "report_files" may
// replace the result. A malformed request is refused before the world's choice is looked at, so a
// scripted file cannot answer an unknown sub-code or a bad month.
SIM_HANDLER(paidBillReport, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "509", {}}))
{
    SimWorld &world = context.world();
    SimPaymentPoint *point = simFindPoint(world, request.field(42));
    if (!point)
        return simRefusal(request, "05", "PAYMENT POINT TIDAK TERDAFTAR");
    const QByteArray data = request.field(48);
    const QByteArray subCode = data.left(3);
    const QByteArray rest = data.mid(3);
    // The stamp comes from the simulator's clock, so the file names follow simulated time to the
    // second.
    const QByteArray stamp = simNow(world).toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    QByteArray name;
    QByteArray made;
    if (subCode == "001") {
        name = "FILTER" + point->id + stamp + ".txt";
        made = filterFile(world, *point);
    } else if (subCode == "003") {
        name = "LAP" + point->id + stamp + ".txt";
        made = dailyFile(paidRecords(world, *point), rest);
    } else if (subCode == "007") {
        // A full date is required although only its year and month are used; any day of the month
        // selects the same recap.
        const QDate month =
            QDate::fromString(QString::fromLatin1(rest.trimmed()), QStringLiteral("yyyy-MM-dd"));
        if (!month.isValid())
            return simRefusal(request, "30", "FORMAT SALAH");
        name = "REKAP" + point->id + stamp + ".txt";
        made = recapFile(paidRecords(world, *point), month);
    } else {
        return simRefusal(request, "30", "FORMAT SALAH");
    }
    const ReportFileChoice choice = chooseFile(world, subCode, name, made);
    // Tested after the choice, so that scripted content can stand in for a report with no bills.
    if (!choice.scripted && choice.file.data.isEmpty())
        return simRefusal(request, "14", "DATA TIDAK DITEMUKAN");
    return simReportFileAnswer(request, choice.file);
}
