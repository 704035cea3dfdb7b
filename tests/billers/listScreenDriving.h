// What the tests of the list screens (water, batch multipayment, telecom) share: the program's
// and each case's set-up and end, the screen opened, a product chosen as the cashier does, the
// cash paid with its two Enters, the transaction requests of one code, a grid's cell and a key on
// a widget.
#pragma once

#include "billers/listScreen.h"

#include "host/u_ProsesThread.h"
#include "vkunit/vkRupiahEdit.h"
#include "vkunit/vkUtility.h"

#include "cashierFixture.h"
#include "screenLog.h"
#include "scriptedDialogs.h"
#include "simFixture.h"

#include <QComboBox>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace listscreen
{

using billerstest::screenLog;

// Once per program: the fixture, and the busy window the exchanges show.
inline bool setUpProgram(testsupport::CashierFixture &Fx, QObject *Owner)
{
    if (!Fx.setUp(Owner))
        return false;
    F_ProsesThread = new TF_ProsesThread;
    return true;
}

inline void tearDownProgram()
{
    delete F_ProsesThread;
    F_ProsesThread = nullptr;
}

// The screen made and shown, as its menu action opens it.
template <class Form> bool open(std::unique_ptr<Form> &Screen)
{
    Screen = std::make_unique<Form>();
    Screen->show();
    return QTest::qWaitForWindowExposed(Screen.get());
}

// A case ends with every box it queued answered, its screen gone and its simulator left to the
// next case.
template <class Form> void endCase(testsupport::CashierFixture &Fx, std::unique_ptr<Form> &Screen)
{
    QCOMPARE(MessageScript::pending(), 0);
    QCOMPARE(DialogScript::pending(), 0);
    Screen.reset();
    Fx.finish();
}

inline QByteArray cell(const QTableWidget *Grid, int Row, int Column)
{
    const QTableWidgetItem *item = Grid->item(Row, Column);
    return item ? item->text().toLatin1() : QByteArray("<none>");
}

inline void key(QWidget *Widget, Qt::Key Key)
{
    Widget->setFocus();
    QTest::keyClick(Widget, Key);
}

// The item that ends with Code chosen, its choice signalled; false when the list has none.
inline bool choose(QComboBox *List, const QByteArray &Code)
{
    for (int i = 0; i < List->count(); ++i) {
        if (List->itemText(i).endsWith(QString::fromLatin1(Code))) {
            List->setCurrentIndex(i);
            emit List->activated(i);
            return true;
        }
    }
    return false;
}

// The cash typed, then the two Enters with OK (or Cancel) queued for "Cetak Rekening ?".
inline void payAll(TListScreen *Form, qint64 Cash, bool Confirm = true)
{
    Form->txtBayar->SetNumerik(currencyFromRupiah(Cash));
    key(Form->txtBayar, Qt::Key_Return);
    DialogScript::queue(Confirm ? QMessageBox::Ok : QMessageBox::Cancel);
    QTest::keyClick(Form->txtBayar, Qt::Key_Return);
}

// The transaction requests (not 0800) with this processing code since a mark, of one customer
// when given.
inline QList<QJsonObject> sent(const testsupport::CashierFixture &Fx, int Since,
                               const QByteArray &Code, const QByteArray &Customer = {})
{
    QList<QJsonObject> found;
    for (const QJsonObject &r : Fx.requests(Since, Customer)) {
        if (r.value("mti").toString() != "0800" && SimFixture::field(r, 3) == Code)
            found.append(r);
    }
    return found;
}

} // namespace listscreen
