/*
 * Builds two texts for the cashier from unit outcomes: the summary of a run and the notice of a
 * run left open. Both list the units first and the sums after them, and share the helpers for unit
 * heads, rupiah amounts and aligned sum lines. The summary takes its sums from runTotals, while
 * the notice adds up its own as it sorts the journal's units into sections. In both, amounts of
 * unknown outcome are kept apart from those to hand back.
 */
#include "transaction/paymentRunSummary.h"
#include "transaction/receiptForms.h"

#include "vkunit/vkUtility.h"

#include <algorithm>

namespace
{

QByteArray unitHead(const PaymentUnitKey &Key, const QByteArray &Name)
{
    QByteArray head = Key.product + " ID " + Key.customerId;
    // A blank name adds nothing, so the head then ends with the customer id and has no trailing
    // space.
    if (!Name.trimmed().isEmpty())
        head += " " + Name.trimmed().toUpper();
    return head;
}

QByteArray sheetsText(const UnitResult &R)
{
    QByteArray text = R.receiptPrinted ? "STRUK TERCETAK" : "STRUK TIDAK TERCETAK";
    // The count is given only when there is more than the receipt itself. As the receipt is
    // counted, one receipt and one of two further sheets read "LEMBAR 2 DARI 3".
    if (R.sheets > 1) {
        text += ", LEMBAR " + QByteArray::number(R.sheetsPrinted) + " DARI " +
                QByteArray::number(R.sheets);
    }
    return text;
}

QByteArray hostText(const QByteArray &Text)
{
    QByteArray t = receiptTextShown(Text);
    // Bars and line breaks become spaces, and simplified then joins runs of spaces, so the host's
    // text stays on one line: "A|B", a line break and "C" give "A B C".
    t.replace('|', ' ');
    t.replace('\r', ' ');
    t.replace('\n', ' ');
    return t.simplified();
}

QByteArray outcomeText(const UnitResult &R)
{
    switch (R.state) {
    case UnitState::Paid:
        return "LUNAS, REF " + R.reference + ", " + sheetsText(R);
    case UnitState::Refused: {
        QByteArray text = "DITOLAK (" + R.code + ")";
        const QByteArray host = hostText(R.text);
        if (!host.isEmpty())
            text += " " + host;
        return text;
    }
    // A payment sent without an answer reads as status unknown, not as unsent, because the host
    // may have booked it.
    case UnitState::Sent:
        return "TERKIRIM TANPA JAWABAN, STATUS BELUM DIKETAHUI";
    case UnitState::Unknown: {
        QByteArray text = "STATUS BELUM DIKETAHUI";
        if (!R.text.isEmpty())
            text += " (" + R.text + ")";
        return text;
    }
    case UnitState::NotSent:
        return R.text.isEmpty() ? QByteArray("TIDAK DIKIRIM") : "TIDAK DIKIRIM: " + hostText(R.text);
    }
    return {};
}

QByteArray amountLine(const char *Label, qint64 Amount)
{
    // The padding lines up the colons. leftJustified does not cut, so a label longer than 26
    // characters would push its colon to the right.
    return QByteArray(Label).leftJustified(26, ' ') + ": " + rupiahText(Amount);
}

} // namespace

QByteArray rupiahText(qint64 Amount)
{
    // The sign is taken off before grouping and put back in front of the digits, so -1500 gives
    // "Rp. -1.500".
    return "Rp. " + (Amount < 0 ? "-" + GroupThousands(QByteArray::number(-Amount))
                                : GroupThousands(QByteArray::number(Amount)));
}

RunTotals runTotals(const QList<UnitOutcome> &Units, qint64 Cash)
{
    RunTotals t;
    for (const UnitOutcome &u : Units) {
        t.total += u.unit.amount;
        switch (u.result.state) {
        case UnitState::Paid: t.paid += u.unit.amount; break;
        case UnitState::Refused: t.refused += u.unit.amount; break;
        case UnitState::NotSent: t.notSent += u.unit.amount; break;
        // Sent and Unknown share one sum, since in both cases the money may already have been
        // taken by the host.
        case UnitState::Sent:
        case UnitState::Unknown: t.unknown += u.unit.amount; break;
        }
    }
    // Cash of 0, or below the total, gives no change rather than a negative one.
    t.change = Cash > t.total ? Cash - t.total : 0;
    // With cash 200000 and units of 100000 paid, 50000 refused and 30000 unknown, the total is
    // 180000 and the change 20000, so 70000 goes back. The unknown 30000 stays out until its
    // outcome is checked.
    t.handBack = t.change + t.refused + t.notSent;
    return t;
}

bool everyUnitPaid(const QList<UnitOutcome> &Units)
{
    for (const UnitOutcome &u : Units) {
        if (u.result.state != UnitState::Paid)
            return false;
    }
    // An empty list counts as fully paid.
    return true;
}

QByteArray runSummaryText(const QList<UnitOutcome> &Units, qint64 Cash)
{
    const QByteArray rule(60, '=');
    QByteArrayList lines{"RINGKASAN PEMBAYARAN", rule};
    int n = 0;
    for (const UnitOutcome &u : Units) {
        lines.append(QByteArray::number(++n) + ". " + unitHead(u.unit.key, u.unit.customerName));
        lines.append("   " + rupiahText(u.unit.amount) + "  " + outcomeText(u.result));
    }
    lines.append(rule);
    const RunTotals t = runTotals(Units, Cash);
    // Cash of 0 or less is treated as not given, and its line is left out.
    if (Cash > 0)
        lines.append(amountLine("UANG DITERIMA", Cash));
    lines.append(amountLine("TOTAL TAGIHAN", t.total));
    lines.append(amountLine("TOTAL LUNAS", t.paid));
    lines.append(amountLine("KEMBALIKAN KE PELANGGAN", t.handBack));
    lines.append(amountLine("STATUS BELUM DIKETAHUI", t.unknown));
    if (t.unknown > 0)
        lines.append(UnknownAdvice);
    return lines.join("\r\n");
}

QByteArray leftOpenNotice(const JournalRun &Run)
{
    // One pass sorts the units into four lists and sums; the text is put together afterwards, so
    // the sections keep a fixed order whatever the order in the journal.
    QByteArrayList paid, unanswered, refused, notSent;
    qint64 paidSum = 0, unknownSum = 0, refusedSum = 0, notSentSum = 0;
    bool unprinted = false;
    for (const JournalUnit &u : Run.units) {
        const QByteArray head = "  " + unitHead(u.key, u.name) + "  " + rupiahText(u.amount);
        const UnitResult &r = u.result;
        switch (r.state) {
        case UnitState::Paid: {
            QByteArray line = head + "  REF " + r.reference;
            // A missing receipt is reported without sheet numbers. Only when the receipt is out
            // are the missing sheets named.
            if (!r.receiptPrinted) {
                line += ", STRUK BELUM TERCETAK";
                unprinted = true;
            } else if (r.sheets > 1 && r.sheetsPrinted < r.sheets) {
                // Sheets are taken to print in order, so the gap starts after the last one
                // printed: 2 of 4 printed reads "LEMBAR 3 SAMPAI 4 BELUM TERCETAK".
                line += ", LEMBAR " + QByteArray::number(r.sheetsPrinted + 1) + " SAMPAI " +
                        QByteArray::number(r.sheets) + " BELUM TERCETAK";
                // Either gap sets the flag that adds the reprint advice at the end.
                unprinted = true;
            }
            paid.append(line);
            paidSum += u.amount;
            break;
        }
        case UnitState::Sent:
        case UnitState::Unknown:
            unanswered.append(head);
            unknownSum += u.amount;
            break;
        case UnitState::Refused:
            refused.append(head + "  (" + r.code + ")");
            refusedSum += u.amount;
            break;
        case UnitState::NotSent:
            notSent.append(head);
            notSentSum += u.amount;
            break;
        }
    }
    QByteArrayList lines{"PEMBAYARAN SEBELUMNYA TERHENTI SEBELUM SELESAI",
                         "KASIR " + Run.cashier + ", " +
                             Run.started.toString(QStringLiteral("dd-MM-yyyy hh:mm:ss")).toLatin1() +
                             ", UANG DITERIMA " + rupiahText(Run.cash)};
    const auto section = [&lines](const char *Title, const QByteArrayList &Units) {
        // An empty section leaves out its title and its blank line too.
        if (Units.isEmpty())
            return;
        // An empty entry becomes a blank line when the lines are joined.
        lines.append(QByteArray());
        lines.append(Title);
        lines.append(Units);
    };
    section("SUDAH LUNAS:", paid);
    section("TERKIRIM TANPA JAWABAN (STATUS BELUM DIKETAHUI):", unanswered);
    section("DITOLAK:", refused);
    section("TIDAK DIKIRIM:", notSent);
    lines.append(QByteArray());
    if (Run.cash > 0)
        lines.append(amountLine("UANG DITERIMA", Run.cash));
    lines.append(amountLine("TOTAL LUNAS", paidSum));
    QByteArray unknownLine = amountLine("STATUS BELUM DIKETAHUI", unknownSum);
    if (unknownSum > 0)
        unknownLine += "  (DITAHAN SAMPAI STATUSNYA DICEK)";
    lines.append(unknownLine);
    if (refusedSum > 0)
        lines.append(amountLine("DITOLAK", refusedSum));
    lines.append(amountLine("TIDAK DIKIRIM", notSentSum));
    // What is neither paid nor held until checked goes back now: the change with the refused
    // and the never sent. Without the cash on record, the refused and the never sent.
    const qint64 kept = paidSum + unknownSum;
    // With cash 200000, 100000 paid and 30000 unknown, 70000 goes back, which covers change,
    // refused and unsent together. The floor of 0 avoids a negative amount when the cash is less
    // than what is kept.
    const qint64 handBack = Run.cash > 0 ? std::max<qint64>(0, Run.cash - kept)
                                         : refusedSum + notSentSum;
    lines.append(amountLine("KEMBALIKAN SEKARANG", handBack));
    if (unprinted) {
        lines.append(QByteArray());
        lines.append(UnprintedAdvice);
    }
    // The advice depends on whether there are such units, not on their sum, so a unit with amount
    // 0 still brings it up.
    if (!unanswered.isEmpty()) {
        lines.append(QByteArray());
        lines.append(UnknownAdvice);
    }
    if (!refused.isEmpty() || !notSent.isEmpty()) {
        lines.append(QByteArray());
        lines.append(HandBackAdvice);
    }
    return lines.join("\r\n");
}
