// The shared check of typed text: separators, control characters and characters beyond Latin-1
// refused, typed or pasted, with one report naming the field and the focus on the edit or
// memo; digits-only edits; the check before a request.

#include "common/typedText.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QValidator>
#include <QVBoxLayout>
#include <QWidget>

namespace
{

// The two ways input reaches an edit. They need separate rows because a refused character costs a
// typist one key, while the same character in a paste costs the whole paste.
enum class Entry { Typed, Pasted };

// Typed: key by key, a line break as Enter.
template <typename Edit> void enter(Edit &edit, const QString &text, Entry how)
{
    // Each key is its own change to the edit, so a guard judges the characters one at a time.
    // "JL|1\nA" becomes the keys J, L, |, 1, then Return, then A; Return is pressed only between
    // lines, so text without a break sends none.
    if (how == Entry::Typed) {
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(&edit, Qt::Key_Return);
            QTest::keyClicks(&edit, lines[i]);
        }
        return;
    }
    // The paste goes through the real clipboard and the Ctrl+V shortcut, so the edit receives the
    // text as one change, line breaks and control characters included.
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
}

// A validator that rewrites the text instead of refusing it. Its effect stays visible in the edit,
// which shows whether it still runs once a guard has been added.
class LowerCase : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        input = input.toLower();
        return Acceptable;
    }
};

} // namespace

// The macro specializes a Qt template and has to stand at global scope, so the unnamed namespace
// is closed before it and opened again after it. addColumn<Entry> and QFETCH need the type
// registered here.
Q_DECLARE_METATYPE(Entry)

namespace
{

// The two overloads let the template below read either kind of widget, since a line edit and a
// memo name their text differently.
QString textOf(const QLineEdit &edit)
{
    return edit.text();
}

QString textOf(const QPlainTextEdit &memo)
{
    return memo.toPlainText();
}

// The row's input entered into an Edit guarded as Field, beside a second edit that takes the
// focus afterwards: what the edit kept, the reports, and the focus back on the edit.
template <typename Edit> void enterGuarded(const QString &field)
{
    // The columns are fetched by name, so the data functions of both guarded tests must declare
    // exactly these five. A failing check returns from this helper only, which is enough because
    // the test functions do nothing after calling it.
    QFETCH(QString, input);
    QFETCH(Entry, how);
    QFETCH(bool, dropControls);
    QFETCH(QString, kept);
    QFETCH(QByteArrayList, reports);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new Edit(&window);
    auto *other = new QLineEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    QByteArrayList reported;
    // The callback only collects messages, so a row can compare their number as well as their
    // wording.
    guardTypedText(edit, field, [&](const QByteArray &message) { reported.append(message); },
                   {.refused = LayoutSeparators, .dropControls = dropControls});
    window.show();
    // A widget has the keyboard focus only while its window is active; without this wait the focus
    // checks below would depend on timing.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();

    enter(*edit, input, how);
    // The focus is moved away on purpose. Had it stayed on the edit, the last check would pass
    // even if the guard never set it.
    other->setFocus();
    QCOMPARE(textOf(*edit), kept);
    // The report comes once the input handler has returned, and the edit has the focus again.
    QTRY_COMPARE(reported, reports);
    // Only a report brings the focus back. In rows without one it rightly stays on the other edit,
    // so it is not checked there.
    if (!reports.isEmpty())
        QTRY_VERIFY(edit->hasFocus());
}

} // namespace

class TestTypedText : public QObject
{
    Q_OBJECT

private slots:
    void refusedCharacters_data();
    void refusedCharacters();
    void guardedEdit_data();
    void guardedEdit();
    void earlierValidatorStillRuns();
    void guardedMemo_data();
    void guardedMemo();
    void memoCheckBeforeRequest();
    void digitsOnly_data();
    void digitsOnly();
    void checkBeforeRequest();
};

// Each row gives the index of the first refused character, or -1 when the text passes. The message
// is compared only for an index of 0 or more, so passing rows leave it empty.
void TestTypedText::refusedCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<int>("at");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("plain") << "budi.01" << "|#" << -1 << QByteArray();
    QTest::newRow("pipe") << "bu|di" << "|#" << 2
                          << QByteArray("Kode tidak boleh mengandung karakter | !");
    QTest::newRow("hash") << "#1" << "|#" << 0
                          << QByteArray("Kode tidak boleh mengandung karakter # !");
    // The same text as the row above, with a smaller refused set: # is refused only where the
    // caller lists it.
    QTest::newRow("hash where only the pipe splits") << "#1" << "|" << -1 << QByteArray();
    QTest::newRow("tab") << "a\tb" << "" << 1
                         << QByteArray("Kode tidak boleh mengandung karakter kontrol !");
    // The index is that of the first offending character: in "ab\r\n" that is the carriage return
    // at 2, not the line feed at 3.
    QTest::newRow("line break") << "ab\r\n" << "|" << 2
                                << QByteArray("Kode tidak boleh mengandung karakter kontrol !");
    QTest::newRow("delete") << QString("a\x7f") << "|" << 1
                            << QByteArray("Kode tidak boleh mengandung karakter kontrol !");
    // Given as a QChar because a narrow literal is read as UTF-8, where a lone byte 0x85 is not
    // valid. The character lies within Latin-1 yet counts as a control character.
    QTest::newRow("C1 control") << QString(QChar(0x85)) << "|" << 0
                                << QByteArray("Kode tidak boleh mengandung karakter kontrol !");
    QTest::newRow("Latin-1 letter") << QString(QChar(0xE9)) << "|#" << -1 << QByteArray();
    // The upper edge of what passes: 0xFF is accepted, and the next rows hold characters above it.
    QTest::newRow("last Latin-1 letter") << QString(QChar(0xFF)) << "|#" << -1 << QByteArray();
    QTest::newRow("beyond Latin-1") << QString("5") + QChar(0x20AC) << "|#" << 1
                                    << QByteArray("Kode tidak boleh mengandung karakter khusus !");
    QTest::newRow("curly quote") << QString(QChar(0x201C)) + "A" << "" << 0
                                 << QByteArray("Kode tidak boleh mengandung karakter khusus !");
    // This character takes two UTF-16 units in a QString, so the text has three units and the
    // index 1 points at the first half of the pair. The message has to come out right from that
    // half alone.
    QTest::newRow("outside the first plane") << QString("a") + QString::fromUcs4(U"\U0001F600")
                                             << "|" << 1
                                             << QByteArray("Kode tidak boleh mengandung karakter khusus !");
}

void TestTypedText::refusedCharacters()
{
    QFETCH(QString, text);
    QFETCH(QString, refused);
    QFETCH(int, at);
    QFETCH(QByteArray, message);
    // The column is an int, and QCOMPARE wants both sides of one type, hence the conversion.
    QCOMPARE(refusedCharacterAt(text, refused), qsizetype(at));
    // The guard on the index is needed because text[-1] would be out of range for the passing
    // rows.
    if (at >= 0)
        QCOMPARE(refusedCharacterMessage(QStringLiteral("Kode"), text[at]), message);
}

void TestTypedText::guardedEdit_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<Entry>("how");
    QTest::addColumn<bool>("dropControls");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QByteArrayList>("reports");

    const QByteArrayList pipe{"Kode Petugas tidak boleh mengandung karakter | !"};
    const QByteArrayList control{"Kode Petugas tidak boleh mengandung karakter kontrol !"};
    // Typed, only the refused key is lost: "ab|c" leaves "abc". The pasted row below with the same
    // text leaves nothing.
    QTest::newRow("typed pipe") << "ab|c" << Entry::Typed << false << "abc" << pipe;
    // Two refused keys in a row give a single report, since the report is delivered only after the
    // input handlers have returned.
    QTest::newRow("typed pipes, one report") << "a||" << Entry::Typed << false << "a" << pipe;
    QTest::newRow("pasted pipe") << "ab|c" << Entry::Pasted << false << "" << pipe;
    QTest::newRow("pasted hash") << "ab#c" << Entry::Pasted << false << "" << QByteArrayList{
        "Kode Petugas tidak boleh mengandung karakter # !"};
    QTest::newRow("pasted line break") << "abc\n" << Entry::Pasted << false << "" << control;
    // With dropControls the tab is removed and the rest of the paste kept, without a report; the
    // row above, without it, loses the whole paste to a line break.
    QTest::newRow("pasted tab dropped") << "abc\t" << Entry::Pasted << true << "abc"
                                        << QByteArrayList();
    // Dropping the control character does not save the paste: the pipe still refuses all of it,
    // and the one report names the pipe, not the control character.
    QTest::newRow("pasted bytes dropped, pipe refused")
        << "a\x01|" << Entry::Pasted << true << "" << pipe;
    QTest::newRow("pasted beyond Latin-1")
        << QString("budi") + QChar(0x0151) << Entry::Pasted << false << "" << QByteArrayList{
        "Kode Petugas tidak boleh mengandung karakter khusus !"};
    QTest::newRow("plain") << "budi01" << Entry::Pasted << false << "budi01" << QByteArrayList();
}

void TestTypedText::guardedEdit()
{
    enterGuarded<QLineEdit>(QStringLiteral("Kode Petugas"));
}

void TestTypedText::earlierValidatorStillRuns()
{
    QLineEdit edit;
    // The validator is set before the guard, which is the order under test. The edit is its parent
    // because setValidator takes no ownership.
    edit.setValidator(new LowerCase(&edit));
    guardTypedText(&edit, QStringLiteral("Kode Petugas"), {}, {.refused = u"|"});
    // The capitals arrive lowered by the first validator, # passes because only the pipe is listed
    // here, and the last key is refused, which leaves "budi#1". The guard gets an empty report
    // function, so it must cope with having nobody to tell.
    QTest::keyClicks(&edit, QStringLiteral("BuDi#1|"));
    QCOMPARE(edit.text(), QStringLiteral("budi#1"));
}

// An address memo: its line breaks pass, a refused change is undone whole with the caret where
// it was, one report, the focus back on the memo.
void TestTypedText::guardedMemo_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<Entry>("how");
    QTest::addColumn<bool>("dropControls");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QByteArrayList>("reports");

    const QByteArrayList pipe{"Alamat tidak boleh mengandung karakter | !"};
    QTest::newRow("typed lines") << "JL MERDEKA 1\nBANDUNG" << Entry::Typed << false
                                 << "JL MERDEKA 1\nBANDUNG" << QByteArrayList();
    // The characters typed after the refused pipe show where the caret is. Had undoing moved it to
    // the start, the rest would land before "JL" and give "1\nAJL" instead of "JL1\nA".
    QTest::newRow("typed pipe, caret kept") << "JL|1\nA" << Entry::Typed << false << "JL1\nA"
                                            << pipe;
    QTest::newRow("pasted lines") << "JL MERDEKA 1\nBANDUNG" << Entry::Pasted << false
                                  << "JL MERDEKA 1\nBANDUNG" << QByteArrayList();
    // The first line is harmless, yet it goes too: a paste is undone as a whole, not line by line.
    QTest::newRow("pasted hash") << "RT 01\nNO #5" << Entry::Pasted << false << ""
                                 << QByteArrayList{"Alamat tidak boleh mengandung karakter # !"};
    QTest::newRow("pasted beyond Latin-1")
        << QString("JL ") + QChar(0x201C) + "MAWAR" + QChar(0x201D) << Entry::Pasted << false << ""
        << QByteArrayList{"Alamat tidak boleh mengandung karakter khusus !"};
    QTest::newRow("pasted tab") << "JL\tMAWAR" << Entry::Pasted << false << ""
                                << QByteArrayList{"Alamat tidak boleh mengandung karakter kontrol !"};
    // Line breaks survive although they are control characters as well; only the tab goes, and no
    // blank takes its place, so the words join.
    QTest::newRow("pasted tab dropped, lines kept")
        << "JL\tMAWAR\nBANDUNG" << Entry::Pasted << true << "JLMAWAR\nBANDUNG" << QByteArrayList();
    QTest::newRow("pasted tab dropped, hash refused")
        << "JL\tMAWAR #2" << Entry::Pasted << true << ""
        << QByteArrayList{"Alamat tidak boleh mengandung karakter # !"};
}

void TestTypedText::guardedMemo()
{
    enterGuarded<QPlainTextEdit>(QStringLiteral("Alamat"));
}

// Text the program puts in a memo is left as it is, and refused by the check before a request.
void TestTypedText::memoCheckBeforeRequest()
{
    QPlainTextEdit memo;
    QByteArrayList reported;
    const TypedTextReport report = [&](const QByteArray &m) { reported.append(m); };
    // The guard and the later check share one report function, so an empty list further down shows
    // that neither of them has spoken.
    guardTypedText(&memo, QStringLiteral("Alamat"), report);
    memo.setPlainText(QStringLiteral("JL MAWAR 1\nBANDUNG"));
    QVERIFY(checkTypedText(&memo, QStringLiteral("Alamat"), report));
    memo.setPlainText(QStringLiteral("JL MAWAR|1"));
    QCOMPARE(memo.toPlainText(), QStringLiteral("JL MAWAR|1"));
    // Reports of a guard come through the event loop. Running it for a moment gives a wrongly
    // queued one the chance to arrive before the list is checked for being empty.
    QTest::qWait(10);
    QVERIFY(reported.isEmpty());
    // Unlike the guard, the check reports before it returns, so the message is compared at once
    // without waiting.
    QVERIFY(!checkTypedText(&memo, QStringLiteral("Alamat"), report));
    QCOMPARE(reported, QByteArrayList{"Alamat tidak boleh mengandung karakter | !"});
}

// Digits-only edits filter instead of refusing: other characters vanish, the digits around them
// stay, even in a paste. There is no report column because keepDigitsOnly takes no report
// function.
void TestTypedText::digitsOnly_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<Entry>("how");
    QTest::addColumn<QString>("kept");

    QTest::newRow("typed letters") << "12a3" << Entry::Typed << "123";
    // The hyphen, the blank and the line break are removed, and all eleven digits remain.
    QTest::newRow("pasted phone") << "0812-3456 789\n" << Entry::Pasted << "08123456789";
    QTest::newRow("pasted pipe") << "14|01" << Entry::Pasted << "1401";
    QTest::newRow("pasted words") << "satu" << Entry::Pasted << "";
}

void TestTypedText::digitsOnly()
{
    QFETCH(QString, input);
    QFETCH(Entry, how);
    QFETCH(QString, kept);

    // No window is shown, as this test looks at the text alone and not at the focus.
    QLineEdit edit;
    keepDigitsOnly(&edit);
    enter(edit, input, how);
    QCOMPARE(edit.text(), kept);
}

void TestTypedText::checkBeforeRequest()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *user = new QLineEdit(&window);
    auto *password = new QLineEdit(&window);
    layout->addWidget(user);
    layout->addWidget(password);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The focus starts on the first edit, so finding it on the password at the end can only be the
    // work of the check.
    user->setFocus();

    QByteArrayList reported;
    const TypedTextReport report = [&](const QByteArray &m) { reported.append(m); };
    // The # passes because both fields list only the pipe. Neither edit is guarded here, so the
    // check is tested by itself.
    user->setText(QStringLiteral("budi#01"));
    password->setText(QStringLiteral("rahasia"));
    const QList<TypedField> fields{{user, QStringLiteral("Kode Petugas"), u"|"},
                                   {password, QStringLiteral("Password"), u"|"}};
    QVERIFY(checkTypedText(fields, report));
    QCOMPARE(reported, QByteArrayList());

    // Text the program put in is checked as well: the password, and the focus goes to it.
    password->setText(QStringLiteral("ra|hasia"));
    QVERIFY(!checkTypedText(fields, report));
    QCOMPARE(reported, QByteArrayList{"Password tidak boleh mengandung karakter | !"});
    QVERIFY(password->hasFocus());
}

// Supplies the QApplication that the widgets and the clipboard need. The .moc file is included
// after it because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestTypedText)
#include "tst_typedText.moc"
