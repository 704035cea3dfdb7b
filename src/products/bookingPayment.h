// Where the payment of a booking (a train or plane ticket) stands, without widgets. The payment
// form keeps one and asks it what its keys may do: a booking is paid only on an inquiry answer
// that said it is due, and one whose payment may have gone through is held: never paid again
// and never cancelled from this point, whatever a later inquiry says it owes. Only an answer
// that the ticket is paid settles a held booking.
#pragma once

#include "transaction/paymentOutcome.h"

#include <QByteArray>
#include <QDate>
#include <QString>

struct PaymentUnitKey;

class BookingPaymentState
{
public:
    enum class Stage {
        Open, // no inquiry accepted yet (or the last one failed): nothing to pay
        Due,  // an accepted inquiry: payable on its answer, cancellable
        Held, // a payment without a usable answer, here or in the day's journals
        Paid, // paid, or held and then said paid by the host: the form closes, nothing cancelled
    };

    Stage stage() const { return m_stage; }

    // The inquiry's result. A held booking stays held on a due answer, a refusal or none; only
    // a refusal that says the ticket is paid settles it.
    void inquiryAccepted();
    void inquiryRefused(bool SaysPaid);
    void inquiryUnanswered();
    // A payment's outcome: accepted pays, unknown holds, and so does a payment the day's
    // journals stopped; a refusal leaves it due, and a payment that was never sent changes
    // nothing.
    void paid(const PaymentOutcome &Outcome);
    // The day's journals (under Root, on Day) hold a payment of Key, paid or of unknown outcome:
    // the booking is held from the start (a restart, or the same booking opened again).
    void readJournals(const QString &Root, const QDate &Day, const PaymentUnitKey &Key);
    // Back to the start (a new booking).
    void reset() { m_stage = Stage::Open; }

    bool payable() const { return m_stage == Stage::Due; }
    // The payment may have gone through: nothing pays or cancels the booking any more.
    bool held() const { return m_stage == Stage::Held; }
    // The pay key sends the inquiry again instead of paying.
    bool payKeyInquires() const { return held(); }
    // Leaving may send the cancellation: nothing has been, or may have been, paid.
    bool cancellable() const { return m_stage == Stage::Open || m_stage == Stage::Due; }
    bool settled() const { return m_stage == Stage::Paid; }

private:
    Stage m_stage = Stage::Open;
};

// A refused inquiry or payment answer that says the ticket is paid already: the host's code
// "88", or a text of that kind ("TIKET SUDAH DIBAYAR", "SUDAH LUNAS", ...).
bool answerSaysTicketPaid(const QByteArray &Code, const QByteArray &Text);

// What the form says of a held booking: its payment's outcome is unknown, the cashier keeps the
// customer's money, does not sell the booking again and checks it in the paid-bill check or with
// the network.
QByteArray ticketHeldText(const QByteArray &BookingCode);
