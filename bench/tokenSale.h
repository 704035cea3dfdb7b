#pragma once

// One token purchase on the prepaid screen as the cashier makes it: the meter number and Enter,
// the second denomination, the cash and Enter. True when the inquiry kept a template and the
// purchase showed its confirmation and "TRANSAKSI SELESAI", nothing else.

#include "billers/u_plnprepaidvx.h"

#include <QComboBox>
#include <QLineEdit>

#include "cashierInput.h"
#include "screenBench.h"

inline bool buyToken(TF_plnprepaidvx &screen, const AnswerAll &answers, const char *meter)
{
    const int before = answers.boxes;
    screen.txtNoMeterSmart->setText(QString::fromLatin1(meter));
    pressEnter(screen.txtNoMeterSmart);
    if (screen.paymentTemplate().isEmpty())
        return false;
    screen.cmbNominalVoucher->setCurrentIndex(1);
    screen.txtBayarPrepaid->setText(QStringLiteral("52500"));
    pressEnter(screen.txtBayarPrepaid);
    return answers.boxes - before == 2;
}
