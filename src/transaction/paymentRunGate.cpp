/*
 * Lets a payment through only when a second Enter brings the same total and cash as the one that
 * showed the change.
 */
#include "transaction/paymentRunGate.h"

PaymentRunGate::Result PaymentRunGate::enter(qint64 Total, qint64 Cash)
{
    if (m_armed && Total == m_total && Cash == m_cash) {
        // Paying uses up the armed state, so one more Enter shows the change again.
        m_armed = false;
        return {Step::Pay, Cash - Total};
    }
    m_armed = false;
    if (Total <= 0)
        return {Step::NothingToPay, 0};
    if (Cash < Total)
        return {Step::ShortCash, 0};
    m_armed = true;
    m_total = Total;
    m_cash = Cash;
    return {Step::ShowChange, Cash - Total};
}
