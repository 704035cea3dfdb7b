// The cash gate on screen: the cash field's two Enters (the first shows the change, the second
// asks "Cetak Rekening ?" and pays), any key but Enter restarting it, and a key typed while the
// cash is 0 replacing the 0. The rule itself is PaymentRunGate.
#pragma once

#include "transaction/paymentRunGate.h"

#include <QByteArray>
#include <QObject>

#include <functional>

class TvkRupiahEdit;

class TRunCashGate : public QObject
{
    Q_OBJECT
public:
    // Pay runs after OK on "Cetak Rekening ?". MessageCode: the screen's message area.
    TRunCashGate(TvkRupiahEdit *Cash, TvkRupiahEdit *Total, TvkRupiahEdit *Change,
                 std::function<void()> Pay, QByteArray MessageCode = "U02:I-TR");

    // A screen's own check (a sum check, say), run at the second Enter before "Cetak Rekening ?";
    // false stops there: the check has told the cashier why, and the next Enter shows the
    // change again.
    void checkAtSecondEnter(std::function<bool()> Check) { m_check = std::move(Check); }

    // An Enter in the cash field.
    void enter();
    void reset() { m_gate.reset(); }
    bool armed() const { return m_gate.armed(); }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    TvkRupiahEdit *m_cash;
    TvkRupiahEdit *m_total;
    TvkRupiahEdit *m_change;
    std::function<void()> m_pay;
    std::function<bool()> m_check;
    QByteArray m_code;
    PaymentRunGate m_gate;
};
