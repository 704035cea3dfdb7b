// The cash gate of a list screen: two Enters in the cash field, the first showing the change,
// the second paying. Any edit of the cash (typing over the 0 included) or a new total between
// them makes the next Enter show the change again instead of paying.
#pragma once

#include <QtGlobal>

class PaymentRunGate
{
public:
    enum class Step {
        NothingToPay, // total 0 or less: "Jumlah tagihan NOL, tidak dapat dicetak!"
        ShortCash,    // the cash is below the total
        ShowChange,   // the change is shown; the next Enter pays
        Pay,          // ask "Cetak Rekening ?" and pay
    };
    struct Result {
        Step step;
        qint64 change = 0;
    };

    // An Enter in the cash field.
    Result enter(qint64 Total, qint64 Cash);
    // The cash text changed.
    void cashEdited() { m_armed = false; }
    // Back to the first Enter (a reset of the screen, a cancelled confirmation).
    void reset() { m_armed = false; }
    bool armed() const { return m_armed; }

    // A key typed into the cash field while it holds 0 replaces the 0 instead of following it.
    static bool replacesZero(qint64 Cash, bool IsEnter) { return Cash == 0 && !IsEnter; }

private:
    bool m_armed = false;
    qint64 m_total = 0;
    qint64 m_cash = 0;
};
