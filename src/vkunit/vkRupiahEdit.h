// The edit box for rupiah amounts: it keeps whole rupiah, shows them grouped with "." while the
// cashier types, and knows the amount in Indonesian words.
#pragma once

#include "vkunit/vkUtility.h"

#include <QByteArray>
#include <QLineEdit>

class QFocusEvent;
class QKeyEvent;

// Input rules (typing, pasting, dropping and setText alike):
// - only digits count; letters, blanks and signs are dropped, no digits at all show "0";
// - "," is a decimal separator, and so is a "." of the text put in that is not a thousands dot
//   (one to three digits before the first dot, exactly three after each), so a single typed "."
//   always is one: the edit sets its own dots. The fraction is dropped, and after a decimal
//   separator put in at the end, digits typed or pasted there are dropped too until the cashier
//   moves the caret or deletes (so "150000,00" stays 150.000);
// - a change whose shown text would not fit MaxLength or whose amount has more than the twelve
//   digits of a request's amount field (MaxAmountDigits) is refused and the earlier text stays;
// - the caret keeps its place among the digits while the dots move;
// - a digit typed while the amount is 0 replaces the 0, wherever the caret stands.
// Listen to textChanged, which only ever carries the regrouped text; textEdited is not emitted
// for a keystroke that the edit regroups.
inline constexpr int MaxAmountDigits = 12;

class TvkRupiahEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(bool Rupiah READ GetRupiah WRITE SetRupiah)
    Q_PROPERTY(qint64 Numerik READ GetNumerik WRITE SetNumerik)
    Q_PROPERTY(QByteArray Terbilang READ GetTerbilang)
    Q_PROPERTY(TextAlignment Alignment READ GetAlignment WRITE SetAlignment)

public:
    enum class TextAlignment { Left, Right, Centre };
    Q_ENUM(TextAlignment)

    // Text "0", MaxLength 18, grouped, right-aligned.
    explicit TvkRupiahEdit(QWidget *Parent = nullptr);

    bool GetRupiah() const { return m_rupiah; }
    // Shows the current amount again, grouped or plain.
    void SetRupiah(bool Value);

    // The amount shown, whole rupiah as a Currency.
    Currency GetNumerik() const { return currencyFromRupiah(m_whole); }
    // Shows Value's whole rupiah (the fraction is cut off); a negative value keeps its "-".
    void SetNumerik(Currency Value);

    // NumberToWords of the amount ("" for a negative one).
    QByteArray GetTerbilang() const { return NumberToWords(GetNumerik()); }

    TextAlignment GetAlignment() const { return m_alignment; }
    void SetAlignment(TextAlignment Value);

    // The text to show for Raw, the text after a change, and the caret in it (in and out).
    // The validator calls it for every change of the text.
    QString Change(const QString &Raw, int &Cursor);

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void inputMethodEvent(QInputMethodEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void contextMenuEvent(QContextMenuEvent *Event) override;
    void dropEvent(QDropEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;

private:
    bool m_rupiah = true;
    qint64 m_whole = 0; // whole rupiah
    TextAlignment m_alignment = TextAlignment::Right;
    QString m_shown;           // the text as last set by Change or SetNumerik
    int m_userInput = 0;       // depth of the cashier's input handlers: changes come as edits
    bool m_inFraction = false; // a decimal separator was typed at the end
};
