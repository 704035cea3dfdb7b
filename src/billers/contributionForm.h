// The bill flow of a contribution paid by number on its host: the number (and, where the screen
// has them, the months) asked, the bill shown with its admin fee and total (and a phone number
// where the host asks for one), the cash taken and one payment sent on the inquiry's answer,
// its receipt printed. The state health insurance screen is this flow; the insurance screen
// runs it in its bill mode. The screen keeps the bill it shows as a plain value and decides
// from it; refresh() puts it on the widgets.
#pragma once

#include "shell/productForm.h"

#include <QByteArray>
#include <QByteArrayList>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class TvkRupiahEdit;

inline constexpr char ContributionTitle[] = "PEMBAYARAN ASURANSI";
inline constexpr char ContributionNumberWrongText[] =
    "NOMOR YANG ANDA MASUKKAN SALAH, MOHON TELITI KEMBALI.";
inline constexpr char ContributionTroubleText[] =
    "Proses Inquiry mengalami gangguan.\r\rSilahkan ulangi lagi !";
inline constexpr char PhoneRequiredText[] = "NOMOR TELP WAJIB DIISI.";

// Where one screen's flow differs from another's.
struct ContributionFlow {
    QString numberLabel = QStringLiteral("NO VA");
    bool months = true;  // "JUMLAH PREMI", "01 BULAN" to "12 BULAN", its two digits in the payload
    bool phone = true;   // the phone the bill may ask for, sent in field 120
    bool memo120 = true; // field 120 of the answer under field 62's pieces in the memo
    ReceiptStyle receipt{ReceiptForm::StubNoMarker, ReceiptFlagRule::One};
    int entry = 0; // the entry every reset selects and the requests go to; 0: the open one
};

// The bill shown: what the screen decides from.
struct ContributionBill {
    ShownBill shown;   // memo lines, admin fee, total
    QByteArray number; // the number inquired
    QByteArray phone;  // what the host gave for the phone field
    bool phoneAsked = false;
    bool quoted = false; // an accepted bill: the template is kept, the months locked
};

class TContributionForm : public TProductForm
{
    Q_OBJECT
public:
    TContributionForm(QWidget *parent, const ContributionFlow &Flow);

    QLabel *lblIdpel;
    QLineEdit *txtIdpel;
    QLabel *lblPremi = nullptr;
    QComboBox *cbxPremi = nullptr;
    QPushButton *btnInqPostpaid;
    QGroupBox *grpInfo;
    QPlainTextEdit *txtInfoDetail;
    TvkRupiahEdit *txtAdminFee;
    TvkRupiahEdit *txtTotal;
    TvkRupiahEdit *txtBayar;
    TvkRupiahEdit *txtKembali;
    QLabel *lblNoTelp = nullptr;
    QLineEdit *txtNoTelp = nullptr;
    QPushButton *buBayarSmart;
    QPushButton *buClear;
    QPushButton *BitBtn2;

    // "PROSES": the number check, then the inquiry.
    void btnInqPostpaidClick();
    // "&BAYAR".
    void buBayarSmartClick();
    // "&BATAL".
    void buClearClick();

    const ContributionBill &shownBill() const { return m_shown; }
    // The product of the requests: the screen's own, or the chosen list entry's (may be empty).
    const QByteArray &productCode() const { return m_product; }

protected:
    // The bill flow's reset: nothing shown, the months free, the phone hidden, the entry
    // selected where the flow has one.
    void resetBill();
    void setProductCode(const QByteArray &Code) { m_product = Code; }
    // Where a screen puts its own widgets above the bill's.
    QVBoxLayout *body() const { return m_body; }
    void showEvent(QShowEvent *event) override;
    // Shown: the screen's reset, then the echo.
    virtual void FormShow();
    virtual void ResetScreen() { resetBill(); }

private:
    void InquireBill(const QByteArray &Number);
    void acceptBill(const THostAnswer &Answer, const QByteArray &Number);
    void refresh();
    Route route() const;

    ContributionFlow m_flow;
    QByteArray m_product;
    ContributionBill m_shown;
    QVBoxLayout *m_body;
};
