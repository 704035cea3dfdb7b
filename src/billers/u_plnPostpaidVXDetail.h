// The electricity postpaid detail screen (product 100301): one customer's bill shown in full
// before it is paid, with its receipt (field 62 alone) and the follow-up sheets its answer
// announces. Its inquiries count towards the inquiry block, and its payment resets the count.
#pragma once

#include "shell/productForm.h"

#include <QByteArray>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TvkRupiahEdit;

class Tf_pln_postpaidvxDetail : public TProductForm
{
    Q_OBJECT
public:
    explicit Tf_pln_postpaidvxDetail(QWidget *parent = nullptr);

    QLineEdit *txtIdpel;
    QPushButton *btnInqPostpaid;
    QPlainTextEdit *txtInfoDetail;
    TvkRupiahEdit *txtAdminFee;
    TvkRupiahEdit *txtTotal;
    TvkRupiahEdit *txtBayar;
    TvkRupiahEdit *txtKembali;
    QPushButton *buBayarSmart;
    QPushButton *buClear;
    QPushButton *BitBtn2;

    void FormShow();
    void buClearClick();
    void btnInqPostpaidClick();
    void buBayarSmartClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void inquiry(const QByteArray &Number);
    void showAnswer(const THostAnswer &Answer, const QByteArray &Number);
};
