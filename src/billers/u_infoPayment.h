// The result window of a batch multipayment run: every payment's line, paid first, then those of
// unknown outcome, then the refused, with the run's amounts under them.
#pragma once

#include "transaction/paymentRunSummary.h"

#include <QByteArrayList>
#include <QDialog>

class QLabel;
class QPushButton;
class QScrollArea;

inline constexpr char MultipaymentResultTitle[] = ".:: INFORMASI PEMBAYARAN MULTIPAYMENT ::.";

class Tf_infoMultiPayment : public QDialog
{
    Q_OBJECT
public:
    Tf_infoMultiPayment(const QByteArrayList &Lines, const RunTotals &Totals,
                        QWidget *parent = nullptr);
    ~Tf_infoMultiPayment() override;

    QScrollArea *ScrollBox;
    QLabel *lblInfo;
    QPushButton *btnBooking;

    void FormCreate();
    void FormDestroy();
    void FormShow();
    void btnBookingClick();

    const QByteArrayList &resultLines() const { return *ResultLines; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QByteArrayList *ResultLines = nullptr;
    QByteArrayList m_lines;
    RunTotals m_totals;
};
