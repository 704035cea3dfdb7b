// The branchless savings screen: the payment point as the partner bank's agent opens savings
// accounts for walk-in customers (personal data, address, occupation, ID and face photos sent to
// the bank's file server, first deposit, transaction PIN), takes cash deposits into accounts and
// pays out cash withdrawals authorised by the customer's PIN and one-time code. The deposit and
// withdrawal pages are the check-then-pay page (branchlessPage.h). The chosen photos are never
// changed: the screen works on copies in the program's temporary folder and uploads the copies
// the data module converted or resized.
#pragma once

#include "billers/branchlessPage.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TvkRupiahEdit;

inline constexpr char OpeningNoAnswerText[] =
    "PROSES BUKA REKENING MENGALAMI GANGGUAN,\rUNTUK INFORMASI LEBIH LANJUT MOHON HUBUNGI "
    "HELPDESK";
inline constexpr char DepositNoAnswerText[] =
    "PROSES SETORAN MENGALAMI GANGGUAN,\rUNTUK INFORMASI LEBIH LANJUT MOHON HUBUNGI HELPDESK";
inline constexpr char WithdrawalNoAnswerText[] =
    "PROSES PENARIKAN MENGALAMI GANGGUAN,\rUNTUK INFORMASI LEBIH LANJUT MOHON HUBUNGI HELPDESK";
inline constexpr char PhotoTooSmallText[] = "RESOLUSI FOTO TERLALU KECIL / KURANG DARI 300 PIXEL";
inline constexpr char NotAPhotoText[] = "FILE YANG DIPILIH BUKAN FOTO JPG / PNG";
inline constexpr char PhotoNotPreparedText[] =
    "FOTO TIDAK DAPAT DISIAPKAN UNTUK DIKIRIM, SILAHKAN PILIH FOTO LAIN";
inline constexpr char BadPhotoServerText[] = "ALAMAT SERVER FOTO TIDAK VALID, HUBUNGI HELPDESK.";
inline constexpr char IdPhotoNotSentText[] =
    "FOTO KTP GAGAL DIKIRIM KE BANK, REKENING BELUM DIBUKA.";
inline constexpr char FacePhotoNotSentText[] =
    "PAS FOTO GAGAL DIKIRIM KE BANK, REKENING BELUM DIBUKA.";

// A chosen photo: the path the cashier chose (shown) and the copy that goes to the bank.
struct ChosenPhoto {
    QString chosen;
    QString upload;
    bool isEmpty() const { return upload.isEmpty(); }
};

class Tf_SavingAccount : public TBranchlessForm
{
    Q_OBJECT
public:
    explicit Tf_SavingAccount(QWidget *parent = nullptr);
    ~Tf_SavingAccount() override;

    QTabWidget *PageControl1;
    // Opening page: customer data.
    QGroupBox *grpData;
    QLineEdit *txtNama;
    QLineEdit *txtTmpLahir;
    QDateEdit *dtpLahir;
    QGroupBox *rgKelamin;
    QButtonGroup *kelamin;
    QGroupBox *rgKawin;
    QButtonGroup *kawin;
    QLineEdit *txtNoKTP;
    QDateEdit *dtpDueDateID;
    QLineEdit *txtNoTelpRMH;
    QLineEdit *txtNoTelpOfc;
    QLineEdit *txtNoHP;
    QLineEdit *txtNoFax;
    // Address.
    QGroupBox *grpAlamat;
    QComboBox *cbxProvinsi;
    QComboBox *cbxKabupaten;
    QComboBox *cbxKecamatan;
    QComboBox *cbxDesa;
    QPlainTextEdit *txtAlamat;
    QLineEdit *txtZipCode;
    QPushButton *btnNext;
    // Others, shown in the address group's place.
    QGroupBox *grpLainnya;
    QComboBox *cbxPekerjaan;
    TvkRupiahEdit *txtSetoranAwal;
    TvkRupiahEdit *txtGaji;
    QLineEdit *txtPasFoto;
    QPushButton *dxButton1;
    QLineEdit *txtFotoKtp;
    QPushButton *dxButton3;
    QLineEdit *txtPinTransaksi;
    QPushButton *btnBukaRek;
    QPushButton *btnKembali;
    // Deposit and withdrawal pages.
    BranchlessPage *setor;
    BranchlessPage *tarik;

    void FormCreate();
    void FormShow();
    void cbxProvinsiChange();
    void cbxKabupatenChange();
    void cbxKecamatanChange();
    void btnNextClick();
    void btnKembaliClick();
    // "PILIH" of dxButton1 (the face photo) and dxButton3 (the ID photo); the work form's
    // dxButton1Click is its "&TUTUP".
    void pilihPasFotoClick();
    void pilihFotoKtpClick();
    void btnBukaRekClick();
    void btnCekRekSetorClick() { setor->checkClick(); }
    void btnCekRektarikClick() { tarik->checkClick(); }
    void btnBayarSetorClick() { setor->payClick(); }
    void btnBayarTarikClick() { tarik->payClick(); }
    void buClearClick() override;
    void PageControl1Change();

    const ChosenPhoto &facePhoto() const { return m_face; }
    const ChosenPhoto &idPhoto() const { return m_id; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Algorithm of both "PILIH": the chosen file checked, copied, converted and resized.
    void choosePhoto(ChosenPhoto &Photo, QLineEdit *Field, const QString &Stem);
    void clearOpening();
    // The opening's entries checked in order; false after the first refusal was shown.
    bool openingComplete();

    ChosenPhoto m_face;
    ChosenPhoto m_id;
    std::unique_ptr<QTemporaryDir> m_photoFolder;
};
