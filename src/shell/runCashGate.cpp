/*
 * Turns key presses in the cash field into steps of a PaymentRunGate. The event filter sends Enter
 * to enter(), which gives the gate the current total and cash and acts on the step it returns: a
 * message, the change, or the question and then m_pay. Other keys except Tab and Backtab, and
 * changes of the text, go to cashEdited(), so an edit between the two Enters starts the sequence
 * over.
 */
#include "shell/runCashGate.h"

#include "common/standardDialogs.h"
#include "common/u_EMessage.h"
#include "vkunit/vkRupiahEdit.h"

#include <QKeyEvent>

TRunCashGate::TRunCashGate(TvkRupiahEdit *Cash, TvkRupiahEdit *Total, TvkRupiahEdit *Change,
                           std::function<void()> Pay, QByteArray MessageCode)
    : QObject(Cash), m_cash(Cash), m_total(Total), m_change(Change), m_pay(std::move(Pay)),
      m_code(std::move(MessageCode))
{
    m_cash->installEventFilter(this);
    // Catches changes that come without a key press, such as a paste with the mouse.
    connect(m_cash, &QLineEdit::textChanged, this, [this] { m_gate.cashEdited(); });
}

void TRunCashGate::enter()
{
    const qint64 total = rupiahFromCurrency(m_total->GetNumerik());
    const qint64 cash = rupiahFromCurrency(m_cash->GetNumerik());
    const PaymentRunGate::Result r = m_gate.enter(total, cash);
    switch (r.step) {
    case PaymentRunGate::Step::NothingToPay:
        ShowMessageCode(m_code, 100, "Jumlah tagihan NOL, tidak dapat dicetak!");
        m_cash->setFocus();
        return;
    case PaymentRunGate::Step::ShortCash:
        ShowMessageCode(m_code, 13, m_total->text().toLatin1());
        m_cash->setFocus();
        return;
    case PaymentRunGate::Step::ShowChange:
        m_change->SetNumerik(currencyFromRupiah(r.change));
        return;
    case PaymentRunGate::Step::Pay:
        if (m_check && !m_check())
            return;
        // The question comes first in the condition, so it is asked even when m_pay is empty.
        if (confirmOkCancel("Cetak Rekening ?", m_cash->window()) && m_pay)
            m_pay();
        return;
    }
}

bool TRunCashGate::eventFilter(QObject *Watched, QEvent *Event)
{
    // A disabled field (a run holds it) takes no key, not even one queued earlier.
    if (Watched != m_cash || Event->type() != QEvent::KeyPress || !m_cash->isEnabled())
        return QObject::eventFilter(Watched, Event);
    auto *key = static_cast<QKeyEvent *>(Event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        enter();
        // Swallows the Enter, which could otherwise press the window's default button.
        return true;
    }
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        return false;
    // Every other key is an edit, even one that leaves the text as it was.
    m_gate.cashEdited();
    const QString typed = key->text();
    // The field handles the key after this filter, so the selected 0 is overwritten: typing 5
    // gives "5", not "05". Backspace is not printable and selects nothing.
    if (!typed.isEmpty() && typed[0].isPrint() && m_cash->GetNumerik() == 0)
        m_cash->selectAll(); // the typed digit takes the 0's place
    return false;
}
