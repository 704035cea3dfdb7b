// The rupiah edit as the cashier uses it: typing, pasting, decimal separators, the caret around
// the thousands dots, the length and range limits, and amounts set by the screens.

#include "vkunit/vkRupiahEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

namespace
{

// The three ways text gets into the edit. They are kept apart because the same text can give
// different amounts: 1.500 is 1 when typed and 1.500 when pasted.
enum class Entry { Typed, Pasted, SetText };

// Types Keys into Edit; "\b" is Backspace and "\x7f" Delete.
void typeKeys(QWidget *Edit, const QString &Keys)
{
    // One key event per character, so the edit regroups after each key, as it does for a cashier.
    // Backspace and Delete need their own key codes, because they are commands and not text to
    // insert.
    for (const QChar Ch : Keys) {
        if (Ch == QLatin1Char('\b'))
            QTest::keyClick(Edit, Qt::Key_Backspace);
        else if (Ch == QChar(0x7f))
            QTest::keyClick(Edit, Qt::Key_Delete);
        else
            QTest::keyClicks(Edit, QString(Ch));
    }
}

void paste(TvkRupiahEdit &Edit, const QString &Text)
{
    // Goes through the real clipboard and the paste shortcut, so the edit's own paste handling
    // runs. The text replaces a selection if there is one and otherwise goes in at the caret. What
    // was on the clipboard before is overwritten.
    QGuiApplication::clipboard()->setText(Text);
    QTest::keyClick(&Edit, Qt::Key_V, Qt::ControlModifier);
}

qint64 digitsValue(const QString &Shown)
{
    // Works on a copy, because remove changes the string in place. 1.500.000 becomes 1500000. It
    // gives the tests a value worked out from the shown text, to compare with what the edit
    // reports.
    return QString(Shown).remove(QLatin1Char('.')).toLongLong();
}

} // namespace

// Lets Entry be stored in a QVariant and so be used as a column of test data. It stands outside
// the unnamed namespace because the macro specialises a Qt template.
Q_DECLARE_METATYPE(Entry)

class TestRupiahEdit : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void typingGroups();
    void entry_data();
    void entry();
    void decimalSeparatorDropsWhatFollows();
    void caret_data();
    void caret();
    void deletingEverythingShowsZero();
    void typedIntoZero_data();
    void typedIntoZero();
    void maxLength_data();
    void maxLength();
    void pasteBeyondAmountFieldRefused();
    void setNumerik_data();
    void setNumerik();
    void plainDigits();
};

void TestRupiahEdit::defaults()
{
    TvkRupiahEdit Edit;
    QCOMPARE(Edit.text(), QStringLiteral("0"));
    QCOMPARE(Edit.maxLength(), 18);
    QVERIFY(Edit.GetRupiah());
    QCOMPARE(Edit.GetNumerik(), Currency(0));
    QCOMPARE(Edit.GetTerbilang(), QByteArray("NOL"));
    QCOMPARE(Edit.GetAlignment(), TvkRupiahEdit::TextAlignment::Right);
    QVERIFY(Edit.alignment() & Qt::AlignRight);

    // The screens and their tests reach the properties by name too.
    QVERIFY(Edit.setProperty("Numerik", currencyFromRupiah(25000)));
    QCOMPARE(Edit.text(), QStringLiteral("25.000"));
    QCOMPARE(Edit.property("Terbilang").toByteArray(), QByteArray("DUA PULUH LIMA RIBU"));
    QVERIFY(
        Edit.setProperty("Alignment", QVariant::fromValue(TvkRupiahEdit::TextAlignment::Centre)));
    QVERIFY(Edit.alignment() & Qt::AlignHCenter);
    Edit.SetAlignment(TvkRupiahEdit::TextAlignment::Left);
    QVERIFY(Edit.alignment() & Qt::AlignLeft);
}

void TestRupiahEdit::typingGroups()
{
    TvkRupiahEdit Edit;
    QSignalSpy Changed(&Edit, &QLineEdit::textChanged);
    QTest::keyClicks(&Edit, QStringLiteral("1500000"));

    QCOMPARE(Edit.text(), QStringLiteral("1.500.000"));
    // Nine is the length of 1.500.000: seven digits and two dots. The caret has to move along with
    // the dots that are put in, or the next digit would land in the wrong place.
    QCOMPARE(Edit.cursorPosition(), 9);
    QCOMPARE(Edit.GetNumerik(), currencyFromRupiah(1500000));
    QCOMPARE(Edit.GetTerbilang(), QByteArray("SATU JUTA LIMA RATUS RIBU"));

    // Whoever listens sees each grouped text once and never the raw keystroke.
    QStringList Seen;
    for (const QList<QVariant> &Args : Changed)
        Seen.append(Args.at(0).toString());
    // Seven keys, seven signals. The fourth entry is 1.500; a 1500 before it would mean that the
    // ungrouped text had reached the listeners too.
    const QStringList Expected{"1", "15", "150", "1.500", "15.000", "150.000", "1.500.000"};
    QCOMPARE(Seen, Expected);
}

void TestRupiahEdit::entry_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<Entry>("how");
    QTest::addColumn<QString>("shown");

    QTest::newRow("typed leading zeros") << "007" << Entry::Typed << "7";
    QTest::newRow("typed letters dropped") << "12ab3" << Entry::Typed << "123";
    QTest::newRow("typed minus dropped") << "-1500" << Entry::Typed << "1.500";
    QTest::newRow("typed decimal comma") << "150000,00" << Entry::Typed << "150.000";
    QTest::newRow("typed decimal dot") << "150000.00" << Entry::Typed << "150.000";
    // A typed dot cannot be a thousands dot yet, so it starts the fraction.
    QTest::newRow("typed dot") << "1.500" << Entry::Typed << "1";

    QTest::newRow("pasted decimal comma") << "150000,00" << Entry::Pasted << "150.000";
    QTest::newRow("pasted decimal dot") << "150000.00" << Entry::Pasted << "150.000";
    QTest::newRow("pasted grouped") << "1.500" << Entry::Pasted << "1.500";
    QTest::newRow("pasted grouped million") << "1.500.000" << Entry::Pasted << "1.500.000";
    QTest::newRow("pasted grouped with fraction") << "150.000,00" << Entry::Pasted << "150.000";
    QTest::newRow("pasted receipt amount") << "Rp 1.500.000,-" << Entry::Pasted << "1.500.000";
    // At most three digits can stand before a thousands dot. After six digits the dot must be a
    // decimal one, so the zeros behind it are a fraction and are dropped.
    QTest::newRow("pasted dot after six digits") << "150000.000" << Entry::Pasted << "150.000";
    // A thousands dot needs three digits behind it. Here there are two, so the 50 is a fraction
    // and 1 is left.
    QTest::newRow("pasted short group") << "1.50" << Entry::Pasted << "1";
    QTest::newRow("pasted letters only") << "abc" << Entry::Pasted << "0";
    // A minus is dropped from typed and pasted text alike. SetNumerik does show negative amounts,
    // as the setNumerik rows expect.
    QTest::newRow("pasted minus") << "-1500" << Entry::Pasted << "1.500";
    // Twelve digits are what a request's amount field holds: more are refused, never cut.
    QTest::newRow("pasted twelve digits") << "999999999999" << Entry::Pasted << "999.999.999.999";
    // Typing stops at the twelfth digit and keeps what is there, so the last 9 is refused. Text
    // set or pasted whole with thirteen digits is refused whole: the next row still shows the 0
    // from before.
    QTest::newRow("typed thirteen digits") << "1000000999999" << Entry::Typed << "100.000.099.999";
    QTest::newRow("set thirteen digits") << "1000000999999" << Entry::SetText << "0";

    QTest::newRow("set fraction") << "150.000,00" << Entry::SetText << "150.000";
    QTest::newRow("set plain") << "1500000" << Entry::SetText << "1.500.000";
    QTest::newRow("set empty") << "" << Entry::SetText << "0";
}

void TestRupiahEdit::entry()
{
    QFETCH(QString, input);
    QFETCH(Entry, how);
    QFETCH(QString, shown);

    TvkRupiahEdit Edit;
    switch (how) {
    case Entry::Typed:
        QTest::keyClicks(&Edit, input);
        break;
    case Entry::Pasted:
        // Selects the initial 0 so that the paste replaces it and does not go in beside it.
        QTest::keyClick(&Edit, Qt::Key_A, Qt::ControlModifier);
        paste(Edit, input);
        break;
    case Entry::SetText:
        Edit.setText(input);
        break;
    }
    QCOMPARE(Edit.text(), shown);
    QCOMPARE(Edit.GetNumerik(), currencyFromRupiah(digitsValue(shown)));
    // However the text came in, the caret ends up behind the last character, even when grouping
    // has added dots or a fraction has been dropped.
    QCOMPARE(Edit.cursorPosition(), shown.size());
}

void TestRupiahEdit::decimalSeparatorDropsWhatFollows()
{
    TvkRupiahEdit Edit;
    QTest::keyClicks(&Edit, QStringLiteral("150000,00"));
    // The edit remembers that a decimal separator was entered, although the text does not show it.
    // Without that memory, this 5 would turn 150.000 into 1.500.005. The paste below is swallowed
    // for the same reason.
    QTest::keyClicks(&Edit, QStringLiteral("5"));
    QCOMPARE(Edit.text(), QStringLiteral("150.000"));
    paste(Edit, QStringLiteral("99"));
    QCOMPARE(Edit.text(), QStringLiteral("150.000"));
    QCOMPARE(Edit.GetNumerik(), currencyFromRupiah(150000));

    // Any other edit ends the fraction: digits count again.
    QTest::keyClick(&Edit, Qt::Key_Backspace);
    QCOMPARE(Edit.text(), QStringLiteral("15.000"));
    QTest::keyClicks(&Edit, QStringLiteral("5"));
    QCOMPARE(Edit.text(), QStringLiteral("150.005"));

    QTest::keyClicks(&Edit, QStringLiteral("."));
    // Moving the caret also ends the fraction, so the 7 counts: 150005 becomes 1500057.
    QTest::keyClick(&Edit, Qt::Key_End);
    QTest::keyClicks(&Edit, QStringLiteral("7"));
    QCOMPARE(Edit.text(), QStringLiteral("1.500.057"));
}

void TestRupiahEdit::caret_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("caret");

    // The caret keeps its place among the digits, not its column. Column 3 of 1.500.000 has two
    // digits to its left. With the 2 typed there are three, and in 15.200.000 the third digit ends
    // at column 4.
    QTest::newRow("digit in the middle") << qint64(1500000) << 3 << "2"
                                         << "15.200.000" << 4;
    QTest::newRow("two digits in the middle") << qint64(1500000) << 3 << "23"
                                              << "152.300.000" << 5;
    QTest::newRow("digit at the start") << qint64(1500) << 0 << "9"
                                        << "91.500" << 1;
    // A leading zero is removed again, so the amount is unchanged and the caret goes back to the
    // start.
    QTest::newRow("zero at the start") << qint64(1500) << 0 << "0"
                                       << "1.500" << 0;
    // The caret stands right behind the dot. Backspace takes the digit in front of the dot, the 1,
    // because removing just the dot would bring it back at the next grouping and the key would
    // seem dead.
    QTest::newRow("backspace over a dot") << qint64(1500) << 2 << "\b"
                                          << "500" << 0;
    // The same rule forwards: Delete in front of the dot takes the 5 behind it and leaves 100.
    QTest::newRow("delete before a dot") << qint64(1500) << 1 << "\x7f"
                                         << "100" << 1;
    QTest::newRow("delete in the middle") << qint64(1500000) << 2 << "\x7f"
                                          << "100.000" << 1;
    QTest::newRow("backspace at the end") << qint64(1000000) << 9 << "\b"
                                          << "100.000" << 7;
    // A comma with digits behind the caret starts no fraction. It is ignored, and the 7 goes in as
    // a whole digit: 15700.
    QTest::newRow("comma in the middle") << qint64(1500) << 3 << ",7"
                                         << "15.700" << 4;
}

void TestRupiahEdit::caret()
{
    QFETCH(qint64, start);
    QFETCH(int, cursor);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(int, caret);

    TvkRupiahEdit Edit;
    Edit.SetNumerik(currencyFromRupiah(start));
    // Set after SetNumerik, because a new amount changes the text and can move the caret. The
    // column counts the dots as well as the digits.
    Edit.setCursorPosition(cursor);
    typeKeys(&Edit, keys);
    QCOMPARE(Edit.text(), shown);
    QCOMPARE(Edit.cursorPosition(), caret);
    QCOMPARE(Edit.GetNumerik(), currencyFromRupiah(digitsValue(shown)));
}

void TestRupiahEdit::deletingEverythingShowsZero()
{
    TvkRupiahEdit Edit;
    Edit.SetNumerik(currencyFromRupiah(1500));
    QStringList Seen;
    for (int I = 0; I < 4; ++I) {
        QTest::keyClick(&Edit, Qt::Key_Backspace);
        Seen.append(Edit.text());
    }
    // The last digit leaves a 0 and not an empty field, so there is still an amount to read. The
    // dot goes as soon as three digits are left.
    QCOMPARE(Seen, QStringList({"150", "15", "1", "0"}));
    QCOMPARE(Edit.GetNumerik(), Currency(0));
    QCOMPARE(Edit.GetTerbilang(), QByteArray("NOL"));

    Edit.SetNumerik(currencyFromRupiah(1500));
    QTest::keyClick(&Edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&Edit, Qt::Key_Delete);
    QCOMPARE(Edit.text(), QStringLiteral("0"));
    QCOMPARE(Edit.cursorPosition(), 1);
    // The 0 is a placeholder: the next digit replaces it.
    QTest::keyClicks(&Edit, QStringLiteral("5"));
    QCOMPARE(Edit.text(), QStringLiteral("5"));
}

void TestRupiahEdit::typedIntoZero_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("shown");
    // With the caret in front of the 0, plain insertion would give 2.100.000, ten times the cash.
    // The placeholder has to give way on either side of the caret.
    QTest::newRow("0, caret before it") << qint64(0) << 0 << "210.000";
    QTest::newRow("0, caret after it") << qint64(0) << 1 << "210.000";
    // An amount is no placeholder: the digit goes where the caret is.
    QTest::newRow("1.500, caret before it") << qint64(1500) << 0 << "2.100.001.500";
}

// Cash typed into a field that shows "0", wherever the click left the caret.
void TestRupiahEdit::typedIntoZero()
{
    QFETCH(qint64, start);
    QFETCH(int, caret);
    TvkRupiahEdit Edit;
    Edit.SetNumerik(currencyFromRupiah(start));
    Edit.setCursorPosition(caret);
    QTest::keyClicks(&Edit, QStringLiteral("210000"));
    QTEST(Edit.text(), "shown");
    QCOMPARE(Edit.GetNumerik(), currencyFromRupiah(digitsValue(Edit.text())));
}

void TestRupiahEdit::maxLength_data()
{
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<bool>("rupiah");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    // Fifteen characters, twelve digits and three dots, fit within a length of 18. It is the limit
    // of twelve digits that stops the typing here, not the length.
    QTest::newRow("eighteen grouped") << 18 << true << QString(20, '9') << "999.999.999.999";
    // The dots count towards the length: 1.234 takes all five places, so the 5 and the 6 are
    // refused.
    QTest::newRow("full") << 5 << true << "123456"
                          << "1.234";
    // The fourth digit brings a dot that would not fit.
    QTest::newRow("dot would not fit") << 4 << true << "99999"
                                       << "999";
    // The amount stops at twelve digits, whatever the length allows.
    QTest::newRow("plain nines") << 18 << false << QString(18, '9') << "999999999999";
    // Leading zeros do not use up any of the twelve digits. Once they are gone, the first twelve
    // of 9223372036854779 stay.
    QTest::newRow("plain leading zeros") << 18 << false << "0009223372036854779"
                                         << "922337203685";
}

void TestRupiahEdit::maxLength()
{
    QFETCH(int, maxLength);
    QFETCH(bool, rupiah);
    QFETCH(QString, typed);
    QFETCH(QString, shown);

    TvkRupiahEdit Edit;
    Edit.setMaxLength(maxLength);
    // Set before typing, so that the digits are never grouped in the plain rows and the length
    // applies to the bare digits.
    Edit.SetRupiah(rupiah);
    QTest::keyClicks(&Edit, typed);
    QCOMPARE(Edit.text(), shown);
    QCOMPARE(Edit.GetNumerik(), currencyFromRupiah(digitsValue(shown)));
}

void TestRupiahEdit::pasteBeyondAmountFieldRefused()
{
    TvkRupiahEdit Edit;
    Edit.setText(QStringLiteral("25000"));
    QTest::keyClick(&Edit, Qt::Key_A, Qt::ControlModifier);
    // Seventeen characters fit the length, but the thirteen digits are too many. A refused paste
    // must leave the selected amount standing; deleting the selection first and refusing
    // afterwards would lose it.
    paste(Edit, QStringLiteral("1.000.000.999.999"));
    QCOMPARE(Edit.text(), QStringLiteral("25.000"));
    QCOMPARE(Edit.GetNumerik(), currencyFromRupiah(25000));
}

void TestRupiahEdit::setNumerik_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("grouped");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QByteArray>("words");
    QTest::addColumn<qint64>("shownValue");

    // value is in Currency units, 10000 to the rupiah: 125000 stands for 12.5 rupiah. The rows
    // with whole amounts use currencyFromRupiah for the conversion. shownValue is what GetNumerik
    // gives back afterwards.
    QTest::newRow("zero") << qint64(0) << "0"
                          << "0" << QByteArray("NOL") << qint64(0);
    QTest::newRow("million") << currencyFromRupiah(1500000) << "1.500.000"
                             << "1500000" << QByteArray("SATU JUTA LIMA RATUS RIBU")
                             << currencyFromRupiah(1500000);
    // 12.5 rupiah: the fraction is not read as more digits.
    QTest::newRow("fraction") << qint64(125000) << "12"
                              << "12" << QByteArray("DUA BELAS") << currencyFromRupiah(12);
    // The amount in words is empty for a negative amount, so whoever prints it gets no text.
    QTest::newRow("negative") << currencyFromRupiah(-1500) << "-1.500"
                              << "-1500" << QByteArray() << currencyFromRupiah(-1500);
    // The minus is not counted as a digit when grouping, so no dot appears between it and the 150.
    QTest::newRow("negative three digits") << currencyFromRupiah(-150) << "-150"
                                           << "-150" << QByteArray() << currencyFromRupiah(-150);
}

void TestRupiahEdit::setNumerik()
{
    QFETCH(qint64, value);
    QFETCH(QString, grouped);
    QFETCH(QString, plain);
    QFETCH(QByteArray, words);
    QFETCH(qint64, shownValue);

    TvkRupiahEdit Edit;
    Edit.SetNumerik(value);
    QCOMPARE(Edit.text(), grouped);
    QCOMPARE(Edit.GetNumerik(), shownValue);
    QCOMPARE(Edit.GetTerbilang(), words);
    // Switching the grouping off and on rewrites the text at once. The amount must stay the same,
    // also for the negative rows, where the minus has to survive both ways.
    Edit.SetRupiah(false);
    QCOMPARE(Edit.text(), plain);
    QCOMPARE(Edit.GetNumerik(), shownValue);
    Edit.SetRupiah(true);
    QCOMPARE(Edit.text(), grouped);
}

void TestRupiahEdit::plainDigits()
{
    TvkRupiahEdit Edit;
    Edit.SetRupiah(false);
    // The decimal separator works without grouping too: the comma and the 5 are dropped.
    QTest::keyClicks(&Edit, QStringLiteral("1500000,5"));
    QCOMPARE(Edit.text(), QStringLiteral("1500000"));
    QCOMPARE(Edit.GetNumerik(), currencyFromRupiah(1500000));
    QCOMPARE(Edit.GetTerbilang(), QByteArray("SATU JUTA LIMA RATUS RIBU"));
    Edit.setCursorPosition(1);
    QTest::keyClicks(&Edit, QStringLiteral("2"));
    QCOMPARE(Edit.text(), QStringLiteral("12500000"));
    // With no dots to skip, the caret simply moves one place past the digit typed at column 1.
    QCOMPARE(Edit.cursorPosition(), 2);
    Edit.SetRupiah(true);
    QCOMPARE(Edit.text(), QStringLiteral("12.500.000"));
}

// Unlike the schedule tests, these need a full QApplication, since they create widgets, send them
// key events and use the clipboard.
QTEST_MAIN(TestRupiahEdit)
#include "tst_vkRupiahEdit.moc"
