// The electricity prepaid screen: token purchase, non-bill charges (product 100311) and the
// manual advice of a token purchase whose answer was lost, on three tabs. The main window's
// menu item chooses the mode (MenuItemTag 1 and 3: tokens and advice; 2: non-bill charges).
#pragma once

#include "shell/productForm.h"

#include "common/uSharedState.h"

#include "products/tokenPurchase.h"

#include <QByteArray>
#include <QDateTime>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TvkRupiahEdit;

// The number of the last token inquiry, exactly as typed.
inline QByteArray CurrentNoMeter;
inline const bool CurrentNoMeterReset = RegisterSharedStateReset([] { CurrentNoMeter.clear(); });

// Makes the screen available to the electricity menu's prepaid and non-bill actions.
void RegisterPrepaidForms();

class TF_plnprepaidvx : public TProductForm
{
    Q_OBJECT
public:
    explicit TF_plnprepaidvx(QWidget *parent = nullptr);

    // --- Shared ----------------------------------------------------------------------------
    QTabWidget *pg2;
    QWidget *tabPrepaid;
    QWidget *tabNonTaglis;
    QWidget *tabAdvice;
    QPushButton *buReset;

    // --- Token purchase ----------------------------------------------------------------------
    QGroupBox *rgInput;
    QRadioButton *rbNoMeter;
    QRadioButton *rbIdpel;
    QLineEdit *txtNoMeterSmart;
    QPushButton *buProsesSmart;
    QPlainTextEdit *txtResponseSmart;
    QGroupBox *gbNewToken;
    QComboBox *cmbNominalVoucher;
    TvkRupiahEdit *txtAdminFeeSmart;
    TvkRupiahEdit *txtTotalPrepaid;
    TvkRupiahEdit *txtBayarPrepaid;
    TvkRupiahEdit *txtKembaliPrepaid;
    QPushButton *buBayarSmart;

    // --- Non-bill charges --------------------------------------------------------------------
    QLineEdit *txtNoReg;
    QPushButton *btnInqTaglis;
    QPlainTextEdit *txtInfoTaglis;
    TvkRupiahEdit *txtAdminTaglis;
    TvkRupiahEdit *txtTotalTaglis;
    TvkRupiahEdit *txtBayarTaglis;
    TvkRupiahEdit *txtKembaliTaglis;
    QPushButton *btnBayarTaglis;

    // --- Manual advice -----------------------------------------------------------------------
    QLineEdit *txtManualAdvice;
    QPushButton *btnMAdv;

    void FormCreate();
    void FormShow();
    void buResetClick();
    void rgInputClick();
    void buProsesSmartClick();
    void cmbNominalVoucherChange();
    void buBayarSmartClick();
    void btnInqTaglisClick();
    void btnBayarTaglisClick();
    void btnMAdvClick();

    void resetPrepaid();
    void resetTaglis();
    void resetAdvice();

    // The chosen nominal in rupiah.
    qint64 nominal() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildPrepaidTab();
    void buildNonTaglisTab();
    void buildAdviceTab();
    void setTotalPrepaid();
    void showToken(const THostAnswer &Answer);
    void nonBillInquiry();
    void showNonBill(const THostAnswer &Answer);
    // The advice itself, also run by a token payment that ended without a receipt.
    void manualAdvice();
};
