/*
 * Turns host answers into the rows of a collective bill list and lays these out as text lines.
 * billRow, or for labour bills openContributionRow and calculationRow, makes a row from an answer
 * and fills the caller's BillDate on the way; fillToday supplies what the answers left empty and
 * so belongs after them. collectiveListLines then goes through the rows twice, first for the
 * accepted bills and their sum, then for the others with their reason. The column widths in the
 * layouts, the row builders and the printing code depend on each other.
 */
#include "products/collectiveListPrint.h"

#include "host/classColZuv.h"

#include "vkunit/vkStrings.h"
#include "vkunit/vkUtility.h"

namespace collectivelist
{

namespace
{

// Bars separate the columns of the printed list, so a host text must not bring its own.
QByteArray withoutBars(QByteArray Text)
{
    return Text.replace("|", "");
}

QByteArray grouped(const QByteArray &Digits)
{
    return GroupThousands(Digits);
}

QByteArray groupedCount(int N)
{
    return GroupThousandsCurr(currencyFromRupiah(N));
}

QByteArray blanks(int N)
{
    return QByteArray(N, ' ');
}

// What differs between the lists' layouts.
struct Layout {
    const char *title;
    // The width of a full row in characters: for electricity the last bar stands after 63
    // characters, and 1 + 17 more make 81.
    int rule;
    const char *heading;
    const char *spacer; // after each accepted row; null: none
    // Puts the bar of the sum line under the last bar of the heading: 54 blanks and the 9
    // characters of "TOTAL    " reach the electricity list's 63, as 62 and 9 reach the multibiller
    // list's 71.
    int sumBlanks;
    int placeBlanks;
    // The reason's column in the second part of the list, wider than the 25 characters a name gets
    // in the first.
    int reasonWidth;
    const char *versionHead;
    const char *receiver;
    const char *signature;
};

const Layout &layoutOf(ListKind Kind)
{
    static const Layout electricity{
        "DAFTAR PELANGGAN & TAGIHAN REKENING LISTRIK PLN",
        81,
        "  NO  | ID PELANGGAN |             N A M A       |     BLTH    | TOTAL TAGIHAN   ",
        "      |              |                           |             |                 ",
        54,
        46,
        100,
        "KAVO COUNTER SERVICE (KAVO V ",
        "     YANG MENERIMA                                         PETUGAS LOKET",
        "  (   .............  )                           ("};
    static const Layout multibiller{
        "DAFTAR PELANGGAN & TAGIHAN ",
        89,
        "  NO  |     ID PELANGGAN     |             N A M A       |     BLTH    |  TOTAL TAGIHAN  ",
        "      |                      |                           |             |                 ",
        62,
        54,
        150,
        "KAVO COUNTER SERVICE (KAVO V ",
        "       YANG MENERIMA                                          PETUGAS LOKET",
        "    (   .............  )                               ("};
    static const Layout health{
        "DAFTAR PELANGGAN & TAGIHAN BPJS KESEHATAN",
        81,
        "  NO  | ID PELANGGAN |             N A M A       |   PERIODE   | TOTAL TAGIHAN   ",
        nullptr,
        54,
        46,
        100,
        "KAVO COUNTER SERVICE (KAVO V ",
        "     YANG MENERIMA                                         PETUGAS LOKET",
        "  (   .............  )                           ("};
    static const Layout labour{
        "DAFTAR PELANGGAN & TAGIHAN BPJS KETENAGAKERJAAN",
        85,
        "  NO  | ID PELANGGAN         |             N A M A       |   BLTH  | TOTAL TAGIHAN   ",
        nullptr,
        58,
        50,
        100,
        "KAVO COUNTER SERVICE (KAVO     V ",
        "     YANG MENERIMA                                         PETUGAS LOKET",
        "  (   .............  )                               ("};
    switch (Kind) {
    case ListKind::Electricity:
        return electricity;
    case ListKind::Multibiller:
        return multibiller;
    case ListKind::Health:
        return health;
    // Leaves the switch for the return below it, so the function ends in a return on every path.
    case ListKind::Labour:
        break;
    }
    return labour;
}

// Amount, admin fee and name of an accepted answer's record.
TColZUV recordOf(const THostAnswer &Answer)
{
    TColZUV record(1);
    record.ParsePrivateData(Answer.field(48));
    return record;
}

} // namespace

// --- Bill date -----------------------------------------------------------------------------------

void BillDate::fillFrom(const QByteArray &Field13, const QByteArray &Field14)
{
    // Once the date is complete, later answers do not change it. The length test comes before the
    // cuts below, so a short field leaves the date untouched.
    if (!anyEmpty() || Field13.size() < 4 || Field14.size() < 4)
        return;
    // Field 13 is read as month and day, field 14 as starting with the year: "0315" and "2503"
    // give day "15", month "03" and year "2025".
    day = Field13.right(2);
    month = Field13.left(2);
    year = "20" + Field14.left(2);
}

void BillDate::fillToday(const QDate &Today, ListKind Kind)
{
    const QByteArray d = Today.toString(QStringLiteral("dd")).toLatin1();
    const QByteArray m = Today.toString(QStringLiteral("MM")).toLatin1();
    const QByteArray y = Today.toString(QStringLiteral("yyyy")).toLatin1();
    if (Kind == ListKind::Multibiller) {
        // Its day stays as the answers left it.
        if (month.trimmed().isEmpty() || year.trimmed().isEmpty()) {
            month = m;
            year = y;
        }
        return;
    }
    // All three parts are replaced together, so that today's parts are not mixed with an answer's.
    if (anyEmpty()) {
        day = d;
        month = m;
        year = y;
    }
}

QByteArray BillDate::monthName() const
{
    bool ok = false;
    const int n = month.toInt(&ok);
    // The number must be in range before it indexes the zero-based names: "03" reads entry 2. A
    // one-digit "3" is refused too, and the list then shows no month name.
    if (!ok || n < 1 || n > 12 || month.size() != 2)
        return {};
    return MonthNames[n - 1];
}

// --- Billing periods -----------------------------------------------------------------------------

QByteArray firstAndLast(const QByteArray &Text)
{
    // split() returns at least one item, so first() and last() are valid even for an empty text,
    // which gives "-". "A,B,C" gives "A-C" and a single "A" gives "A-A".
    const QList<QByteArray> items = Text.split(',');
    return items.first() + "-" + items.last();
}

QByteArray electricityPeriod(const QByteArray &Field62)
{
    return firstAndLast(Field62);
}

QByteArray multibillerPeriod(const QByteArray &Product, const QByteArray &Reference1,
                             const QByteArray &Reference2, const QByteArray &Field70)
{
    // For these products the list of periods may run on from the first reference into the second,
    // so they are joined before the split: "A,B" and "C,D" give "A-D".
    if (Product.startsWith('4'))
        return firstAndLast((Reference1 + Reference2).trimmed());
    return firstAndLast(Field70);
}

QByteArray labourPeriod(const QByteArray &Text, int Offset, const QByteArray &Fallback)
{
    const qsizetype at = Text.indexOf("BLTH");
    // Offset counts from the "B" of "BLTH", and seven characters must follow it. With offset 7,
    // "BLTH : 01-2025" just fits with its 14 characters and gives "01-2025"; one character less
    // gives the fallback.
    if (at < 0 || Text.size() < at + Offset + 7)
        return Fallback;
    return Text.mid(at + Offset, 7);
}

// --- Work rows -----------------------------------------------------------------------------------

WorkRow noAnswerRow(const QByteArray &Id)
{
    // The text goes into the name's place, which the second part of the list prints as the reason;
    // period and amounts stay empty.
    return {NoAnswerCode, Id, NoAnswerText, {}, {}, {}, {}};
}

WorkRow reasonRow(const QByteArray &Id, const QByteArray &Reason)
{
    return {ClientCode, Id, Reason, {}, {}, {}, {}};
}

WorkRow refusedRow(const QByteArray &Id, const THostAnswer &Answer)
{
    QByteArray rc = Answer.field(39);
    // A whole answer without a code, or a "00" the client could not read, is still no
    // accepted bill; it is listed with the rest.
    if (rc.trimmed().isEmpty() || rc == "00")
        rc = ClientCode;
    return {rc, Id, withoutBars(Answer.field(62)), {}, {}, {}, {}};
}

WorkRow billRow(ListKind Kind, const QByteArray &Id, const QByteArray &Product,
                const THostAnswer &Answer, BillDate &Date)
{
    // The order matters: the code is read only from a whole answer, and the date is taken only
    // from an accepted one, so a refusal cannot set the list's date.
    if (!Answer.received() || !Answer.whole())
        return noAnswerRow(Id);
    if (Answer.field(39) != "00")
        return refusedRow(Id, Answer);
    Date.fillFrom(Answer.field(13), Answer.field(14));
    const TColZUV record = recordOf(Answer);
    // The total is the host's field 4, not the sum of the amount and the admin fee.
    WorkRow row{"00", Id, record.CustomerName, {}, grouped(record.Amount),
                grouped(record.AdminFee), grouped(Answer.field(4))};
    switch (Kind) {
    case ListKind::Electricity:
        row.blth = electricityPeriod(Answer.field(62));
        break;
    case ListKind::Multibiller:
        row.name = row.name.trimmed();
        row.blth = multibillerPeriod(Product, record.Reference1, record.Reference2,
                                     Answer.field(70));
        break;
    case ListKind::Health:
        // Eleven characters, the width of the period column, because the health list prints it
        // without padding.
        row.blth = " 01 BULAN  ";
        break;
    // The period stays empty here; openContributionRow and calculationRow are the ones that read
    // it for labour bills.
    case ListKind::Labour:
        break;
    }
    return row;
}

namespace
{

// An accepted labour answer: the date parts, the record's name and amount, the period read
// from field PeriodField.
WorkRow labourBillRow(const QByteArray &Nik, const THostAnswer &Answer, int PeriodField,
                      int Offset, const QByteArray &Admin, const QByteArray &Total, BillDate &Date)
{
    // The answer's code is not looked at here and the row is marked "00" regardless, so callers
    // must pass accepted answers only.
    Date.fillFrom(Answer.field(13), Answer.field(14));
    const TColZUV record = recordOf(Answer);
    return {"00",           Nik,
            record.CustomerName,
            labourPeriod(Answer.field(PeriodField), Offset, Answer.field(13)),
            grouped(record.Amount), grouped(Admin), grouped(Total)};
}

} // namespace

WorkRow openContributionRow(const QByteArray &Nik, const THostAnswer &Answer, BillDate &Date)
{
    // The record is parsed here for the admin fee alone; labourBillRow parses it again for name
    // and amount.
    const TColZUV record = recordOf(Answer);
    return labourBillRow(Nik, Answer, 119, OpenContributionOffset, record.AdminFee,
                         Answer.field(4), Date);
}

WorkRow calculationRow(const QByteArray &Nik, const THostAnswer &Answer, qint64 AdminFee,
                       qint64 AmountDue, BillDate &Date)
{
    // Fee and amount due come from the caller here, not from the answer, and the period is looked
    // for in field 63 instead of 119.
    return labourBillRow(Nik, Answer, 63, CalculationOffset, QByteArray::number(AdminFee),
                         QByteArray::number(AmountDue), Date);
}

// --- Lines ---------------------------------------------------------------------------------------

QByteArray listTitle(ListKind Kind)
{
    return layoutOf(Kind).title;
}

int ruleWidth(ListKind Kind)
{
    return layoutOf(Kind).rule;
}

QByteArrayList collectiveListLines(ListKind Kind, const QList<WorkRow> &Rows,
                                   const ListHeader &Header)
{
    const Layout &l = layoutOf(Kind);
    const QByteArray rule(l.rule, '-');
    const QByteArray month = Header.date.monthName();
    QByteArrayList lines;
    lines << l.versionHead + Header.programVersion.trimmed() + ")" << QByteArray()
          << CenterText(l.title, 115) << "KOLEKTOR          : " + Header.collectorText
          << "TEMPAT PEMBAYARAN : " + Header.pointId + " / " + Header.locationName.trimmed()
          << "BULAN TAGIHAN     : " + month + " / " + Header.date.year << rule << l.heading
          << rule;

    int n = 0;
    Currency sum = 0;
    for (const WorkRow &row : Rows) {
        if (!row.accepted())
            continue;
        // Accepted rows have their own running number, so the printed number is not the row's
        // index in Rows.
        ++n;
        QByteArray id = row.id + " | ";
        QByteArray blth = row.blth;
        // Each case brings the number and the period to the heading's column width. Electricity
        // pads neither, so its bars line up for a 12-character number and an 11-character period;
        // health adds one blank for a number of 11.
        switch (Kind) {
        case ListKind::Electricity:
            break;
        case ListKind::Multibiller:
            id = PadRight(row.id, 20) + " | ";
            blth = CenterText(row.blth.trimmed(), 11);
            break;
        case ListKind::Health:
            id = row.id + "  | ";
            break;
        case ListKind::Labour:
            id = PadRight(row.id, 20) + " | ";
            blth = CenterText(row.blth, 7);
            break;
        }
        lines << " " + PadLeft(QByteArray::number(n), 4) + " | " + id + PadRight(row.name, 25) +
                     " | " + blth + " | " + PadLeft(row.total, 15) + " ";
        if (l.spacer)
            lines << l.spacer;
        // The sum is read back from the grouped text of each row, so it adds up exactly what the
        // list prints.
        sum += DottedToInt(row.total);
    }
    lines << rule
          << blanks(l.sumBlanks) + "TOTAL    | " + PadLeft(GroupThousandsCurr(sum), 15) +
                 (Kind == ListKind::Multibiller ? " " : "")
          << rule;

    lines << "*DAFTAR TIDAK DAPAT DIPROSES ( SUDAH LUNAS / TAGIHAN BELUM TERSEDIA / DLL )";
    int m = 0;
    for (const WorkRow &row : Rows) {
        // A row without a code is neither printed nor counted.
        if (row.accepted() || row.rc.trimmed().isEmpty())
            continue;
        ++m;
        lines << " " + PadLeft(QByteArray::number(m), 4) + " | " + row.id + " | " +
                     PadRight(row.name, l.reasonWidth);
    }
    lines << rule << QByteArray(l.rule, '=');
    // The base is the number of rows listed, not the size of Rows: 6 accepted, 3 refused and 1
    // without a code give 9.
    const QByteArray all = PadLeft(groupedCount(n + m), 8);
    lines << "TOTAL SUKSES : " + PadLeft(groupedCount(n), 8) + " DARI " + all
          << "TOTAL GAGAL  : " + PadLeft(groupedCount(m), 8) + " DARI " + all;
    // The day, month and year are those of the bill date in the header, so it has to be filled
    // before the lines are built.
    lines << blanks(l.placeBlanks) + Header.regionName + "," + Header.date.day + " " + month + " " +
                 Header.date.year
          << l.receiver << QByteArray() << QByteArray()
          << l.signature + CenterText(Header.userId, 25) + ")";
    return lines;
}

} // namespace collectivelist
