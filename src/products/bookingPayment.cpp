#include "products/bookingPayment.h"

void BookingPaymentState::inquiryAccepted()
{
    if (m_stage != Stage::Settled)
        m_stage = Stage::Due;
}

void BookingPaymentState::inquiryRefused()
{
    if (m_stage == Stage::Unknown)
        m_stage = Stage::Settled;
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
        m_stage = Stage::Settled;
    else if (Outcome.unknown())
        m_stage = Stage::Unknown;
}
