// The labour social insurance screen (products 999991 and 999981, entry 21): registering a new
// member with the first contribution (identity, SMS code, programme and contribution, branch
// office, payment), and on the payment page a member's check, the receipt copy, the payment of
// an open contribution or of a newly calculated one. Every step and payment goes through
// labour::LabourRequests; the screen keeps per page what it shows and decides from that.
#pragma once

#include "shell/productForm.h"

#include "products/labourRequests.h"

#include "common/uSharedState.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDateTime>
#include <QList>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimeEdit;
class TvkRupiahEdit;

namespace labour
{
class ContributionPanel;
}

// --- Unit-level state, shared by every instance of the screen for the life of the program ----

// Item 6 of field 62 of the last accepted identity answer.
extern QByteArray NotificationCode;
// Field 63 of the most recent calculation answer; emptied before each calculation.
extern QByteArray ContributionRecord;
// The NIK of the last member check.
extern QByteArray CheckedNik;
// Field 4 of the last open-contribution answer.
extern QByteArray OpenContributionAmount;
// The last open-contribution answer as it came ("XX" + body), empty or not: the template of its
// payment. Kept as bytes, never in a widget, whose text could change its line ends.
extern QByteArray TmpResponse;
// The payment page's contribution was calculated and nothing it depends on changed since.
extern bool ContributionCurrent;
// False only while the payment page puts its JHT box back after a recalculation got no answer.
extern bool JhtRecalcEnabled;
void ResetBpjsState();
inline const bool BpjsStateReset = RegisterSharedStateReset(ResetBpjsState);

inline constexpr char LabourEndText[] = "\r\nTRANSAKSI SELESAI\r\n";
inline constexpr int LabourEndNumber = 64;

class Tf_BPJSKetenagakerjaan : public TProductForm
{
    Q_OBJECT
public:
    explicit Tf_BPJSKetenagakerjaan(QWidget *parent = nullptr);
    ~Tf_BPJSKetenagakerjaan() override;

    // The panels, one shown at a time on each page.
    enum class Panel { A, B, C, D, E, F, G };
    Panel registrationPanel() const { return m_reg.panel; }
    Panel paymentPanel() const { return m_pay.panel; }

    QTabWidget *PageControl1;
    QPushButton *BitBtn2;
    QPushButton *buClear;

    // Panel A, identity entry
    QGroupBox *GroupBox1;
    QLineEdit *txtNoeKTP;
    QLineEdit *txtNamaLengkap;
    QLineEdit *txtNoHandphone;
    QDateEdit *dtpTglLahir1;
    QPushButton *btnProses;
    // Panel B, identity shown
    QGroupBox *GroupBox2;
    QLineEdit *txtNoKtp;
    QLineEdit *txtNama;
    QLineEdit *txtTmpLahir;
    QDateEdit *dtpTglLahir;
    QLineEdit *txtDomisili;
    QPlainTextEdit *txtAlamat;
    QLineEdit *txtKecamatan;
    QLineEdit *txtKelurahan;
    QLineEdit *txtKodePos;
    QLineEdit *txtHandphone;
    QLineEdit *txtAlamatEmail;
    QLineEdit *txtNotifikasi;
    QDateEdit *dtpValidUntil;
    QPushButton *dxButton1;
    // Panel C, programme and contribution
    QGroupBox *GroupBox4;
    QCheckBox *chkJht;
    QCheckBox *chkJKK;
    QCheckBox *chkJamKes;
    QComboBox *cbxPeriodeProgram;
    TvkRupiahEdit *txtJmlPenghasilan;
    QComboBox *cbxProvinsiPekerjaan;
    QComboBox *cbxLokasiPekerjaan;
    QLineEdit *txtJenisPekerjaan;
    QTimeEdit *dtpJamAwal;
    QTimeEdit *dtpJamAkhir;
    QTableWidget *AdvStringGrid1;
    QPushButton *btnHitungIuran;
    QPushButton *dxButton3;
    QPushButton *dxButton2;
    // Panel D, branch office
    QGroupBox *GroupBox6;
    QComboBox *cbxProvinsi;
    QComboBox *cbxKota;
    QComboBox *cbxcabang;
    QPlainTextEdit *Memo1;
    QPushButton *dxButton4;
    QPushButton *btnDaftar;
    // Panel E, member check
    QGroupBox *GroupBox8;
    QLineEdit *txtNik;
    QPushButton *btnCekNik;
    QLabel *lblKodeIuran;
    QLabel *lblStatusBayar;
    QLabel *lblKodeIuran1;
    QLabel *lblStatusIuran1;
    QLabel *lblKodeIuran2;
    QLabel *lblStatusIuran2;
    QPushButton *btnCetakUlang;
    QPushButton *btnDetail;
    // Panel F, contribution of a member
    QGroupBox *GroupBox7;
    QLabel *lblNik;
    QLabel *lblblth;
    QCheckBox *chkJhtPay;
    QCheckBox *chkJKKPay;
    QCheckBox *chkJkmPay;
    QComboBox *cbxPeriodeProgramPay;
    TvkRupiahEdit *txtJumlahPenghasilanPay;
    QComboBox *cbxProvinsiPekerjaanPay;
    QComboBox *cbxLokasiPekerjaanPay;
    QLineEdit *txtJenisPekerjaanPay;
    QTimeEdit *dtpJamAwalPay;
    QTimeEdit *dtpJamAkhirPay;
    QTableWidget *AdvStringGrid2;
    QPushButton *btnHitungIuranPay;
    QPushButton *btnBayar;
    // Panel G, open contribution
    QGroupBox *GroupBox9;
    QPlainTextEdit *txtResponse;
    QPushButton *dxButton5;

    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The constructor's parts: each page's controls, then the handlers of both.
    void buildRegistrationPage();
    void buildPaymentPage();
    void connectHandlers();

    // What a calculation was made on; a change of any of them spends it.
    struct CalculationInputs {
        qint64 income = 0;
        QByteArray period;
        bool jht = false;
        QByteArray jobLocation;
        bool operator==(const CalculationInputs &) const = default;
    };
    struct RegistrationPage {
        Panel panel = Panel::A;
        labour::Identity identity; // the accepted identity answer
        QByteArray mobile;         // as typed when the identity was accepted
        QDateTime birth;
        labour::Calculation calc; // this page's own, since its last reset
        CalculationInputs calcInputs;
        QByteArrayList cells;
        QList<QByteArray> regencies, offices;
    };
    struct PaymentPage {
        Panel panel = Panel::E;
        bool statusShown = false;
        labour::MemberStatus status;
        QByteArray nik;   // lblNik
        QByteArray month; // lblblth
        labour::Calculation calc;
        CalculationInputs calcInputs;
        QByteArrayList cells;
        labour::OpenContribution open;
    };

    // Handlers
    void buClearClick();
    void PageControl1Change();
    void btnProsesClick();
    void dxButton1Click();
    void dxButton3Click();
    void dxButton4Click();
    void dxButton2Click();
    void cbxProvinsiPekerjaanChange(labour::ContributionPanel &Panel, const QByteArray &Key);
    void btnHitungIuranClick();
    void chkJhtClick();
    void cbxProvinsiChange();
    void cbxKotaChange();
    void cbxcabangChange();
    void btnDaftarClick();
    void btnCekNikClick();
    void btnCetakUlangClick();
    void btnDetailClick();
    void btnHitungIuranPayClick();
    void chkJhtPayClick();
    void btnBayarClick();
    void dxButton5Click();

    void resetRegistration();
    void resetPayment(const QByteArray &KeptNik = {});
    // Spends a page's calculation when an input it was made on changed.
    void registrationInputChanged();
    void paymentInputChanged();
    void dropRegistrationCalculation();
    void dropPaymentCalculation();
    CalculationInputs inputsOf(const labour::ContributionPanel &Panel) const;
    // "HITUNG IURAN" of the payment page: its checks, then step "04". FromJht: the JHT box
    // started it, and is put back when no answer came at all.
    void calculatePayment(bool FromJht);
    // An accepted payment: the receipt, the end message, the page's reset, the balance.
    void paymentDone(const labour::PaymentResult &Result, bool RegistrationPage);
    // A payment not accepted: its text. An unknown outcome sends the page back to its first
    // panel; NotCalculated shows NotCalculatedText.
    void paymentNotDone(const labour::PaymentResult &Result, const QByteArray &Id,
                        const QByteArray &Label, const QByteArray &NotCalculatedText,
                        bool RegistrationPage);
    bool typedTextAllowed(bool RegistrationPage);
    // Puts both pages' state on the widgets.
    void refresh();

    std::unique_ptr<labour::LabourRequests> m_requests;
    std::unique_ptr<labour::ContributionPanel> m_regPanel;
    std::unique_ptr<labour::ContributionPanel> m_payPanel;
    RegistrationPage m_reg;
    PaymentPage m_pay;
};

void RegisterLabourForms();
