// Amounts typed, pasted and set into the rupiah edit: the input is a list of the cashier's
// steps. After each the edit shows digits only (with its own dots when grouped), an amount of
// at most the twelve digits a request's amount field holds, and that amount is what it keeps.

#include "vkunit/vkRupiahEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

int argc = 1;
char name[] = "fuzz_rupiahedit";
char *argv[] = {name, nullptr};

void key(QWidget *w, int code, const QString &text, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, code, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, code, mods, text);
    QApplication::sendEvent(w, &release);
}

void check(const TvkRupiahEdit &edit)
{
    const QString shown = edit.text();
    QString digits;
    for (const QChar c : shown) {
        if (c.isDigit())
            digits.append(c);
        else if (c != u'.' || !edit.GetRupiah())
            std::abort();
    }
    if (digits.isEmpty() || digits.size() > MaxAmountDigits)
        std::abort();
    if (rupiahFromCurrency(edit.GetNumerik()) != digits.toLongLong())
        std::abort();
    if (edit.GetRupiah() && shown != QString::fromLatin1(GroupThousands(digits.toLatin1())))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TvkRupiahEdit edit;
    size_t at = 0;
    // Each step: one byte naming it, then what it needs.
    while (at < size) {
        const uint8_t step = data[at++];
        const auto take = [&](size_t most) {
            const size_t n = std::min(most, size - at);
            const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data + at),
                                                     qsizetype(n));
            at += n;
            return text;
        };
        switch (step % 8) {
        case 0:
        case 1: {
            const QString ch = take(1);
            if (!ch.isEmpty())
                key(&edit, ch[0].isDigit() ? Qt::Key_0 + ch[0].digitValue() : Qt::Key_A, ch);
            break;
        }
        case 2:
            QGuiApplication::clipboard()->setText(take(step / 8 + 1));
            key(&edit, Qt::Key_V, QString(), Qt::ControlModifier);
            break;
        case 3:
            edit.setText(take(step / 8 + 1));
            break;
        case 4:
            key(&edit, Qt::Key_Backspace, QString());
            break;
        case 5:
            key(&edit, Qt::Key_Delete, QString());
            break;
        case 6:
            edit.setCursorPosition(int(step / 8) % (edit.text().size() + 1));
            break;
        case 7:
            if (step & 8)
                edit.selectAll();
            else
                edit.SetRupiah(!edit.GetRupiah());
            break;
        }
        check(edit);
    }
    return 0;
}
