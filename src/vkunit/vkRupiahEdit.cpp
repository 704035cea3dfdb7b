#include "vkunit/vkRupiahEdit.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QValidator>

#include <limits>

namespace
{

// The largest whole amount whose Currency still fits.
constexpr qint64 MaxWholeRupiah = rupiahFromCurrency(std::numeric_limits<Currency>::max());
// A request's amount field holds twelve digits: a longer amount could only go out cut.
constexpr int MaxWholeDigits = MaxAmountDigits;

bool isDigit(QChar Ch)
{
    return Ch >= QLatin1Char('0') && Ch <= QLatin1Char('9');
}

QByteArray digitsOf(QStringView Text)
{
    QByteArray Digits;
    for (const QChar Ch : Text) {
        if (isDigit(Ch))
            Digits.append(char(Ch.unicode()));
    }
    return Digits;
}

struct WholePart {
    QByteArray Digits;
    bool Separator = false; // a decimal separator ended the whole part
};

// The digits of Text before its decimal separator. A "." counts as a thousands dot only where
// a grouped amount has one: after one to three digits (exactly three after an earlier dot) and
// before exactly three more; any other "." and every "," start the fraction.
WholePart wholePart(QStringView Text)
{
    WholePart Result;
    int GroupDigits = 0;
    bool AfterDot = false;
    for (qsizetype I = 0; I < Text.size(); ++I) {
        const QChar Ch = Text[I];
        if (isDigit(Ch)) {
            Result.Digits.append(char(Ch.unicode()));
            ++GroupDigits;
        } else if (Ch == QLatin1Char(',')) {
            Result.Separator = true;
            return Result;
        } else if (Ch == QLatin1Char('.')) {
            int Following = 0;
            for (qsizetype J = I + 1; J < Text.size(); ++J) {
                const QChar Next = Text[J];
                if (Next == QLatin1Char('.') || Next == QLatin1Char(','))
                    break;
                if (isDigit(Next))
                    ++Following;
            }
            const bool GroupOk =
                AfterDot ? GroupDigits == 3 : (GroupDigits >= 1 && GroupDigits <= 3);
            if (!GroupOk || Following != 3) {
                Result.Separator = true;
                return Result;
            }
            AfterDot = true;
            GroupDigits = 0;
        }
    }
    return Result;
}

// The position in Text just after its Count-th digit (0 for Count 0 or less).
int positionAfterDigits(const QString &Text, int Count)
{
    if (Count <= 0)
        return 0;
    for (qsizetype I = 0; I < Text.size(); ++I) {
        if (isDigit(Text[I]) && --Count == 0)
            return int(I + 1);
    }
    return int(Text.size());
}

// Every change of the text goes through the edit's Change, so the text it holds is always the
// regrouped one.
class RupiahValidator : public QValidator
{
public:
    explicit RupiahValidator(TvkRupiahEdit *Edit) : QValidator(Edit), m_edit(Edit) {}

    State validate(QString &Input, int &Pos) const override
    {
        Input = m_edit->Change(Input, Pos);
        return Acceptable;
    }

private:
    TvkRupiahEdit *m_edit;
};

// Counts one of the cashier's input handlers while it runs.
class UserInput
{
public:
    explicit UserInput(int &Depth) : m_depth(Depth) { ++m_depth; }
    ~UserInput() { --m_depth; }
    UserInput(const UserInput &) = delete;
    UserInput &operator=(const UserInput &) = delete;

private:
    int &m_depth;
};

bool isModifierKey(int Key)
{
    switch (Key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

} // namespace

TvkRupiahEdit::TvkRupiahEdit(QWidget *Parent) : QLineEdit(Parent)
{
    setMaxLength(18);
    m_shown = QStringLiteral("0");
    setText(m_shown);
    setValidator(new RupiahValidator(this));
    SetAlignment(TextAlignment::Right);
}

void TvkRupiahEdit::SetRupiah(bool Value)
{
    m_rupiah = Value;
    SetNumerik(GetNumerik());
}

void TvkRupiahEdit::SetNumerik(Currency Value)
{
    const qint64 Whole = rupiahFromCurrency(Value);
    const QByteArray Digits = QByteArray::number(Whole < 0 ? -Whole : Whole);
    QByteArray Shown = m_rupiah ? GroupThousands(Digits) : Digits;
    // The sign goes in front of the grouped digits, not into a group.
    if (Whole < 0)
        Shown.prepend('-');
    m_whole = Whole;
    m_inFraction = false;
    m_shown = QString::fromLatin1(Shown);
    setText(m_shown);
}

void TvkRupiahEdit::SetAlignment(TextAlignment Value)
{
    m_alignment = Value;
    Qt::Alignment Horizontal = Qt::AlignRight;
    if (Value == TextAlignment::Left)
        Horizontal = Qt::AlignLeft;
    else if (Value == TextAlignment::Centre)
        Horizontal = Qt::AlignHCenter;
    setAlignment(Horizontal | Qt::AlignVCenter);
}

QString TvkRupiahEdit::Change(const QString &Raw, int &Cursor)
{
    if (Raw == m_shown)
        return Raw;

    QByteArray Digits;
    qsizetype CaretDigits = 0;
    bool Fraction = false;
    int ChangeAt = -1;

    if (m_userInput > 0) {
        // An edit of the shown text: only what was put in is read as input, so the dots that
        // the edit itself showed never count as decimal separators.
        const QString &Old = m_shown;
        const int At = qBound(0, Cursor, int(Raw.size()));
        qsizetype Tail = Raw.size() - At;
        if (Tail > Old.size() || !Old.endsWith(QStringView(Raw).right(Tail))) {
            Tail = 0;
            while (Tail < Old.size() && Tail < Raw.size() &&
                   Old[Old.size() - 1 - Tail] == Raw[Raw.size() - 1 - Tail])
                ++Tail;
        }
        const qsizetype HeadMax = qMin(Old.size(), Raw.size()) - Tail;
        qsizetype Head = 0;
        while (Head < HeadMax && Old[Head] == Raw[Head])
            ++Head;

        const bool Removed = Old.size() - Tail > Head;
        const WholePart Put = wholePart(QStringView(Raw).mid(Head, Raw.size() - Tail - Head));
        const QByteArray Before = digitsOf(QStringView(Old).left(Head));
        const QByteArray After = digitsOf(QStringView(Old).right(Tail));
        QByteArray Added = Put.Digits;
        if (!Removed && After.isEmpty() && m_inFraction) {
            Added.clear(); // typed behind a decimal separator
            Fraction = true;
        }
        if (Put.Separator && After.isEmpty())
            Fraction = true;
        Digits = Before + Added + After;
        CaretDigits = Before.size() + Added.size();
        ChangeAt = int(Head);
    } else {
        Digits = wholePart(Raw).Digits;
        CaretDigits = Digits.size();
    }

    const bool NoDigits = Digits.isEmpty();
    const QByteArray Number = NoDigits ? QByteArray("0") : TrimLeadingZeros(Digits);
    const qsizetype Leading = NoDigits ? 0 : Digits.size() - Number.size();
    bool Fits = Number.size() <= MaxWholeDigits;
    const qint64 Whole = Fits ? Number.toLongLong(&Fits) : 0;
    Fits = Fits && Whole <= MaxWholeRupiah;
    const QByteArray Shown = m_rupiah ? GroupThousands(Number) : Number;
    if (!Fits || Shown.size() > maxLength()) {
        // Refused: the earlier text stays.
        Cursor = ChangeAt < 0 ? int(m_shown.size()) : qMin(ChangeAt, int(m_shown.size()));
        return m_shown;
    }

    m_whole = Whole;
    m_inFraction = Fraction;
    m_shown = QString::fromLatin1(Shown);
    Cursor =
        NoDigits ? int(m_shown.size()) : positionAfterDigits(m_shown, int(CaretDigits - Leading));
    return m_shown;
}

void TvkRupiahEdit::keyPressEvent(QKeyEvent *Event)
{
    const int Key = Event->key();
    const Qt::KeyboardModifiers Mods = Event->modifiers() & ~Qt::KeypadModifier;
    if (Mods == Qt::NoModifier && !hasSelectedText()) {
        // Backspace or Delete next to a thousands dot takes the digit behind it; removing the
        // dot alone would only bring it back.
        const QString Now = text();
        const int At = cursorPosition();
        if (Key == Qt::Key_Backspace && At > 0 && Now[At - 1] == QLatin1Char('.'))
            setCursorPosition(At - 1);
        else if (Key == Qt::Key_Delete && At < Now.size() && Now[At] == QLatin1Char('.'))
            setCursorPosition(At + 1);
    }
    const QString Typed = Event->text();
    const bool Printable = !Typed.isEmpty() && Typed[0].isPrint();
    if (!Printable && !isModifierKey(Key) && !Event->matches(QKeySequence::Paste))
        m_inFraction = false; // the caret moved or text was deleted
    // A shown 0 is a placeholder: a digit typed wherever the caret stands replaces it, so that
    // a caret left before it does not turn 210000 into 2.100.000.
    if (Printable && Typed[0].isDigit() && m_whole == 0 && !isReadOnly())
        selectAll();

    const UserInput Guard(m_userInput);
    QLineEdit::keyPressEvent(Event);
}

void TvkRupiahEdit::inputMethodEvent(QInputMethodEvent *Event)
{
    const UserInput Guard(m_userInput);
    QLineEdit::inputMethodEvent(Event);
}

void TvkRupiahEdit::mousePressEvent(QMouseEvent *Event)
{
    m_inFraction = false;
    QLineEdit::mousePressEvent(Event);
}

void TvkRupiahEdit::mouseReleaseEvent(QMouseEvent *Event)
{
    const UserInput Guard(m_userInput); // a middle-button paste
    QLineEdit::mouseReleaseEvent(Event);
}

void TvkRupiahEdit::contextMenuEvent(QContextMenuEvent *Event)
{
    const UserInput Guard(m_userInput); // the menu's paste and delete run in here
    QLineEdit::contextMenuEvent(Event);
}

void TvkRupiahEdit::dropEvent(QDropEvent *Event)
{
    const UserInput Guard(m_userInput);
    QLineEdit::dropEvent(Event);
}

void TvkRupiahEdit::focusOutEvent(QFocusEvent *Event)
{
    m_inFraction = false;
    QLineEdit::focusOutEvent(Event);
}
