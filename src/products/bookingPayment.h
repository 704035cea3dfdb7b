// Where the payment of a booking (a train or plane ticket) stands, without widgets. The payment
// form keeps one and asks it what its keys may do: a booking is paid only on an inquiry answer
// that said it is due, and one whose payment may have gone through is neither paid again nor
// cancelled until the host has been asked again.
#pragma once

#include "transaction/paymentOutcome.h"

class BookingPaymentState
{
public:
    enum class Stage {
        Open,    // no inquiry accepted yet (or the last one failed): nothing to pay
        Due,     // an accepted inquiry: payable on its answer, cancellable
        Unknown, // a payment without a usable answer: the pay key asks the host again
        Settled, // paid, or the repeated inquiry refused: the form closes, nothing cancelled
    };

    Stage stage() const { return m_stage; }

    // The inquiry's result. After an unknown payment an accepted inquiry makes the booking due
    // again (on the new answer only) and a refusal settles it; no answer leaves it unknown.
    void inquiryAccepted();
    void inquiryRefused();
    void inquiryUnanswered();
    // A payment's outcome: accepted settles, unknown makes it unknown, a refusal leaves it due;
    // a payment that was never sent changes nothing.
    void paid(const PaymentOutcome &Outcome);
    // Back to the start (a new booking).
    void reset() { m_stage = Stage::Open; }

    bool payable() const { return m_stage == Stage::Due; }
    // The pay key sends the inquiry again instead of paying.
    bool payKeyInquires() const { return m_stage == Stage::Unknown; }
    // Leaving may send the cancellation: nothing has been, or may have been, paid.
    bool cancellable() const { return m_stage == Stage::Open || m_stage == Stage::Due; }
    bool settled() const { return m_stage == Stage::Settled; }

private:
    Stage m_stage = Stage::Open;
};
