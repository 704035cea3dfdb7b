/*
 * Tracks whether a booking may be paid, so that it is not paid twice. An accepted inquiry moves
 * Open to Due, and a payment outcome counts only in Due, leading to Paid, to Held when the result
 * is unknown, or to no change. The journals can also put a booking in Held, and none of these
 * methods leaves Paid.
 */
#include "products/bookingPayment.h"

#include "transaction/paymentJournal.h"

void BookingPaymentState::inquiryAccepted()
{
    // Held and Paid stay as they are, so a new inquiry cannot make such a booking payable again.
    if (m_stage == Stage::Open || m_stage == Stage::Due)
        m_stage = Stage::Due;
}

// In Held, a refusal that says the ticket is paid settles the open question; any other refusal
// leaves it held.
void BookingPaymentState::inquiryRefused(bool SaysPaid)
{
    if (m_stage == Stage::Held && SaysPaid)
        m_stage = Stage::Paid;
    else if (m_stage == Stage::Due)
        m_stage = Stage::Open;
}

void BookingPaymentState::inquiryUnanswered()
{
    if (m_stage == Stage::Due)
        m_stage = Stage::Open;
}

void BookingPaymentState::paid(const PaymentOutcome &Outcome)
{
    if (m_stage != Stage::Due)
        return;
    if (Outcome.accepted())
        m_stage = Stage::Paid;
    else if (Outcome.unknown() || Outcome.kind() == PaymentOutcome::Kind::HeldToday)
        m_stage = Stage::Held;
}

void BookingPaymentState::readJournals(const QString &Root, const QDate &Day,
                                       const PaymentUnitKey &Key)
{
    if (m_stage == Stage::Paid || Key.customerId.trimmed().isEmpty())
        return;
    // Journaled under the trimmed code, as the payment is sent.
    PaymentUnitKey key = Key;
    key.customerId = key.customerId.trimmed();
    if (PaymentJournal::heldToday(Root, Day, key, SameDayRule::Once))
        m_stage = Stage::Held;
}

bool answerSaysTicketPaid(const QByteArray &Code, const QByteArray &Text)
{
    if (Code.trimmed() == "88")
        return true;
    // Upper-casing and collapsing white space lets "Sudah\r\n dibayar" match.
    const QByteArray text = Text.toUpper().simplified();
    for (const char *said : {"SUDAH DIBAYAR", "TELAH DIBAYAR", "SUDAH TERBAYAR", "SUDAH LUNAS",
                             "TELAH LUNAS"}) {
        if (text.contains(said))
            return true;
    }
    return false;
}

QByteArray ticketHeldText(const QByteArray &BookingCode)
{
    // Short lines: the box keeps them as they are.
    return "STATUS PEMBAYARAN TIKET BELUM DIKETAHUI\r\nKODE BOOKING: " + BookingCode.trimmed() +
           "\r\nSIMPAN UANG PELANGGAN,"
           "\r\nJANGAN MENJUAL BOOKING INI LAGI."
           "\r\nCEK DI MENU CETAK ULANG ATAU KE JARINGAN.";
}
