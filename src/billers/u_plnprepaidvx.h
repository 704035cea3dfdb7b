// The electricity prepaid screen: token purchase, non-bill charges (product 100311) and the
// manual advice of a token purchase whose answer was lost, on three tabs. The main window's
// menu item chooses the mode (MenuItemTag 1 and 3: tokens and advice; 2: non-bill charges).
#pragma once

#include "shell/productForm.h"

#include "common/uSharedState.h"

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

// The nominal list's entries, in list order.
inline constexpr const char *NominalVoucherItems[] = {"20.000",    "50.000",     "100.000",
                                                      "200.000",   "500.000",    "1.000.000",
                                                      "5.000.000", "10.000.000", "50.000.000"};

// A nominal text of the list ("20.000") as rupiah.
qint64 nominalOfText(const QByteArray &Text);

// "1" when one of the info lines offers an unsold token of this nominal, else "0".
char unsoldTokenBuyFlag(const QByteArrayList &InfoLines, qint64 Nominal);

// Field 48 of the token payment (191 characters), built on the inquiry answer in Template:
// a number of exactly 12 characters is an IDPEL (positions 8-27), any other a meter number
// (28-47).
QByteArray tokenPaymentData48(const QByteArray &Template, const QByteArray &Number, char BuyFlag,
                              char PayKind, qint64 Nominal, qint64 AdminFee);

// Field 48 of the manual advice (191 characters) for a meter number or IDPEL at Now.
QByteArray manualAdviceData48(const QByteArray &Number, const QDateTime &Now);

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
