#include "common/typedText.h"

#include "common/u_EMessage.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QValidator>

namespace
{

// Every change of the edit's text passes here first; an earlier validator of the edit runs
// after it on what is left.
class TypedTextValidator : public QValidator
{
public:
    TypedTextValidator(QLineEdit *edit, const QString &field, TypedTextReport report,
                       const TypedTextRule &rule)
        : QValidator(edit), m_edit(edit), m_field(field), m_report(std::move(report)),
          m_refused(rule.refused.toString()), m_dropControls(rule.dropControls),
          m_inner(const_cast<QValidator *>(edit->validator()))
    {
    }

    State validate(QString &input, int &pos) const override
    {
        if (m_dropControls && refusedCharacterAt(input, QStringView()) >= 0) {
            int before = 0;
            for (int i = 0; i < pos && i < input.size(); ++i)
                before += isControlCharacter(input[i]) ? 1 : 0;
            input = withoutControlCharacters(input);
            pos = qBound(0, pos - before, int(input.size()));
        }
        const qsizetype at = refusedCharacterAt(input, m_refused);
        if (at >= 0) {
            reportOnce(input, input[at]);
            return Invalid;
        }
        m_reported.clear();
        return m_inner ? m_inner->validate(input, pos) : Acceptable;
    }

    void fixup(QString &input) const override
    {
        if (m_inner)
            m_inner->fixup(input);
    }

private:
    // Only the cashier's own input (setText leaves the edit unmodified; the check before the
    // request reports text put in that way), and after the input handler has returned: a box
    // must not open inside the edit's own change.
    void reportOnce(const QString &input, QChar ch) const
    {
        if (input == m_reported || !m_report || !m_edit->isModified())
            return;
        m_reported = input;
        const QByteArray message = refusedCharacterMessage(m_field, ch);
        QTimer::singleShot(0, m_edit, [edit = QPointer<QLineEdit>(m_edit), report = m_report,
                                       message] {
            report(message);
            if (edit)
                edit->setFocus();
        });
    }

    QLineEdit *m_edit;
    QString m_field;
    TypedTextReport m_report;
    QString m_refused;
    bool m_dropControls;
    QPointer<QValidator> m_inner;
    mutable QString m_reported; // the refused text last reported, so one refusal is one report
};

// A memo's line breaks are not refused; positions stay as they are.
qsizetype refusedInMemoAt(QString Text, QStringView Refused)
{
    Text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return refusedCharacterAt(Text, Refused);
}

// A memo has no validator: every change is looked at once it is made, and one that brings in a
// refused character is replaced by what was there before.
class MemoGuard : public QObject
{
public:
    MemoGuard(QPlainTextEdit *memo, const QString &field, TypedTextReport report,
              const TypedTextRule &rule)
        : QObject(memo), m_memo(memo), m_field(field), m_report(std::move(report)),
          m_refused(rule.refused.toString()), m_dropControls(rule.dropControls),
          m_accepted(memo->toPlainText())
    {
        connect(memo, &QPlainTextEdit::textChanged, this, &MemoGuard::changed);
    }

private:
    void changed()
    {
        if (m_restoring)
            return;
        const QString text = m_memo->toPlainText();
        // Text the program sets is left alone here (checkTypedText refuses it): setting it
        // starts the memo's undo history afresh, whereas every change the cashier makes is a
        // step of it.
        if (m_memo->document()->availableUndoSteps() == 0) {
            m_accepted = text;
            return;
        }
        if (m_dropControls) {
            QString kept;
            kept.reserve(text.size());
            for (const QChar ch : text) {
                if (ch == u'\n' || !isControlCharacter(ch))
                    kept.append(ch);
            }
            if (kept != text) {
                replaceChange(text, kept);
                changed();
                return;
            }
        }
        const qsizetype at = refusedInMemoAt(text, m_refused);
        if (at < 0) {
            m_accepted = text;
            m_reported.clear();
            return;
        }
        replaceChange(text, m_accepted);
        reportOnce(text, text[at]);
    }

    // Puts wanted in place of now by replacing only the part that differs, so the caret stays
    // where the change was made.
    void replaceChange(const QString &now, const QString &wanted)
    {
        qsizetype head = 0;
        while (head < now.size() && head < wanted.size() && now[head] == wanted[head])
            ++head;
        qsizetype tail = 0;
        while (tail < now.size() - head && tail < wanted.size() - head &&
               now[now.size() - 1 - tail] == wanted[wanted.size() - 1 - tail])
            ++tail;
        m_restoring = true;
        QTextCursor cursor(m_memo->document());
        cursor.setPosition(int(head));
        cursor.setPosition(int(now.size() - tail), QTextCursor::KeepAnchor);
        const QString middle = wanted.mid(head, wanted.size() - head - tail);
        cursor.insertText(middle);
        m_memo->setTextCursor(cursor);
        m_restoring = false;
    }

    void reportOnce(const QString &input, QChar ch)
    {
        if (input == m_reported || !m_report)
            return;
        m_reported = input;
        const QByteArray message = refusedCharacterMessage(m_field, ch);
        QTimer::singleShot(0, m_memo, [memo = QPointer<QPlainTextEdit>(m_memo),
                                       report = m_report, message] {
            report(message);
            if (memo)
                memo->setFocus();
        });
    }

    QPlainTextEdit *m_memo;
    QString m_field;
    TypedTextReport m_report;
    QString m_refused;
    bool m_dropControls;
    QString m_accepted;
    QString m_reported;
    bool m_restoring = false;
};

class DigitsValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override
    {
        int before = 0;
        for (int i = 0; i < pos && i < input.size(); ++i)
            before += (input[i] >= u'0' && input[i] <= u'9') ? 0 : 1;
        input = digitsOnly(input);
        pos = qBound(0, pos - before, int(input.size()));
        return Acceptable;
    }
};

} // namespace

TypedTextReport messageBoxReport(const QByteArray &MessageCode)
{
    return [MessageCode](const QByteArray &message) { ShowMessageCode(MessageCode, 100, message); };
}

void guardTypedText(QLineEdit *Edit, const QString &Field, TypedTextReport Report,
                    TypedTextRule Rule)
{
    Edit->setValidator(new TypedTextValidator(Edit, Field, std::move(Report), Rule));
}

void guardTypedText(QPlainTextEdit *Memo, const QString &Field, TypedTextReport Report,
                    TypedTextRule Rule)
{
    new MemoGuard(Memo, Field, std::move(Report), Rule);
}

void keepDigitsOnly(QLineEdit *Edit)
{
    Edit->setValidator(new DigitsValidator(Edit));
}

bool checkTypedText(const QList<TypedField> &Fields, const TypedTextReport &Report)
{
    for (const TypedField &field : Fields) {
        const QString text = field.edit->text();
        const qsizetype at = refusedCharacterAt(text, field.refused);
        if (at < 0)
            continue;
        if (Report)
            Report(refusedCharacterMessage(field.name, text[at]));
        field.edit->setFocus();
        return false;
    }
    return true;
}

bool checkTypedText(QPlainTextEdit *Memo, const QString &Field, const TypedTextReport &Report,
                    QStringView Refused)
{
    const QString text = Memo->toPlainText();
    const qsizetype at = refusedInMemoAt(text, Refused);
    if (at < 0)
        return true;
    if (Report)
        Report(refusedCharacterMessage(Field, text[at]));
    Memo->setFocus();
    return false;
}
