/*
 * Sorts a payment's answer into accepted, refused or unknown, and words the text shown for an
 * unknown one. The judging is a chain of early returns that starts from unknown, so only an answer
 * that passes each check in turn ends as accepted. The comparison with the request gives a text
 * instead of a yes or no: the judging needs only to know whether it is empty, while a log can show
 * it. Outcomes of payments that never left are built apart and carry no answer.
 */
#include "transaction/paymentOutcome.h"

#include "host/classColZuv.h"

#include <utility>

PaymentOutcome PaymentOutcome::judge(const THostAnswer &Answer, const QByteArray &ProcessingCode,
                                     AcceptanceRule Rule, const RequestEcho &Echo)
{
    PaymentOutcome outcome;
    outcome.m_answer = Answer;
    // The early returns that set only a reason rely on this kind; a refusal or an approval has to
    // overwrite it.
    outcome.m_kind = Kind::Unknown;
    if (!Answer.received()) {
        outcome.m_reason = Answer.failure() == ExchangeFailure::TimedOut ? UnknownReason::Timeout
                                                                         : UnknownReason::NoAnswer;
        return outcome;
    }
    if (!Answer.whole()) {
        outcome.m_reason = UnknownReason::Cut;
        return outcome;
    }
    // Comes before field 39 is read, so a refusal code in an answer with another MTI or field 3
    // ends as unknown, not as refused.
    if (Rule == AcceptanceRule::Full &&
        (Answer.mti() != "0210" || Answer.field(3) != ProcessingCode)) {
        outcome.m_reason = UnknownReason::Mismatch;
        return outcome;
    }
    if (Answer.field(39) != "00") {
        outcome.m_kind = Kind::Refused;
        return outcome;
    }
    // An approval of some other payment says nothing of this one.
    if (Rule == AcceptanceRule::Full && !echoMismatch(Answer, Echo).isEmpty()) {
        outcome.m_reason = UnknownReason::Mismatch;
        return outcome;
    }
    // The reason stays None here, as it does for a refusal.
    outcome.m_kind = Kind::Accepted;
    return outcome;
}

QByteArrayList customerIds(const QByteArray &Data48)
{
    QByteArrayList ids;
    if (Data48.isEmpty())
        return ids;
    TColZUV record(1);
    record.ParsePrivateData(Data48);
    for (const QByteArray &number : std::as_const(record.UniqueNumbers)) {
        const QByteArray id = number.trimmed();
        if (!id.isEmpty())
            ids.append(id);
    }
    return ids;
}

QByteArray echoMismatch(const THostAnswer &Answer, const RequestEcho &Echo)
{
    QByteArray why;
    const QByteArray amount = Answer.field(4);
    // The amounts are compared as numbers, so leading zeros do not matter: "000000052500" matches
    // 52500. A field that is not a number counts as a mismatch.
    if (Echo.amount >= 0 && !amount.isEmpty()) {
        bool ok = false;
        const qint64 value = amount.trimmed().toLongLong(&ok);
        if (!ok || value != Echo.amount)
            why = "4 " + amount + ", asked " + QByteArray::number(Echo.amount);
    }
    const QByteArrayList named = customerIds(Answer.field(48));
    // One shared id is enough: an answer naming A and B matches a request for B and C.
    if (!Echo.customers.isEmpty() && !named.isEmpty()) {
        bool same = false;
        for (const QByteArray &id : named)
            same = same || Echo.customers.contains(id);
        if (!same) {
            why += QByteArray(why.isEmpty() ? "" : "; ") + "48 names " + named.join(',') +
                   ", asked " + Echo.customers.join(',');
        }
    }
    return why;
}

// Why is taken unchecked: it must be a kind for which sent() is false, or the payment would read
// as sent.
PaymentOutcome PaymentOutcome::notSent(Kind Why)
{
    PaymentOutcome outcome;
    outcome.m_kind = Why;
    return outcome;
}

PaymentOutcome PaymentOutcome::held(const QByteArray &Text)
{
    PaymentOutcome outcome;
    outcome.m_kind = Kind::HeldToday;
    outcome.m_heldText = Text;
    return outcome;
}

QByteArray unknownOutcomeText(const QByteArray &Id, const QByteArray &Label, OutcomeCheck Check)
{
    // The host may hold the money: nothing here may read as leave to pay again or to hand
    // the money back, and only a check the screen has is named.
    QByteArray where;
    switch (Check) {
    case OutcomeCheck::ReprintMenu:
        where = "CEK STATUSNYA DI MENU CETAK ULANG ATAU TANYAKAN KE PETUGAS JARINGAN !";
        break;
    case OutcomeCheck::StatusPage:
        where = "CEK STATUSNYA DI HALAMAN CEK TRANSAKSI ATAU TANYAKAN KE PETUGAS JARINGAN !";
        break;
    case OutcomeCheck::ReprintButton:
        where = "CEK STATUSNYA DENGAN TOMBOL CETAK ULANG ATAU TANYAKAN KE PETUGAS JARINGAN !";
        break;
    case OutcomeCheck::NetworkOnly:
        where = "TANYAKAN STATUSNYA KE PETUGAS JARINGAN !";
        break;
    }
    return "STATUS TRANSAKSI BELUM DIKETAHUI, " + Label + ": " + Id +
           "\r\nSIMPAN UANG PELANGGAN, JANGAN DIKEMBALIKAN DAN JANGAN DIBAYAR ULANG.\r\n" + where;
}

// The exchange empties the template in the same step, so a second call gives no bytes.
QByteArray PaymentTemplate::take()
{
    return std::exchange(m_bytes, QByteArray());
}
