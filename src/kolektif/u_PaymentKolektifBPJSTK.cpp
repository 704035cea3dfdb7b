/*
 * Lists and pays labour insurance contributions, whose amounts come from a sequence of host steps.
 * members() turns the collector's table lines into rows, notAsked() names those whose stored line
 * does not parse, load() finds a member's amount and payRow() finds it again before paying. Both
 * go through labourBill(), which settles on an open contribution or a calculated one. The stored
 * line travels inside the row, so the steps after members() work from that copy.
 */
#include "kolektif/u_PaymentKolektifBPJSTK.h"

#include "kolektif/localTables.h"

#include "products/labourRequests.h"
#include "shell/dmPorts.h"
#include "host/classColZuv.h"
#include "transaction/paymentRunPayer.h"

#include "vkunit/vkStrings.h"

namespace
{

constexpr char Category[] = "999981";

QByteArray nameOf(const THostAnswer &Answer)
{
    TColZUV record(1);
    record.ParsePrivateData(Answer.field(48));
    return record.CustomerName.trimmed();
}

// Tells a step that got no answer from one the host turned down; for the latter, fields 39 and 62
// of the answer are put into the text, as in "DITOLAK (14) ...".
QByteArray stepText(const labour::StepResult &Step)
{
    return Step.kind == labour::StepResult::Kind::NoAnswer
               ? QByteArray("TIDAK ADA JAWABAN")
               : "DITOLAK (" + Step.answer.field(39) + ") " + Step.answer.field(62);
}

// None gives an empty text, so callers test for a fault first. There is no default branch, and a
// value outside the cases also ends in the empty text.
QByteArray faultText(labour::BuildFault Fault)
{
    switch (Fault) {
    case labour::BuildFault::None: break;
    case labour::BuildFault::NotCalculated: return "IURAN TIDAK TERHITUNG, TIDAK DIKIRIM";
    case labour::BuildFault::Separator: return "DATA ANGGOTA MEMUAT \"|\" ATAU \"#\", TIDAK DIKIRIM";
    case labour::BuildFault::TooLong: return "DATA ANGGOTA TERLALU PANJANG, TIDAK DIKIRIM";
    case labour::BuildFault::NotANumber: return "JUMLAH BUKAN ANGKA, TIDAK DIKIRIM";
    case labour::BuildFault::NotPacked: return "PERMINTAAN TIDAK DAPAT DIBENTUK, TIDAK DIKIRIM";
    }
    return {};
}

// What the steps of one member give: the bill and, when paying, what to pay it on.
struct LabourBill {
    labour::StepResult failed; // the step that gave no bill
    bool ok = false;
    QByteArray name;
    qint64 amount = 0;
    bool open = false;
    labour::OpenContribution openContribution;
    labour::Calculation calculation;
};

// Runs the member check first, since its codeB decides the branch. Each refused step returns early
// with that step in failed, which load() and payRow() read for their texts. On success open tells
// payRow() which of openContribution and calculation is filled.
LabourBill labourBill(labour::LabourRequests &Requests, TransactionPorts &Ports,
                      const labour::CollectiveMember &M, const QByteArray &Province)
{
    LabourBill bill;
    const labour::MemberStatus status = Requests.memberCheck(M.nik);
    if (!status.step.accepted()) {
        bill.failed = status.step;
        return bill;
    }
    // A codeB without a value counts as 0 and leads to the calculation, as does 0 itself; a
    // positive one is the key for asking the open contribution.
    if (status.codeBValue().value_or(0) > 0) {
        bill.open = true;
        bill.openContribution = Requests.InquireOpenContribution(status.codeB.trimmed());
        if (!bill.openContribution.step.accepted() || !bill.openContribution.amount) {
            bill.failed = bill.openContribution.step;
            return bill;
        }
        bill.name = nameOf(bill.openContribution.step.answer);
        bill.amount = *bill.openContribution.amount;
        bill.ok = true;
        return bill;
    }
    Ports.logLine("Hitung Iuran " + M.nik + "   Nama : " + PadRight(M.name, 30) + "   pc." +
                  labour::RegistrationProduct + "  prov.(" + Province + ")");
    bill.calculation = Requests.calculate(labour::collectiveCalculation(M));
    if (!bill.calculation.accepted()) {
        bill.failed = bill.calculation.step;
        return bill;
    }
    bill.name = nameOf(bill.calculation.step.answer);
    // The registration fee is taken off the calculated total: a total of 50000 with a fee of 10000
    // makes a bill of 40000. A result of 0 or less is no bill.
    bill.amount = bill.calculation.amounts.total - bill.calculation.amounts.registrationFee;
    bill.ok = bill.amount > 0;
    return bill;
}

TPayAllForm::Family labourFamily()
{
    TPayAllForm::Family f;
    f.category = Category;
    f.title = QStringLiteral(" Daftar Tagihan BPJS-TK ");
    f.entry = labour::Entry;
    f.columns = {"NO", "ID PELANGGAN", "NAMA", "TAGIHAN"};
    // Its bills take steps of their own; the receipt is field 62 alone, flag 0.
    f.bill.receipt = {ReceiptForm::MainOnly, ReceiptFlagRule::Fixed, false};
    return f;
}

} // namespace

Tf_PaymentKolektifBPJSTK::Tf_PaymentKolektifBPJSTK(QWidget *parent)
    : TPayAllForm(parent, labourFamily())
{
    setObjectName(QStringLiteral("Tf_PaymentKolektifBPJSTK"));
}

// Rows leave here without an amount; load() adds it. value() gives an empty field when a line is
// too short, so a damaged line still becomes a row, which notAsked() can then name.
QList<PayAllRow> Tf_PaymentKolektifBPJSTK::members(const QByteArray &CollectorId)
{
    QList<PayAllRow> rows;
    for (const QByteArray &line : LabourMembersOfCollector(CollectorId)) {
        const QList<QByteArray> f = line.split('|');
        PayAllRow row;
        row.customerId = f.value(1).trimmed();
        row.name = f.value(2).trimmed();
        row.product = labour::MemberProduct;
        // Read once: a synchronisation may take the member out of the table before the run.
        row.stored = line;
        rows.append(row);
    }
    return rows;
}

// An empty result means the member may be asked. The test is the same parse that load() and
// payRow() make, so the three agree on which members are usable.
QByteArray Tf_PaymentKolektifBPJSTK::notAsked(const PayAllRow &Member)
{
    return labour::collectiveMember(Member.stored) ? QByteArray()
                                                   : QByteArray("DATA ANGGOTA TIDAK LENGKAP");
}

PayAllLoad Tf_PaymentKolektifBPJSTK::load(const PayAllRow &Member)
{
    PayAllLoad loaded;
    const std::optional<labour::CollectiveMember> m = labour::collectiveMember(Member.stored);
    if (!m)
        return loaded;
    labour::LabourRequests requests(core().ports(), labour::dmLabourLink());
    const LabourBill bill = labourBill(requests, core().ports(), *m, m->province);
    if (!bill.ok) {
        loaded.code = bill.failed.answer.field(39);
        loaded.text = bill.failed.answer.field(62);
        return loaded;
    }
    loaded.code = "00";
    // Works on a copy of the member, so customerId, product and the stored line pass on unchanged
    // to payRow(), while the name and amount now come from the host.
    PayAllRow row = Member;
    row.name = bill.name;
    row.amount = bill.amount;
    loaded.row = row;
    return loaded;
}

UnitResult Tf_PaymentKolektifBPJSTK::payRow(const PayAllRow &Row, PaymentOutcome &Outcome)
{
    UnitResult result;
    // The row read at loading: the table may have lost the member since.
    const std::optional<labour::CollectiveMember> m = labour::collectiveMember(Row.stored);
    if (!m) {
        result.text = "DATA ANGGOTA KOSONG, TIDAK DIKIRIM";
        return result;
    }
    labour::LabourRequests requests(core().ports(), labour::dmLabourLink());
    LabourBill bill = labourBill(requests, core().ports(), *m, m->province);
    if (!bill.ok) {
        result.text = "TIDAK DIBAYAR: " + stepText(bill.failed);
        return result;
    }
    // The amount shown in the list is the one agreed to: a row listed at 40000 whose fresh bill is
    // 45000 is not paid, and the text tells of the change.
    if (bill.amount != Row.amount) {
        result.text = changedAmountText(Row.amount, QByteArray::number(bill.amount));
        return result;
    }
    // Set before either pay call below. The callback captures this form and is held by requests,
    // which is local to this call.
    requests.setPayment([this](PaymentTemplate &Template, const TPaymentRequest &Request) {
        return send(PaymentByRules(core(), labour::paymentRules()), Template, Request);
    });
    // Pays with the results of the steps just repeated, not those from loading, and through the
    // branch that labourBill() took this time.
    const labour::PaymentResult paid =
        bill.open ? requests.payOpenContribution(bill.openContribution)
                  : requests.payCollectiveContribution(bill.calculation, *m);
    // Handed over before the fault check, so the caller gets the outcome on both ways out.
    Outcome = paid.outcome;
    if (paid.fault != labour::BuildFault::None) {
        result.text = faultText(paid.fault);
        return result;
    }
    return unitResultOf(Outcome, false);
}
