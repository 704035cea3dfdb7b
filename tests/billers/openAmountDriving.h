// What the tests of the screens on the open-amount base share: a number inquired by "PROSES",
// a cash amount paid with the boxes' answers queued, and the screen's own activity-log lines.
#pragma once

#include "billers/openAmountForm.h"

#include "vkunit/vkRupiahEdit.h"
#include "vkunit/vkUtility.h"

#include "cashierFixture.h"
#include "screenLog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace openamount
{

inline void inquire(TOpenAmountForm *Form, const QByteArray &Number)
{
    testsupport::type(Form->txtIdpel, QString::fromLatin1(Number));
    QTest::mouseClick(Form->btnInqPostpaid, Qt::LeftButton);
}

inline void pay(TOpenAmountForm *Form, qint64 Cash, const QList<quint8> &Answers)
{
    Form->txtBayar->SetNumerik(currencyFromRupiah(Cash));
    testsupport::pay(Form->buBayarSmart, Answers);
}

using billerstest::screenLog;

} // namespace openamount
