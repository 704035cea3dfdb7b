// The filtering combo box driven by keys as the cashier types them: the keys go wherever the
// keyboard is, so to the drop-down list once it is open.

#include "common/U_TComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace
{

// "A" occurs in each of the three, "BA" in the last two and "AC" in the first alone, so the rows
// of typingNarrows can tell a match inside an entry from a match at its start.
const QStringList Regions{"ACEH", "BALI", "JAWA BARAT"};

QStringList itemsOf(const QComboBox &Combo)
{
    QStringList Items;
    for (int I = 0; I < Combo.count(); ++I)
        Items.append(Combo.itemText(I));
    return Items;
}

// The widget that receives the keyboard now: an open popup, else the focus widget.
QWidget *keyboardOwner()
{
    // A popup without a focus widget of its own gets the keys itself, so keyClick has a target as
    // long as the drop-down is open.
    if (QWidget *Popup = QApplication::activePopupWidget())
        return Popup->focusWidget() ? Popup->focusWidget() : Popup;
    return QApplication::focusWidget();
}

void press(Qt::Key Key)
{
    QTest::keyClick(keyboardOwner(), Key);
}

void type(const QString &Text)
{
    // The owner is looked up again for each character: the first one may open the drop-down, and
    // the next must then go to the popup and not to the edit.
    for (const QChar Ch : Text)
        QTest::keyClicks(keyboardOwner(), QString(Ch));
}

bool dropDownOpen()
{
    QWidget *Popup = QApplication::activePopupWidget();
    return Popup && Popup->isVisible();
}

} // namespace

class TestFilterCombo : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void typingNarrows_data();
    void typingNarrows();
    void enterTakesTheMatch();
    void enterWithoutMatch();
    void clearingRestoresTheList();
    void typingInTheMiddle();
    void allItemsChangeFilters();

private:
    QWidget *m_window = nullptr;
    TComboBox *m_combo = nullptr;
};

// Each test starts from a fresh combo that holds the full list and has the keyboard in its edit.
// press() and type() depend on that focus while no popup is open.
void TestFilterCombo::init()
{
    m_window = new QWidget;
    auto *Layout = new QVBoxLayout(m_window);
    m_combo = new TComboBox(m_window);
    m_combo->setObjectName("cbxWilayah");
    Layout->addWidget(m_combo);
    Layout->addWidget(new QLineEdit(m_window));
    m_combo->SetAllItems(Regions);
    m_window->show();
    // Without an active window QApplication::focusWidget() is null, and keyboardOwner() would have
    // no widget to give.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    m_combo->setFocus();
    QTRY_VERIFY(m_combo->lineEdit()->hasFocus());
}

// An open drop-down is closed before its combo is deleted with the window; deleting the window
// also deletes the combo and the second edit, its children.
void TestFilterCombo::cleanup()
{
    if (QWidget *Popup = QApplication::activePopupWidget())
        Popup->close();
    delete m_window;
    m_window = nullptr;
    m_combo = nullptr;
}

void TestFilterCombo::typingNarrows_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("inside an entry") << "BAR" << QStringList{"JAWA BARAT"};
    QTest::newRow("in every entry") << "A" << Regions;
    QTest::newRow("two entries") << "BA" << QStringList{"BALI", "JAWA BARAT"};
    QTest::newRow("start of an entry") << "AC" << QStringList{"ACEH"};
    QTest::newRow("case-sensitive") << "bar" << QStringList{};
}

void TestFilterCombo::typingNarrows()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, items);

    type(typed);
    QCOMPARE(itemsOf(*m_combo), items);
    // The first match becomes the current row; with an empty list there is no row, hence -1.
    QCOMPARE(m_combo->currentIndex(), items.isEmpty() ? -1 : 0);
    // Typing went on in the edit, undisturbed and not completed.
    QCOMPARE(m_combo->lineEdit()->text(), typed);
    // The cursor stands behind the last typed character, so a completion put in behind it would
    // show here as well as in the text.
    QCOMPARE(m_combo->lineEdit()->cursorPosition(), typed.size());
    QCOMPARE(dropDownOpen(), !items.isEmpty());
}

void TestFilterCombo::enterTakesTheMatch()
{
    QSignalSpy Activated(m_combo, &QComboBox::activated);
    type("BAR");
    QVERIFY(dropDownOpen());
    // The drop-down is open, so this Return reaches the popup and not the edit.
    press(Qt::Key_Return);

    QVERIFY(!dropDownOpen());
    QCOMPARE(m_combo->currentText(), QStringLiteral("JAWA BARAT"));
    QCOMPARE(m_combo->currentIndex(), 0);
    // One signal with row 0: the index counts in the narrowed list, where "JAWA BARAT" is first,
    // not in Regions, where it is row 2.
    QCOMPARE(Activated.count(), 1);
    QCOMPARE(Activated.at(0).at(0).toInt(), 0);
}

void TestFilterCombo::enterWithoutMatch()
{
    QSignalSpy Activated(m_combo, &QComboBox::activated);
    // Lower case matches nothing, so the list is empty and no drop-down opens; Return goes to the
    // edit, keeps the typed text and activates nothing.
    type("bar");
    press(Qt::Key_Return);
    QCOMPARE(m_combo->currentText(), QStringLiteral("bar"));
    QCOMPARE(m_combo->currentIndex(), -1);
    QCOMPARE(m_combo->count(), 0);
    QCOMPARE(Activated.count(), 0);
}

void TestFilterCombo::clearingRestoresTheList()
{
    type("BAR");
    QCOMPARE(m_combo->count(), 1);
    // One Backspace for each letter of "BAR"; the filter passes through "BA" and "B" back to the
    // empty text, which lets the whole list through.
    for (int I = 0; I < 3; ++I)
        press(Qt::Key_Backspace);
    QCOMPARE(m_combo->lineEdit()->text(), QString());
    QCOMPARE(itemsOf(*m_combo), Regions);
    QCOMPARE(m_combo->currentIndex(), 0);
}

void TestFilterCombo::typingInTheMiddle()
{
    type("ARAT");
    // Home must move the cursor in the edit although the drop-down is open; "B" then turns "ARAT"
    // into "BARAT" with the cursor at 1, and the refilter must not push it to the end.
    press(Qt::Key_Home);
    type("B");
    QCOMPARE(m_combo->lineEdit()->text(), QStringLiteral("BARAT"));
    QCOMPARE(m_combo->lineEdit()->cursorPosition(), 1);
    QCOMPARE(itemsOf(*m_combo), QStringList{"JAWA BARAT"});
}

void TestFilterCombo::allItemsChangeFilters()
{
    type("BA");
    // The new list is filtered at once by the text already typed: "ACEH" lacks "BA" and drops out,
    // the other two stay in the order given.
    m_combo->SetAllItems({"BANTEN", "ACEH", "BALI"});
    QCOMPARE(itemsOf(*m_combo), QStringList({"BANTEN", "BALI"}));
    QCOMPARE(m_combo->lineEdit()->text(), QStringLiteral("BA"));
    // The property still holds the unfiltered list, from which a later change of the text can
    // filter again.
    QCOMPARE(m_combo->property("AllItems").toStringList(), QStringList({"BANTEN", "ACEH", "BALI"}));
}

QTEST_MAIN(TestFilterCombo)
#include "tst_filtercombo.moc"
