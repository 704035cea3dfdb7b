/*
 * Runs two step-by-step pages for labour insurance: one registers a participant and pays the first
 * contribution, the other checks a NIK and pays a calculated or an already open contribution. The
 * handlers keep what they learn in m_reg and m_pay, send requests through m_requests and call
 * refresh(), which shows the panel the state names. A calculation counts only while its inputs are
 * unchanged: changes drop it, and payment compares them again. Payments end in paymentDone() or
 * paymentNotDone(). The file-level variables are shared by every instance of the screen and
 * outlive page resets; ResetBpjsState() empties them.
 */
#include "billers/u_Bpjs.h"

#include "shell/dmPorts.h"
#include "shell/formHost.h"
#include "shell/labourPanels.h"
#include "shell/widgetKit.h"

#include "common/typedText.h"
#include "common/u_EMessage.h"
#include "common/vkLogging.h"

#include "vkunit/vkRupiahEdit.h"
#include "vkunit/vkStrings.h"
#include "vkunit/vkUtility.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace widgetkit;

// The SMS code of the last accepted identity answer, which dxButton1Click() compares with the
// typed one. A page reset leaves it, but removes the identity that the same comparison also
// requires.
QByteArray NotificationCode;
// The record of the latest calculation from either page, emptied before each new request.
// btnBayarClick() needs it filled, but since the registration page writes it too, it does not
// prove that the payment page's own amounts are valid; ContributionCurrent and m_pay.calc do that.
QByteArray ContributionRecord;
// The NIK of the last member check. The text in txtNik can be edited after the check, while this
// stays the number the shown status belongs to, so the payment page takes it from here.
QByteArray CheckedNik;
QByteArray OpenContributionAmount;
// The last open-contribution answer behind the two-byte prefix "XX", or empty when none was
// received. dxButton5Click() cuts the prefix off with mid(2) to restore the template, so both
// places must agree on its length.
QByteArray TmpResponse;
// True only from an accepted payment-page calculation until a changed input, a drop or a reset
// makes it false. It also chooses the text btnBayarClick() shows when it stops.
bool ContributionCurrent = false;
// False only while calculatePayment() puts the JHT box back; the box's handler does nothing
// meanwhile.
bool JhtRecalcEnabled = true;

// Touches only the shared variables, not m_reg or m_pay of an open screen. JhtRecalcEnabled goes
// back to true, since false would leave a click on the payment page's JHT box without effect on
// the calculation.
void ResetBpjsState()
{
    NotificationCode.clear();
    ContributionRecord.clear();
    CheckedNik.clear();
    OpenContributionAmount.clear();
    TmpResponse.clear();
    ContributionCurrent = false;
    JhtRecalcEnabled = true;
}

namespace
{

constexpr char InfoCode[] = "F02:I-TR";
constexpr char Product[] = "   pc.";
constexpr int NameWidth = 30;
// The panels of a page all lie at this same place, one over another, and refresh() keeps one of
// them visible.
constexpr int PanelLeft = 6;
constexpr int PanelTop = 43;
constexpr int PanelWidth = 770;
constexpr int PanelHeight = 420;
// The longest registration detail stays under what field 120 carries.
constexpr int PlaceLength = 50;
constexpr int AddressLength = 200;
constexpr int PostalCodeLength = 10;

constexpr char IncompleteText[] = "DATA YANG ANDA MASUKAN KURANG LENGKAP";
constexpr char NotCompleteText[] = "DATA YANG ANDA MASUKAN BELUM LENGKAP";
constexpr char WrongSmsCodeText[] = "KODE NOTIFIKASI SMS YANG DIINPUTKAN TIDAK SESUAI.";
constexpr char NoNikText[] = "MASUKAN NIK TERLEBIH DAHULU";
constexpr char NotCalculatedText[] = "IURAN BELUM DIHITUNG";
constexpr char RecalculateText[] = "IURAN HARUS DIHITUNG ULANG, SETELAH DILAKUKAN PERUBAHAN";
constexpr char SeparatorText[] = "DATA PESERTA MENGANDUNG KARAKTER | ATAU #, PERIKSA KEMBALI.";
constexpr char TooLongText[] = "DATA ALAMAT TERLALU PANJANG, PERIKSA KEMBALI.";
constexpr char Sure[] = "\r\n\r\nPASTIKAN KERTAS STRUK SUDAH TERPASANG ?";

// Total is put behind "Rp." as it comes, so a caller must pass text ready for display: the
// calculated payments pass a cell of the grid, the open one GroupThousands() of the host's amount.
QByteArray confirmation(const QByteArray &What, const QByteArray &Nik, const QByteArray &Total)
{
    return "YAKIN AKAN MELAKUKAN " + What + " IURAN BPJS-TK:\r\n\r\nNIK               : " + Nik +
           "\r\nNOMINAL    : Rp." + Total + Sure;
}

QByteArray named30(const QByteArray &Name)
{
    return PadRight(Name, NameWidth);
}

// The address memo's text as one item: its lines joined by a blank.
QByteArray addressItem(const QPlainTextEdit *Memo)
{
    // toPlainText() separates lines with a line feed alone, so one replacement is enough: "BLOK A"
    // and "RT 2" on two lines become "BLOK A RT 2".
    return Memo->toPlainText().toLatin1().replace('\n', ' ');
}

QGroupBox *panelBox(QWidget *Page, const QString &Title, const char *Name)
{
    auto *box = named(new QGroupBox(Title, Page), Name);
    box->setGeometry(PanelLeft, PanelTop, PanelWidth, PanelHeight);
    return box;
}

QLineEdit *lineEdit(QWidget *Parent, const char *Name, int MaxLength, bool Enabled = true)
{
    auto *edit = named(new QLineEdit(Parent), Name);
    edit->setMaxLength(MaxLength);
    edit->setEnabled(Enabled);
    return edit;
}

QDateEdit *dateEdit(QWidget *Parent, const char *Name)
{
    auto *edit = named(new QDateEdit(Parent), Name);
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edit->setCalendarPopup(true);
    return edit;
}

// Row is taken by reference and moves on, so the order of the calls is the order on the panel. The
// label gets the field's parent, so the field must already have its box as parent.
void addRow(QGridLayout *Grid, int &Row, const char *Label, QWidget *Field)
{
    Grid->addWidget(new QLabel(QString::fromLatin1(Label), Field->parentWidget()), Row, 0);
    Grid->addWidget(Field, Row, 1);
    ++Row;
}

QLabel *pageTitle(QWidget *Page, const char *Text)
{
    auto *title = new QLabel(QString::fromLatin1(Text), Page);
    QFont font = title->font();
    font.setBold(true);
    font.setPointSize(11);
    title->setFont(font);
    title->setGeometry(PanelLeft, 10, PanelWidth, 24);
    return title;
}

// Signals are blocked because clear(), the first addItem() (which selects index 0) and the final
// index would run the list's change handler and could send a request. Index -1 leaves nothing
// chosen, so the cashier's first choice is a change. As the handler does not run, the caller must
// clear what depended on the old choice.
void setItems(QComboBox *Box, const QList<QByteArray> &Items)
{
    const QSignalBlocker quiet(Box);
    Box->clear();
    for (const QByteArray &item : Items)
        Box->addItem(QString::fromLatin1(item));
    Box->setCurrentIndex(-1);
}

// Reads the item by index from the kept bytes rather than from the box's text, so Items must be
// the list that setItems() last put there. With nothing chosen the index is -1 and value() gives
// an empty item.
QByteArray chosen(const QComboBox *Box, const QList<QByteArray> &Items)
{
    return Items.value(Box->currentIndex());
}

} // namespace

// The order matters: both pages are built before the loop over their buttons and before
// connectHandlers(), so filling the province list does not count as a choice and send a request.
// The cells get their zero values before the first refresh(), which passes them to both panels.
Tf_BPJSKetenagakerjaan::Tf_BPJSKetenagakerjaan(QWidget *parent)
    : TProductForm(parent, QStringLiteral("BPJS KETENAGAKERJAAN")),
      m_requests(std::make_unique<labour::LabourRequests>(dmPorts(), labour::dmLabourLink()))
{
    setObjectName(QStringLiteral("Tf_BPJSKetenagakerjaan"));
    setWindowTitle(QStringLiteral("BPJS Ketenagakerjaan"));
    // Each payment is the screen's single payment: journaled, and held by the day's journals.
    m_requests->setPayment([this](PaymentTemplate &Template, const TPaymentRequest &Request) {
        // No button is passed to pay(): btnDaftarClick(), btnBayarClick() and dxButton5Click()
        // disable and enable their own around the request.
        return pay(Template, Request, nullptr, labour::paymentRules());
    });
    setMessageArea("F02");
    headerStrip()->setObjectName(QStringLiteral("cntHeader"));
    headerStrip()->setTitleFont(QFont(QStringLiteral("Tahoma"), 9, QFont::Bold));
    BitBtn2 = closeButton();
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    resize(800, 600);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, TWorkFormHeader::DefaultHeight + 4, 8, 8);
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    layout->addWidget(PageControl1, 1);
    buClear = named(new QPushButton(QStringLiteral("&BATAL"), this), "buClear");
    auto *lower = new QHBoxLayout;
    lower->addStretch(1);
    lower->addWidget(buClear);
    lower->addSpacing(106); // "&TUTUP" stands there
    layout->addLayout(lower);

    buildRegistrationPage();
    buildPaymentPage();

    // In a dialog, Enter in a field presses an auto-default button; with this off, it does not
    // pick a PROSES or BAYAR button by itself. The search finds only buttons that exist now, so
    // one created later needs the same setting.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);

    connectHandlers();

    m_reg.cells = labour::zeroCells();
    m_pay.cells = labour::zeroCells();
    refresh();
}

// Builds the panels that refresh() shows for A, B, C and D: the identity, its details with the SMS
// code, the programs with their calculation, and the branch office with the final PROSES button.
// The signals of the buttons and lists are connected later, in connectHandlers().
void Tf_BPJSKetenagakerjaan::buildRegistrationPage()
{
    const TypedTextReport report = messageBoxReport(InfoCode);
    const auto guardText = [&](QLineEdit *Edit, const char *Field) {
        guardTypedText(Edit, QString::fromLatin1(Field), report);
    };

    // --- Registration page ------------------------------------------------------------------
    auto *regPage = named(new QWidget, "tsRegistrasi");
    PageControl1->addTab(regPage, QStringLiteral("REGISTRASI BPJS-TK"));
    pageTitle(regPage, "REGISTRASI BPJS KETENAGAKERJAAN");

    GroupBox1 = panelBox(regPage, QString(), "GroupBox1");
    {
        auto *grid = new QGridLayout(GroupBox1);
        int row = 0;
        txtNoeKTP = lineEdit(GroupBox1, "txtNoeKTP", 20);
        txtNamaLengkap = lineEdit(GroupBox1, "txtNamaLengkap", 64);
        txtNoHandphone = lineEdit(GroupBox1, "txtNoHandphone", 20);
        dtpTglLahir1 = dateEdit(GroupBox1, "dtpTglLahir1");
        btnProses = named(new QPushButton(QStringLiteral("&PROSES"), GroupBox1), "btnProses");
        guardText(txtNoeKTP, "No KTP-Elektronik");
        guardText(txtNamaLengkap, "Nama Lengkap");
        guardText(txtNoHandphone, "No Handphone");
        addRow(grid, row, "NO KTP-ELEKTRONIK", txtNoeKTP);
        addRow(grid, row, "NAMA LENGKAP", txtNamaLengkap);
        addRow(grid, row, "NO HANDPHONE", txtNoHandphone);
        addRow(grid, row, "TANGGAL LAHIR", dtpTglLahir1);
        grid->addWidget(btnProses, row++, 1, Qt::AlignLeft);
        grid->setRowStretch(row, 1);
        grid->setColumnStretch(1, 1);
    }

    GroupBox2 = panelBox(regPage, QString(), "GroupBox2");
    {
        auto *grid = new QGridLayout(GroupBox2);
        int row = 0;
        // The disabled fields show what the identity request was made with or answered, and the
        // cashier cannot alter them here; city, address, district, village, postal code and e-mail
        // stay open for correction.
        txtNoKtp = lineEdit(GroupBox2, "txtNoKtp", 20, false);
        txtNama = lineEdit(GroupBox2, "txtNama", 64, false);
        txtTmpLahir = lineEdit(GroupBox2, "txtTmpLahir", 64, false);
        dtpTglLahir = dateEdit(GroupBox2, "dtpTglLahir");
        dtpTglLahir->setEnabled(false);
        txtDomisili = lineEdit(GroupBox2, "txtDomisili", PlaceLength);
        txtAlamat = named(new QPlainTextEdit(GroupBox2), "txtAlamat");
        txtAlamat->setFixedHeight(60);
        txtKecamatan = lineEdit(GroupBox2, "txtKecamatan", PlaceLength);
        txtKelurahan = lineEdit(GroupBox2, "txtKelurahan", PlaceLength);
        txtKodePos = lineEdit(GroupBox2, "txtKodePos", PostalCodeLength);
        txtHandphone = lineEdit(GroupBox2, "txtHandphone", 20, false);
        txtAlamatEmail = lineEdit(GroupBox2, "txtAlamatEmail", 64);
        txtNotifikasi = lineEdit(GroupBox2, "txtNotifikasi", 20);
        dtpValidUntil = dateEdit(GroupBox2, "dtpValidUntil");
        dtpValidUntil->hide();
        dxButton1 = named(new QPushButton(QStringLiteral("SELANJUTNYA"), GroupBox2), "dxButton1");
        guardText(txtDomisili, "Kota Domisili");
        guardTypedText(txtAlamat, QStringLiteral("Alamat"), report);
        guardText(txtKecamatan, "Kecamatan");
        guardText(txtKelurahan, "Kelurahan");
        guardText(txtKodePos, "Kode Pos");
        guardText(txtAlamatEmail, "Alamat Email");
        guardText(txtNotifikasi, "Notifikasi SMS");
        addRow(grid, row, "NO KTP ELEKTRONIK", txtNoKtp);
        addRow(grid, row, "NAMA LENGKAP", txtNama);
        addRow(grid, row, "TEMPAT LAHIR", txtTmpLahir);
        addRow(grid, row, "TANGGAL LAHIR", dtpTglLahir);
        addRow(grid, row, "KOTA DOMISILI", txtDomisili);
        addRow(grid, row, "ALAMAT", txtAlamat);
        addRow(grid, row, "KECAMATAN", txtKecamatan);
        addRow(grid, row, "KELURAHAN", txtKelurahan);
        addRow(grid, row, "KODE POS", txtKodePos);
        addRow(grid, row, "NO HANDPHONE", txtHandphone);
        addRow(grid, row, "ALAMAT EMAIL", txtAlamatEmail);
        addRow(grid, row, "NOTIFIKASI SMS", txtNotifikasi);
        grid->addWidget(dxButton1, row++, 1, Qt::AlignRight);
        grid->setRowStretch(row, 1);
        grid->setColumnStretch(1, 1);
        // A memo has no length of its own: what goes past it is not taken.
        connect(txtAlamat, &QPlainTextEdit::textChanged, this, [this] {
            const QString text = txtAlamat->toPlainText();
            if (text.size() > AddressLength) {
                // setPlainText() would emit textChanged again from inside its own handler, hence
                // the blocker. It also puts the cursor at the start, so the cursor is moved to the
                // end. Of 250 pasted characters the first 200 stay.
                const QSignalBlocker quiet(txtAlamat);
                txtAlamat->setPlainText(text.left(AddressLength));
                txtAlamat->moveCursor(QTextCursor::End);
            }
        });
    }

    GroupBox4 = panelBox(regPage, QString(), "GroupBox4");
    {
        auto *grid = new QGridLayout(GroupBox4);
        grid->addWidget(new QLabel(QStringLiteral("PILIH PROGRAM BPJS-TK"), GroupBox4), 0, 0, 1, 2);
        // The panel puts its controls into this grid from row 1, under the title, and nextRow()
        // tells the first row after them. The stretch and the buttons are placed from that, so the
        // panel can grow without changes here.
        m_regPanel = std::make_unique<labour::ContributionPanel>(
            GroupBox4, grid, 1,
            labour::PanelNames{"chkJht", "chkJKK", "chkJamKes", "cbxPeriodeProgram",
                               "txtJmlPenghasilan", "cbxProvinsiPekerjaan", "cbxLokasiPekerjaan",
                               "txtJenisPekerjaan", "lblContohPekerjaan", "dtpJamAwal",
                               "dtpJamAkhir", "AdvStringGrid1"},
            false, report, true);
        btnHitungIuran =
            named(new QPushButton(QStringLiteral("HITUNG IURAN"), GroupBox4), "btnHitungIuran");
        dxButton3 = named(new QPushButton(QStringLiteral("SEBELUMNYA"), GroupBox4), "dxButton3");
        dxButton2 = named(new QPushButton(QStringLiteral("SELANJUTNYA"), GroupBox4), "dxButton2");
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(btnHitungIuran);
        buttons->addStretch(1);
        buttons->addWidget(dxButton3);
        buttons->addWidget(dxButton2);
        grid->setRowStretch(m_regPanel->nextRow(), 1);
        grid->addLayout(buttons, m_regPanel->nextRow() + 1, 0, 1, 3);
        grid->setColumnStretch(1, 1);
    }
    // These members are the panel's own widgets under the form's names, not copies: a change
    // through either is the same change.
    chkJht = m_regPanel->jht;
    chkJKK = m_regPanel->jkk;
    chkJamKes = m_regPanel->jkm;
    cbxPeriodeProgram = m_regPanel->period;
    txtJmlPenghasilan = m_regPanel->income;
    txtJmlPenghasilan->setMaxLength(18);
    cbxProvinsiPekerjaan = m_regPanel->province;
    cbxLokasiPekerjaan = m_regPanel->jobLocation;
    txtJenisPekerjaan = m_regPanel->jobType;
    dtpJamAwal = m_regPanel->hoursFrom;
    dtpJamAkhir = m_regPanel->hoursTo;
    AdvStringGrid1 = m_regPanel->grid;

    GroupBox6 = panelBox(regPage, QStringLiteral("     PILIH LOKASI KANTOR BPJS-TK    "),
                         "GroupBox6");
    {
        auto *grid = new QGridLayout(GroupBox6);
        int row = 0;
        cbxProvinsi = named(new QComboBox(GroupBox6), "cbxProvinsi");
        for (const QByteArray &item : labour::provinceList())
            cbxProvinsi->addItem(QString::fromLatin1(item));
        // The first addItem() has selected index 0. Without -1 the first province would look
        // chosen, and picking it would be no change and load no regencies.
        cbxProvinsi->setCurrentIndex(-1);
        showCodesInColumn(cbxProvinsi);
        cbxKota = named(new QComboBox(GroupBox6), "cbxKota");
        cbxcabang = named(new QComboBox(GroupBox6), "cbxcabang");
        Memo1 = named(new QPlainTextEdit(GroupBox6), "Memo1");
        Memo1->setReadOnly(true);
        dxButton4 = named(new QPushButton(QStringLiteral("SEBELUMNYA"), GroupBox6), "dxButton4");
        btnDaftar = named(new QPushButton(QStringLiteral("PROSES"), GroupBox6), "btnDaftar");
        addRow(grid, row, "PROVINSI", cbxProvinsi);
        addRow(grid, row, "KABUPATEN / KOTA", cbxKota);
        addRow(grid, row, "KANTOR CABANG", cbxcabang);
        grid->addWidget(Memo1, row++, 0, 1, 2);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(dxButton4);
        buttons->addWidget(btnDaftar);
        grid->addLayout(buttons, row++, 0, 1, 2);
        grid->setColumnStretch(1, 1);
    }
}

// Builds the panels for E, F and G: the NIK check with its two codes, the calculation and payment
// of a new contribution, and the open contribution's text with its own pay button.
// btnDetailClick() decides whether F or G follows E.
void Tf_BPJSKetenagakerjaan::buildPaymentPage()
{
    const TypedTextReport report = messageBoxReport(InfoCode);
    const auto guardText = [&](QLineEdit *Edit, const char *Field) {
        guardTypedText(Edit, QString::fromLatin1(Field), report);
    };

    // --- Payment page -----------------------------------------------------------------------
    auto *payPage = named(new QWidget, "tsPembayaran");
    PageControl1->addTab(payPage, QStringLiteral("  PEMBAYARAN BPJS-TK  "));
    pageTitle(payPage, "PEMBAYARAN BPJS KETENAGAKERJAAN");

    GroupBox8 = panelBox(payPage, QString(), "GroupBox8");
    {
        auto *grid = new QGridLayout(GroupBox8);
        txtNik = lineEdit(GroupBox8, "txtNik", 20);
        guardText(txtNik, "NIK");
        btnCekNik = named(new QPushButton(QStringLiteral("CEK NIK"), GroupBox8), "btnCekNik");
        lblKodeIuran = named(new QLabel(QStringLiteral("KODE IURAN"), GroupBox8), "lblKodeIuran");
        lblStatusBayar =
            named(new QLabel(QStringLiteral("STATUS BAYAR"), GroupBox8), "lblStatusBayar");
        lblKodeIuran1 = plainLabel(GroupBox8, "lblKodeIuran1");
        lblStatusIuran1 = plainLabel(GroupBox8, "lblStatusIuran1");
        lblKodeIuran2 = plainLabel(GroupBox8, "lblKodeIuran2");
        lblStatusIuran2 = plainLabel(GroupBox8, "lblStatusIuran2");
        btnCetakUlang =
            named(new QPushButton(QStringLiteral("CETAK ULANG"), GroupBox8), "btnCetakUlang");
        btnDetail = named(new QPushButton(QStringLiteral("BAYAR IURAN"), GroupBox8), "btnDetail");
        grid->addWidget(new QLabel(QStringLiteral("NIK"), GroupBox8), 0, 0);
        grid->addWidget(txtNik, 0, 1);
        grid->addWidget(btnCekNik, 0, 2);
        grid->addWidget(lblKodeIuran, 1, 1);
        grid->addWidget(lblStatusBayar, 1, 2);
        grid->addWidget(lblKodeIuran1, 2, 1);
        grid->addWidget(lblStatusIuran1, 2, 2);
        grid->addWidget(btnCetakUlang, 2, 3);
        grid->addWidget(lblKodeIuran2, 3, 1);
        grid->addWidget(lblStatusIuran2, 3, 2);
        grid->addWidget(btnDetail, 3, 3);
        grid->setRowStretch(4, 1);
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(2, 1);
        // The check's buttons keep one size: the check's answer showing the code and status
        // columns does not squeeze CEK NIK.
        int buttonWidth = 0;
        // Two passes, because the common width is known only after the size hints of all three
        // buttons have been read.
        for (QPushButton *button : {btnCekNik, btnCetakUlang, btnDetail})
            buttonWidth = std::max(buttonWidth, button->sizeHint().width());
        for (QPushButton *button : {btnCekNik, btnCetakUlang, btnDetail}) {
            button->setFixedWidth(buttonWidth);
            grid->setAlignment(button, Qt::AlignLeft);
        }
    }

    GroupBox7 = panelBox(payPage, QString(), "GroupBox7");
    {
        auto *grid = new QGridLayout(GroupBox7);
        lblNik = plainLabel(GroupBox7, "lblNik");
        lblblth = plainLabel(GroupBox7, "lblblth");
        grid->addWidget(new QLabel(QStringLiteral("NIK"), GroupBox7), 0, 0);
        grid->addWidget(lblNik, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("BULAN TAGIHAN"), GroupBox7), 1, 0);
        grid->addWidget(lblblth, 1, 1);
        m_payPanel = std::make_unique<labour::ContributionPanel>(
            GroupBox7, grid, 2,
            labour::PanelNames{"chkJhtPay", "chkJKKPay", "chkJkmPay", "cbxPeriodeProgramPay",
                               "txtJumlahPenghasilanPay", "cbxProvinsiPekerjaanPay",
                               "cbxLokasiPekerjaanPay", "txtJenisPekerjaanPay",
                               "lblContohPekerjaanPay", "dtpJamAwalPay", "dtpJamAkhirPay",
                               "AdvStringGrid2"},
            true, report, true);
        btnHitungIuranPay =
            named(new QPushButton(QStringLiteral("HITUNG IURAN"), GroupBox7), "btnHitungIuranPay");
        btnBayar = named(new QPushButton(QStringLiteral("BAYAR"), GroupBox7), "btnBayar");
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(btnHitungIuranPay);
        buttons->addStretch(1);
        buttons->addWidget(btnBayar);
        grid->setRowStretch(m_payPanel->nextRow(), 1);
        grid->addLayout(buttons, m_payPanel->nextRow() + 1, 0, 1, 3);
        grid->setColumnStretch(1, 1);
    }
    chkJhtPay = m_payPanel->jht;
    chkJKKPay = m_payPanel->jkk;
    chkJkmPay = m_payPanel->jkm;
    cbxPeriodeProgramPay = m_payPanel->period;
    txtJumlahPenghasilanPay = m_payPanel->income;
    txtJumlahPenghasilanPay->setMaxLength(18);
    cbxProvinsiPekerjaanPay = m_payPanel->province;
    cbxLokasiPekerjaanPay = m_payPanel->jobLocation;
    txtJenisPekerjaanPay = m_payPanel->jobType;
    dtpJamAwalPay = m_payPanel->hoursFrom;
    dtpJamAkhirPay = m_payPanel->hoursTo;
    AdvStringGrid2 = m_payPanel->grid;

    GroupBox9 = panelBox(payPage, QStringLiteral("INFO PEMBAYARAN"), "GroupBox9");
    {
        auto *box = new QVBoxLayout(GroupBox9);
        txtResponse = infoMemo(GroupBox9, "txtResponse");
        dxButton5 = named(new QPushButton(QStringLiteral("&BAYAR"), GroupBox9), "dxButton5");
        box->addWidget(txtResponse, 1);
        box->addWidget(dxButton5, 0, Qt::AlignRight);
    }
}

// Connected after both pages are built, so that building them runs no handler. Handlers that send
// requests go through guarded(); the ones that only compare, drop or show values are connected
// directly.
void Tf_BPJSKetenagakerjaan::connectHandlers()
{
    // --- Handlers ---------------------------------------------------------------------------
    const auto on = [this](QPushButton *Button, void (Tf_BPJSKetenagakerjaan::*Handler)()) {
        connect(Button, &QPushButton::clicked, this, guarded([this, Handler] { (this->*Handler)(); }));
    };
    on(buClear, &Tf_BPJSKetenagakerjaan::buClearClick);
    on(btnProses, &Tf_BPJSKetenagakerjaan::btnProsesClick);
    enterRuns(btnProses, guarded([this] { btnProsesClick(); }));
    on(dxButton1, &Tf_BPJSKetenagakerjaan::dxButton1Click);
    on(dxButton3, &Tf_BPJSKetenagakerjaan::dxButton3Click);
    on(dxButton2, &Tf_BPJSKetenagakerjaan::dxButton2Click);
    on(dxButton4, &Tf_BPJSKetenagakerjaan::dxButton4Click);
    on(btnHitungIuran, &Tf_BPJSKetenagakerjaan::btnHitungIuranClick);
    on(btnDaftar, &Tf_BPJSKetenagakerjaan::btnDaftarClick);
    on(btnCekNik, &Tf_BPJSKetenagakerjaan::btnCekNikClick);
    on(btnCetakUlang, &Tf_BPJSKetenagakerjaan::btnCetakUlangClick);
    on(btnDetail, &Tf_BPJSKetenagakerjaan::btnDetailClick);
    on(btnHitungIuranPay, &Tf_BPJSKetenagakerjaan::btnHitungIuranPayClick);
    on(btnBayar, &Tf_BPJSKetenagakerjaan::btnBayarClick);
    on(dxButton5, &Tf_BPJSKetenagakerjaan::dxButton5Click);
    connect(PageControl1, &QTabWidget::currentChanged, this,
            guarded([this] { PageControl1Change(); }));
    // One handler serves both job-province lists: it gets the panel whose list changed and the
    // number that page works for, the KTP of the identity answer or the NIK under payment. Both
    // are read when the list changes, not when it is connected.
    connect(cbxProvinsiPekerjaan, &QComboBox::currentIndexChanged, this, guarded([this] {
                cbxProvinsiPekerjaanChange(*m_regPanel, m_reg.identity.ktp);
            }));
    connect(cbxProvinsiPekerjaanPay, &QComboBox::currentIndexChanged, this,
            guarded([this] { cbxProvinsiPekerjaanChange(*m_payPanel, m_pay.nik); }));
    connect(cbxProvinsi, &QComboBox::currentIndexChanged, this,
            guarded([this] { cbxProvinsiChange(); }));
    connect(cbxKota, &QComboBox::currentIndexChanged, this, guarded([this] { cbxKotaChange(); }));
    connect(cbxcabang, &QComboBox::currentIndexChanged, this,
            [this] { cbxcabangChange(); });
    // The JHT box drops the calculation at once, whatever else runs; its recalculation is a
    // handler like any other.
    connect(chkJht, &QCheckBox::clicked, this, [this] {
        // Read before the drop, which sets the cells back to zero: only a page that showed amounts
        // asks for new ones. A box clicked before the first calculation sends no request.
        const bool shown = labour::calculationShown(m_reg.cells);
        dropRegistrationCalculation();
        if (shown)
            guarded([this] { chkJhtClick(); })();
    });
    connect(chkJhtPay, &QCheckBox::clicked, this, [this] {
        if (!JhtRecalcEnabled)
            return;
        const bool shown = labour::calculationShown(m_pay.cells);
        dropPaymentCalculation();
        if (shown)
            guarded([this] { chkJhtPayClick(); })();
    });
    // What a calculation was made on: a change spends it (job type and hours do not).
    connect(txtJmlPenghasilan, &QLineEdit::textChanged, this, [this] { registrationInputChanged(); });
    connect(cbxPeriodeProgram, &QComboBox::currentIndexChanged, this,
            [this] { registrationInputChanged(); });
    connect(cbxLokasiPekerjaan, &QComboBox::currentIndexChanged, this,
            [this] { registrationInputChanged(); });
    connect(txtJumlahPenghasilanPay, &QLineEdit::textChanged, this,
            [this] { paymentInputChanged(); });
    connect(cbxPeriodeProgramPay, &QComboBox::currentIndexChanged, this,
            [this] { paymentInputChanged(); });
    connect(cbxLokasiPekerjaanPay, &QComboBox::currentIndexChanged, this,
            [this] { paymentInputChanged(); });
}

Tf_BPJSKetenagakerjaan::~Tf_BPJSKetenagakerjaan() = default;

// A spontaneous show comes from the window system, such as a minimised window being restored.
// Running FormShow() then would send the echo again and take a page in use back to the first tab.
void Tf_BPJSKetenagakerjaan::showEvent(QShowEvent *event)
{
    TProductForm::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void Tf_BPJSKetenagakerjaan::FormShow()
{
    sendOpeningEcho();
    const QDateTime now = core().ports().now();
    // A default age of 35: opened on 10 June 2025 at 09:15, the screen proposes 10 June 1990 and
    // keeps 09:15 beside it.
    const QDateTime birth = now.addYears(-35);
    dtpTglLahir1->setDate(birth.date());
    dtpTglLahir->setDate(birth.date());
    // The birth date goes out with the time of day it was set at.
    m_reg.birth = birth;
    dtpValidUntil->setDate(now.date().addYears(3));
    dtpJamAwal->setTime(QTime(8, 0));
    dtpJamAkhir->setTime(QTime(17, 0));
    {
        // The payment page's provinces are copied from the registration page's box. Refilling the
        // list changes its index several times, which unblocked would run the province handler and
        // could ask for job locations; the earlier choice is put back by index.
        const QSignalBlocker quiet(cbxProvinsiPekerjaanPay);
        const int index = cbxProvinsiPekerjaanPay->currentIndex();
        cbxProvinsiPekerjaanPay->clear();
        for (int i = 0; i < cbxProvinsiPekerjaan->count(); ++i)
            cbxProvinsiPekerjaanPay->addItem(cbxProvinsiPekerjaan->itemText(i));
        cbxProvinsiPekerjaanPay->setCurrentIndex(index);
    }
    {
        // Unblocked, currentChanged would run PageControl1Change() and empty the page now shown.
        const QSignalBlocker quiet(PageControl1);
        PageControl1->setCurrentIndex(0);
    }
    refresh();
    txtNoeKTP->setFocus();
}

// --- State onto the widgets ---------------------------------------------------------------------

void Tf_BPJSKetenagakerjaan::refresh()
{
    // Each page has one panel value and its boxes are compared with it, so setting m_reg.panel or
    // m_pay.panel and calling refresh() is the whole step between panels. Everything here is drawn
    // from the state; the cashier's entries are neither read nor changed.
    GroupBox1->setVisible(m_reg.panel == Panel::A);
    GroupBox2->setVisible(m_reg.panel == Panel::B);
    GroupBox4->setVisible(m_reg.panel == Panel::C);
    GroupBox6->setVisible(m_reg.panel == Panel::D);
    GroupBox8->setVisible(m_pay.panel == Panel::E);
    GroupBox7->setVisible(m_pay.panel == Panel::F);
    GroupBox9->setVisible(m_pay.panel == Panel::G);
    m_regPanel->showCells(m_reg.cells);
    // A copy, so that the month goes to the payment panel as one more cell while m_pay.cells keeps
    // its length.
    QByteArrayList payCells = m_pay.cells;
    payCells.append(m_pay.month);
    m_payPanel->showCells(payCells);
    for (QWidget *w : std::initializer_list<QWidget *>{
             lblKodeIuran, lblStatusBayar, lblKodeIuran1, lblStatusIuran1, lblKodeIuran2,
             lblStatusIuran2, btnCetakUlang, btnDetail})
        w->setVisible(m_pay.statusShown);
    lblKodeIuran1->setText(QString::fromLatin1(m_pay.status.codeA));
    lblStatusIuran1->setText(QString::fromLatin1(m_pay.status.statusA));
    lblKodeIuran2->setText(QString::fromLatin1(m_pay.status.codeB));
    lblStatusIuran2->setText(QString::fromLatin1(m_pay.status.statusB));
    lblNik->setText(QString::fromLatin1(m_pay.nik));
    lblblth->setText(QString::fromLatin1(m_pay.month));
    txtResponse->setPlainText(QString::fromLatin1(m_pay.open.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// --- Resets -------------------------------------------------------------------------------------

void Tf_BPJSKetenagakerjaan::resetRegistration()
{
    // The birth value outlives the reset because btnProsesClick() takes the time of day from it.
    const QDateTime birth = m_reg.birth;
    m_reg = RegistrationPage{};
    m_reg.birth = birth;
    m_reg.cells = labour::zeroCells();
    for (QLineEdit *e : {txtNoeKTP, txtNamaLengkap, txtNoHandphone, txtNoKtp, txtNama, txtTmpLahir,
                         txtDomisili, txtKecamatan, txtKelurahan, txtKodePos, txtHandphone,
                         txtAlamatEmail, txtNotifikasi})
        e->clear();
    txtAlamat->clear();
    {
        // Blocks the lists whose handlers react to a new choice with a request or by rewriting the
        // memo. Signals of the income, period and job location may still run, but they find a new
        // m_reg without an accepted calculation and do nothing.
        const QSignalBlocker a(cbxProvinsiPekerjaan), b(cbxProvinsi), c(cbxKota), d(cbxcabang);
        m_regPanel->clearEntries();
        cbxProvinsi->setCurrentIndex(-1);
        cbxKota->setCurrentIndex(-1);
        cbxcabang->setCurrentIndex(-1);
    }
    Memo1->clear();
    refresh();
    txtNoeKTP->setFocus();
}

// KeptNik is what stays in the NIK field: btnCekNikClick() passes the number it is about to check,
// the other callers nothing. The page returns to its first panel without a status. CheckedNik,
// TmpResponse and OpenContributionAmount are not touched.
void Tf_BPJSKetenagakerjaan::resetPayment(const QByteArray &KeptNik)
{
    m_pay = PaymentPage{};
    m_pay.cells = labour::zeroCells();
    ContributionCurrent = false;
    txtNik->setText(QString::fromLatin1(KeptNik));
    {
        const QSignalBlocker quiet(cbxProvinsiPekerjaanPay);
        m_payPanel->clearEntries();
    }
    refresh();
    txtNik->setFocus();
}

void Tf_BPJSKetenagakerjaan::buClearClick()
{
    if (PageControl1->currentIndex() == 0)
        resetRegistration();
    else
        resetPayment();
}

void Tf_BPJSKetenagakerjaan::PageControl1Change()
{
    // Only the page now shown: the other keeps what the cashier left on it.
    buClearClick();
}

// --- Calculations and what they were made on ----------------------------------------------------

Tf_BPJSKetenagakerjaan::CalculationInputs
Tf_BPJSKetenagakerjaan::inputsOf(const labour::ContributionPanel &Panel) const
{
    // These four values are what is compared between calculation and payment. Another input to be
    // compared must be added here and in CalculationInputs, with its signal connected to the
    // page's input handler.
    return {Panel.incomeValue(), Panel.periodText(), Panel.jht->isChecked(),
            Panel.jobLocationItem()};
}

void Tf_BPJSKetenagakerjaan::dropRegistrationCalculation()
{
    m_reg.calc = {};
    m_reg.cells = labour::zeroCells();
    m_regPanel->showCells(m_reg.cells);
}

// ContributionCurrent falls with the amounts, so btnBayarClick() asks for a new calculation.
// refresh() is used rather than showCells() alone, because the payment grid also takes the month.
void Tf_BPJSKetenagakerjaan::dropPaymentCalculation()
{
    m_pay.calc = {};
    m_pay.cells = labour::zeroCells();
    ContributionCurrent = false;
    refresh();
}

void Tf_BPJSKetenagakerjaan::registrationInputChanged()
{
    // Values are compared, so a signal alone drops nothing: a text change that leaves the income
    // at 5,000,000 keeps the calculation.
    if (m_reg.calc.accepted() && inputsOf(*m_regPanel) != m_reg.calcInputs)
        dropRegistrationCalculation();
}

void Tf_BPJSKetenagakerjaan::paymentInputChanged()
{
    // A key typed in the income or another period: no longer current, calculated or not.
    if (inputsOf(*m_payPanel) != m_pay.calcInputs)
        ContributionCurrent = false;
    // The calculation is dropped, not suspended. With 3,000,000 calculated, one more 0 makes
    // 30,000,000 and drops it; deleting that 0 matches calcInputs again but brings back neither
    // the amounts nor ContributionCurrent.
    if (m_pay.calc.accepted() && inputsOf(*m_payPanel) != m_pay.calcInputs)
        dropPaymentCalculation();
}

// --- Registration page --------------------------------------------------------------------------

void Tf_BPJSKetenagakerjaan::btnProsesClick()
{
    // Each step handler first checks that its panel is the current one, so a call that arrives
    // after the page has moved on does nothing.
    if (m_reg.panel != Panel::A)
        return;
    const QByteArray ktp = latin1(txtNoeKTP);
    if (ktp.isEmpty()) {
        showInfo(IncompleteText);
        return;
    }
    const QByteArray name = latin1(txtNamaLengkap);
    const QByteArray mobile = latin1(txtNoHandphone);
    // The picker gives the day and the kept value the time: with 09:15 kept and 17 May 1990
    // chosen, 17 May 1990 09:15 goes out.
    const QDateTime birth(dtpTglLahir1->date(), m_reg.birth.time());
    LogActivity("Registrasi " + ktp + "   Nama : " + named30(name) + Product +
                labour::RegistrationProduct);
    const labour::Identity id = m_requests->identity(ktp, birth, name, mobile);
    if (!id.step.accepted()) {
        showInfo(id.step.text);
        return;
    }
    // Reached only with an accepted answer; a refused one leaves the page on panel A. The mobile
    // number and birth date are stored as they were sent, and later requests use these, not the
    // fields of panel A.
    m_reg.identity = id;
    m_reg.mobile = mobile;
    m_reg.birth = birth;
    NotificationCode = id.smsCode;
    txtNoKtp->setText(QString::fromLatin1(id.ktp));
    txtNama->setText(QString::fromLatin1(id.name));
    txtKecamatan->setText(QString::fromLatin1(id.district));
    txtKelurahan->setText(QString::fromLatin1(id.village));
    dtpTglLahir->setDate(birth.date());
    txtHandphone->setText(QString::fromLatin1(mobile));
    txtTmpLahir->setText(QString::fromLatin1(id.birthplace));
    txtKodePos->setText(QString::fromLatin1(id.postalCode));
    txtDomisili->setText(QString::fromLatin1(id.city));
    txtAlamatEmail->setText(QString::fromLatin1(id.email));
    txtAlamat->setPlainText(QString::fromLatin1(id.address));
    m_reg.panel = Panel::B;
    refresh();
}

// The gate to panel C, and so to calculation and payment: the typed code must equal
// NotificationCode, and an identity must be present, which a page reset removes while the shared
// code stays.
void Tf_BPJSKetenagakerjaan::dxButton1Click()
{
    if (m_reg.panel != Panel::B)
        return;
    // An identity answer without its sixth item gives no code, and no code is ever matched.
    if (m_reg.identity.ktp.isEmpty() || NotificationCode.isEmpty() ||
        latin1(txtNotifikasi) != NotificationCode) {
        showInfo(WrongSmsCodeText);
        return;
    }
    m_reg.panel = Panel::C;
    refresh();
}

// Going back keeps the entries and an accepted calculation; going forward again passes the SMS
// code check once more.
void Tf_BPJSKetenagakerjaan::dxButton3Click()
{
    if (m_reg.panel != Panel::C)
        return;
    m_reg.panel = Panel::B;
    refresh();
}

void Tf_BPJSKetenagakerjaan::dxButton4Click()
{
    if (m_reg.panel != Panel::D)
        return;
    m_reg.panel = Panel::C;
    refresh();
}

// An index of -1 means no province is chosen, and nothing is asked. jobLocationStep() gets
// showInfo() as its way to report; when it returns no items, both lists stay as they are.
void Tf_BPJSKetenagakerjaan::cbxProvinsiPekerjaanChange(labour::ContributionPanel &Panel,
                                                        const QByteArray &Key)
{
    if (Panel.province->currentIndex() < 0)
        return;
    const auto items = labour::jobLocationStep(*m_requests, Key, Panel.provinceItem(),
                                               [this](const QByteArray &Text) { showInfo(Text); });
    if (!items)
        return;
    // Both pages' job-location lists take the items.
    m_regPanel->setJobLocations(*items);
    m_payPanel->setJobLocations(*items);
}

void Tf_BPJSKetenagakerjaan::btnHitungIuranClick()
{
    if (m_reg.panel != Panel::C)
        return;
    const labour::PanelCheck check = labour::calculationCheck(m_regPanel->inputs(), false);
    if (check.entry != labour::PanelEntry::None) {
        showInfo(check.text);
        return;
    }
    // The old amounts go before the request, so a request that fails leaves zeros and no earlier
    // record instead of figures for other inputs.
    dropRegistrationCalculation();
    ContributionRecord.clear();
    labour::CalculationEntries entries;
    entries.form = labour::CalculationForm::Registration;
    entries.key = m_reg.identity.ktp;
    entries.birth = m_reg.birth;
    entries.name = m_reg.identity.name;
    entries.income = m_regPanel->incomeValue();
    entries.jht = chkJht->isChecked();
    entries.jkk = chkJKK->isChecked();
    entries.period = m_regPanel->periodText();
    entries.jobLocationItem = m_regPanel->jobLocationItem();
    LogActivity("Hitung Iuran " + latin1(txtNoeKTP) + "   Nama : " + named30(latin1(txtNamaLengkap)) +
                Product + labour::RegistrationProduct + "  prov.(" +
                cbxProvinsi->currentText().toLatin1() + ")");
    labour::Calculation calc = m_requests->calculate(entries);
    ContributionRecord = calc.record;
    if (!calc.accepted()) {
        showInfo(calc.step.text);
        // A refused calculation ends the registration and empties the page. Another failure, such
        // as no answer, leaves the entries so that HITUNG IURAN can be pressed again.
        if (calc.step.kind == labour::StepResult::Kind::Refused)
            resetRegistration();
        return;
    }
    // The inputs are noted beside the result, to be compared by registrationInputChanged() and
    // btnDaftarClick(). The cells are made before calc is moved into the state; after the move its
    // amounts must not be read.
    m_reg.calcInputs = inputsOf(*m_regPanel);
    m_reg.cells = labour::amountCells(calc.amounts, labour::CellForm::Registration);
    m_reg.calc = std::move(calc);
    refresh();
}

void Tf_BPJSKetenagakerjaan::chkJhtClick()
{
    if (m_reg.panel == Panel::C)
        btnHitungIuranClick();
}

void Tf_BPJSKetenagakerjaan::dxButton2Click()
{
    if (m_reg.panel != Panel::C)
        return;
    // The income, the job type and an accepted calculation are checked in this order, and the
    // first one missing is named. The checks stand here because panel D has none of these fields.
    if (m_regPanel->incomeValue() == 0) {
        showInfo("FIELD JUMLAH PENGHASILAN BELUM DIISI");
        return;
    }
    if (txtJenisPekerjaan->text().isEmpty()) {
        showInfo("FIELD JENIS PEKERJAAN BELUM DIISI");
        return;
    }
    // This page's own calculation, not the record another page left.
    if (!m_reg.calc.accepted()) {
        showInfo(NotCalculatedText);
        return;
    }
    {
        // Unselecting the province makes the next choice a change even when it is the same
        // province, so the regencies are asked for again. The blocker keeps this step itself from
        // running the handler.
        const QSignalBlocker quiet(cbxProvinsi);
        cbxProvinsi->setCurrentIndex(-1);
    }
    m_reg.panel = Panel::D;
    refresh();
}

// The chosen item is sent whole with the KTP. Only an accepted answer replaces m_reg.regencies and
// the box's items; the two must change as a pair, because cbxKotaChange() looks the item up by the
// box's index.
void Tf_BPJSKetenagakerjaan::cbxProvinsiChange()
{
    if (cbxProvinsi->currentIndex() < 0)
        return;
    const QByteArray item = cbxProvinsi->currentText().toLatin1();
    LogActivity("Registrasi " + m_reg.identity.ktp + "   Nama : " + named30(latin1(txtNamaLengkap)) +
                Product + labour::RegistrationProduct + "  prov.(" + item + ")");
    const labour::ListResult result =
        m_requests->list(labour::StepRegencies, m_reg.identity.ktp, item);
    if (!result.step.accepted()) {
        showInfo(result.step.text);
        return;
    }
    m_reg.regencies = result.items;
    setItems(cbxKota, m_reg.regencies);
}

void Tf_BPJSKetenagakerjaan::cbxKotaChange()
{
    if (cbxKota->currentIndex() < 0)
        return;
    const QByteArray item = chosen(cbxKota, m_reg.regencies);
    LogActivity("Registrasi " + latin1(txtNoeKTP) + "   Nama : " + named30(latin1(txtNamaLengkap)) +
                Product + labour::RegistrationProduct + "  prov.(" + item + ")");
    const labour::ListResult result =
        m_requests->list(labour::StepOffices, m_reg.identity.ktp, item);
    if (!result.step.accepted()) {
        showInfo(result.step.text);
        return;
    }
    m_reg.offices = result.items;
    setItems(cbxcabang, m_reg.offices);
    // setItems() blocks the office list's signals, so without this the memo would keep the former
    // office's text.
    Memo1->clear();
}

void Tf_BPJSKetenagakerjaan::cbxcabangChange()
{
    const QByteArray item = chosen(cbxcabang, m_reg.offices);
    Memo1->setPlainText(
        QString::fromLatin1(labour::officeMemoText(item)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Checks the texts once more just before payment. E-mail and SMS code are left out, as they are
// not among the registration entries. The && stops at the first failing group, so the address is
// looked at only when the single-line fields pass.
bool Tf_BPJSKetenagakerjaan::typedTextAllowed(bool RegistrationPage)
{
    const TypedTextReport report = infoReport();
    if (!RegistrationPage)
        return checkTypedText({{txtJenisPekerjaanPay, QStringLiteral("Jenis Pekerjaan")}}, report);
    return checkTypedText({{txtNoeKTP, QStringLiteral("No KTP-Elektronik")},
                           {txtNamaLengkap, QStringLiteral("Nama Lengkap")},
                           {txtNoHandphone, QStringLiteral("No Handphone")},
                           {txtDomisili, QStringLiteral("Kota Domisili")},
                           {txtKecamatan, QStringLiteral("Kecamatan")},
                           {txtKelurahan, QStringLiteral("Kelurahan")},
                           {txtKodePos, QStringLiteral("Kode Pos")},
                           {txtJenisPekerjaan, QStringLiteral("Jenis Pekerjaan")}},
                          report) &&
           checkTypedText(txtAlamat, QStringLiteral("Alamat"), report);
}

void Tf_BPJSKetenagakerjaan::btnDaftarClick()
{
    if (m_reg.panel != Panel::D)
        return;
    // The total's cell is one index below its grid row, hence the 1 taken off. value() gives an
    // empty text if the cell is missing.
    if (!ask(confirmation("REGISTRASI DAN PEMBAYARAN", m_reg.identity.ktp,
                          m_reg.cells.value(labour::TotalRow - 1))))
        return;
    const QByteArray office = chosen(cbxcabang, m_reg.offices);
    // An item under six bytes is not taken as an office, and that includes the empty one chosen()
    // gives with nothing selected.
    if (office.size() < 6) {
        showInfo(NotCompleteText);
        return;
    }
    if (!typedTextAllowed(true))
        return;
    // A last comparison, for a change that reached the panel without dropping the calculation.
    // Emptying calc makes it unaccepted, so old amounts do not go out with new inputs.
    if (inputsOf(*m_regPanel) != m_reg.calcInputs)
        m_reg.calc = {};
    labour::RegistrationEntries e;
    // KTP and name come from the identity answer, mobile number and birth date from what was sent
    // for it; the other values are read from the panels now. The birth goes as a date alone,
    // unlike in the identity and calculation requests.
    e.ktp = m_reg.identity.ktp;
    e.name = m_reg.identity.name;
    e.mobile = m_reg.mobile;
    e.birth = m_reg.birth.date();
    e.period = m_regPanel->periodText();
    e.jht = chkJht->isChecked();
    e.jkk = chkJKK->isChecked();
    e.jkm = chkJamKes->isChecked();
    e.officeItem = office;
    e.jobType = latin1(txtJenisPekerjaan);
    e.jobLocationItem = m_regPanel->jobLocationItem();
    e.hoursFrom = m_regPanel->from();
    e.hoursTo = m_regPanel->to();
    e.city = latin1(txtDomisili);
    e.address = addressItem(txtAlamat);
    e.district = latin1(txtKecamatan);
    e.village = latin1(txtKelurahan);
    e.postalCode = latin1(txtKodePos);
    if (m_reg.calc.accepted())
        LogActivity("Registrasi " + e.ktp + "   Nama : " + named30(latin1(txtNama)) + Product +
                    labour::RegistrationProduct + "   4." +
                    QByteArray::number(m_reg.calc.amounts.total));
    // The button is disabled so that it cannot be clicked again while the payment runs. QPointer
    // becomes null if the button is deleted meanwhile, so it is enabled only if it still exists.
    QPointer<QPushButton> button = btnDaftar;
    button->setEnabled(false);
    const labour::PaymentResult result = m_requests->payRegistration(m_reg.calc, e);
    if (button)
        button->setEnabled(true);
    if (result.outcome.accepted())
        paymentDone(result, true);
    else
        paymentNotDone(result, e.ktp, "KTP", NotCalculatedText, true);
}

// --- Payment page -------------------------------------------------------------------------------

void Tf_BPJSKetenagakerjaan::btnCekNikClick()
{
    if (m_pay.panel != Panel::E)
        return;
    const QByteArray nik = latin1(txtNik);
    if (nik.isEmpty()) {
        showInfo(NoNikText);
        return;
    }
    // The number is read first, as the reset rewrites the field. Resetting before the request
    // means that a failed check leaves no status or calculation of the member checked before.
    resetPayment(nik);
    CheckedNik = nik;
    LogActivity("Registrasi " + nik + Product + labour::RegistrationProduct);
    labour::MemberStatus status = m_requests->memberCheck(nik);
    if (!status.step.accepted()) {
        showInfo(status.step.text);
        return;
    }
    m_pay.status = std::move(status);
    m_pay.statusShown = true;
    refresh();
}

void Tf_BPJSKetenagakerjaan::btnCetakUlangClick()
{
    if (m_pay.panel != Panel::E || !m_pay.statusShown)
        return;
    // The first row's code goes to the reprint, the second row's to btnDetailClick(). An empty
    // code stops here and no request is sent.
    const QByteArray codeA = m_pay.status.codeA;
    if (codeA.isEmpty()) {
        showInfo(NoNikText);
        return;
    }
    LogActivity("cetak ulang " + codeA + Product + labour::RegistrationProduct);
    const labour::StepResult result = m_requests->receiptCopy(codeA);
    if (!result.accepted())
        showInfo(result.text);
}

// Chooses how the contribution is paid from the value of codeB. No value at all is refused; zero
// or less opens panel F, where a contribution is calculated; a positive one is asked for as an
// open contribution and shown on panel G. So 0 leads to F and 12345 to an inquiry.
void Tf_BPJSKetenagakerjaan::btnDetailClick()
{
    if (m_pay.panel != Panel::E || !m_pay.statusShown)
        return;
    const QByteArray codeB = m_pay.status.codeB;
    if (codeB.isEmpty()) {
        showInfo(NoNikText);
        return;
    }
    const std::optional<qint64> value = m_pay.status.codeBValue();
    if (!value) {
        showInfo(labour::RefusedEmptyText);
        return;
    }
    if (*value <= 0) {
        // Taken from the check, not from txtNik, which may have been edited since.
        m_pay.nik = CheckedNik;
        m_pay.panel = Panel::F;
        refresh();
        return;
    }
    LogActivity("proses kode iuran " + codeB + Product + labour::MemberProduct);
    labour::OpenContribution open = m_requests->InquireOpenContribution(codeB);
    // The answer's body is kept even when it is a refusal; only a request without an answer
    // empties the variable.
    TmpResponse = open.step.answer.received() ? "XX" + open.step.answer.body() : QByteArray();
    if (open.step.answer.received())
        OpenContributionAmount = open.step.answer.field(4);
    if (!open.step.accepted()) {
        showInfo(open.step.text);
        return;
    }
    if (!open.amount) {
        // An amount no payment can carry: nothing to pay from here.
        showInfo(labour::RefusedEmptyText);
        return;
    }
    m_pay.open = std::move(open);
    m_pay.panel = Panel::G;
    refresh();
}

// Shared by the button and the JHT box; FromJht matters only when no answer comes. The check
// stands before the drop, so a missing entry only shows its message and gets the focus.
void Tf_BPJSKetenagakerjaan::calculatePayment(bool FromJht)
{
    const labour::PanelCheck check = labour::calculationCheck(m_payPanel->inputs(), true);
    if (check.entry != labour::PanelEntry::None) {
        showInfo(check.text);
        m_payPanel->entry(check.entry)->setFocus();
        return;
    }
    dropPaymentCalculation();
    ContributionRecord.clear();
    labour::CalculationEntries entries;
    entries.form = labour::CalculationForm::Member;
    entries.key = m_pay.nik;
    entries.income = m_payPanel->incomeValue();
    entries.jht = chkJhtPay->isChecked();
    entries.jkk = chkJKKPay->isChecked();
    entries.period = m_payPanel->periodText();
    entries.jobLocationItem = m_payPanel->jobLocationItem();
    LogActivity("Hitung Iuran " + m_pay.nik + Product + labour::MemberProduct + "  prov.(" +
                m_payPanel->provinceItem() + ")");
    labour::Calculation calc = m_requests->calculate(entries);
    // Answered and accepted differ: a refusal is an answer too. Its record and month are kept,
    // while the amounts need acceptance.
    const bool answered = calc.step.answer.received();
    if (answered) {
        ContributionRecord = calc.record;
        m_pay.month = labour::billingMonth(calc.record);
    }
    if (!calc.accepted()) {
        refresh();
        if (FromJht && !answered) {
            // No answer at all: the box goes back to where it was before the click.
            JhtRecalcEnabled = false;
            // The click had already changed the box: one that was ticked is now clear, so
            // inverting it ticks it again. A refusal leaves the box as clicked.
            chkJhtPay->setChecked(!chkJhtPay->isChecked());
            JhtRecalcEnabled = true;
        }
        showInfo(calc.step.text);
        return;
    }
    // The drop above made this false; only here does it become true again, together with the
    // inputs the answer belongs to. The cells are made before calc is moved away.
    ContributionCurrent = true;
    m_pay.calcInputs = inputsOf(*m_payPanel);
    m_pay.cells = labour::amountCells(calc.amounts, labour::CellForm::Member);
    m_pay.calc = std::move(calc);
    refresh();
}

void Tf_BPJSKetenagakerjaan::btnHitungIuranPayClick()
{
    if (m_pay.panel == Panel::F)
        calculatePayment(false);
}

void Tf_BPJSKetenagakerjaan::chkJhtPayClick()
{
    if (m_pay.panel == Panel::F)
        calculatePayment(true);
}

void Tf_BPJSKetenagakerjaan::btnBayarClick()
{
    if (m_pay.panel != Panel::F)
        return;
    if (!ask(confirmation("PEMBAYARAN", m_pay.nik, m_pay.cells.value(labour::TotalRow - 1))))
        return;
    // Four things are needed: a job type of at least three characters, an income above 0, a record
    // and a current calculation. With a current calculation, "PN" as job type gives
    // NotCompleteText; without one RecalculateText is shown, even if an entry is short as well.
    if (txtJenisPekerjaanPay->text().size() <= 2 || m_payPanel->incomeValue() <= 0 ||
        ContributionRecord.isEmpty() || !ContributionCurrent) {
        showInfo(ContributionCurrent ? NotCompleteText : RecalculateText);
        return;
    }
    if (!typedTextAllowed(false))
        return;
    if (inputsOf(*m_payPanel) != m_pay.calcInputs)
        m_pay.calc = {};
    labour::ContributionEntries e;
    e.nik = m_pay.nik;
    e.period = m_payPanel->periodText();
    e.jht = chkJhtPay->isChecked();
    e.jkk = chkJKKPay->isChecked();
    e.jkm = chkJkmPay->isChecked();
    e.jobType = latin1(txtJenisPekerjaanPay);
    e.jobLocationItem = m_payPanel->jobLocationItem();
    e.hoursFrom = m_payPanel->from();
    e.hoursTo = m_payPanel->to();
    // The logged amount leaves out the registration fee: a total of 50,000 with a fee of 10,000 is
    // logged as 40,000. The registration page logs the whole total.
    if (m_pay.calc.accepted())
        LogActivity("Registrasi " + m_pay.nik + "   BLTH : " + m_pay.month + Product +
                    labour::MemberProduct + "   4." +
                    QByteArray::number(m_pay.calc.amounts.total -
                                       m_pay.calc.amounts.registrationFee));
    QPointer<QPushButton> button = btnBayar;
    button->setEnabled(false);
    const labour::PaymentResult result = m_requests->payContribution(m_pay.calc, e);
    if (button)
        button->setEnabled(true);
    if (result.outcome.accepted())
        paymentDone(result, false);
    else
        paymentNotDone(result, e.nik, "NIK", RecalculateText, false);
}

// Pays the open contribution as the host quoted it: nothing is calculated, and the amount asked
// about is OpenContributionAmount. A "no" to the question resets the page, whereas btnBayarClick()
// leaves its panel open.
void Tf_BPJSKetenagakerjaan::dxButton5Click()
{
    if (m_pay.panel != Panel::G)
        return;
    if (!ask(confirmation("PEMBAYARAN", CheckedNik, GroupThousands(OpenContributionAmount)))) {
        resetPayment();
        return;
    }
    if (!m_pay.open.paymentTemplate.isEmpty())
        LogActivity("pembayaran langsung " + CheckedNik + "   nominal : " + OpenContributionAmount +
                    Product + labour::MemberProduct + "   4." + OpenContributionAmount);
    const QByteArray nik = CheckedNik;
    QPointer<QPushButton> button = dxButton5;
    button->setEnabled(false);
    const labour::PaymentResult result = m_requests->payOpenContribution(m_pay.open);
    if (button)
        button->setEnabled(true);
    if (result.outcome.accepted()) {
        paymentDone(result, false);
        return;
    }
    // Must come before the restore below: an unknown outcome resets the page here, so the panel is
    // no longer G and no template is put back. After a refusal the panel stays G, and the restore
    // needs TmpResponse to hold more than its two prefix bytes.
    paymentNotDone(result, nik, "NIK", labour::RefusedEmptyText, false);
    // A refused payment may go again: the same template, from the kept answer.
    if (result.outcome.refused() && m_pay.panel == Panel::G && TmpResponse.size() > 2)
        m_pay.open.paymentTemplate.keep(TmpResponse.mid(2));
}

// --- Outcomes -----------------------------------------------------------------------------------

void Tf_BPJSKetenagakerjaan::paymentDone(const labour::PaymentResult &Result,
                                         bool RegistrationPage)
{
    // The receipt is printed first and paymentPrinted() gets the result of that; the closing
    // message follows. The reset then gives the next customer an empty page, and the balance is
    // refreshed last.
    paymentPrinted(Result.outcome, m_requests->printPaymentReceipt(Result.outcome));
    ShowMessageCode(InfoCode, LabourEndNumber, LabourEndText);
    if (RegistrationPage)
        resetRegistration();
    else
        resetPayment();
    core().ports().refreshBalance();
}

// Handles a payment that was not accepted, in two stages. A fault from building the request ends
// with its own text and leaves the page filled for correction; only with BuildFault::None is the
// outcome looked at. The callers supply the label and the not-calculated text, since the pages
// word them differently.
void Tf_BPJSKetenagakerjaan::paymentNotDone(const labour::PaymentResult &Result,
                                            const QByteArray &Id, const QByteArray &Label,
                                            const QByteArray &NotCalculated,
                                            bool RegistrationPage)
{
    switch (Result.fault) {
    case labour::BuildFault::NotCalculated:
        showInfo(NotCalculated);
        return;
    case labour::BuildFault::Separator:
        showInfo(SeparatorText);
        return;
    case labour::BuildFault::TooLong:
        showInfo(TooLongText);
        return;
    case labour::BuildFault::NotPacked:
    case labour::BuildFault::NotANumber:
        showInfo(NotPackedText);
        return;
    case labour::BuildFault::None:
        break;
    }
    if (Result.outcome.unknown()) {
        // It may have gone through: never a text that says to try again, and nothing to press.
        // A payment is checked with the member check's CETAK ULANG; a new member has no NIK
        // to check it with yet.
        showInfo(unknownOutcomeText(Id, Label,
                                    RegistrationPage ? OutcomeCheck::NetworkOnly
                                                     : OutcomeCheck::ReprintButton));
        if (RegistrationPage)
            resetRegistration();
        else
            resetPayment();
        return;
    }
    // Refused, held for the day and not journaled bring their text in Result; without a route
    // NoRouteText is shown, and a kind not named here gets NotPackedText. In these cases the page
    // is not reset.
    if (Result.outcome.refused() || Result.outcome.kind() == PaymentOutcome::Kind::HeldToday ||
        Result.outcome.kind() == PaymentOutcome::Kind::NotJournaled)
        showInfo(Result.text);
    else if (Result.outcome.kind() == PaymentOutcome::Kind::NoRoute)
        showInfo(NoRouteText);
    else
        showInfo(NotPackedText);
}

// Hands over a factory under the menu action's name; the form is built when the factory is called
// and belongs to the parent it is given.
void RegisterLabourForms()
{
    RegisterWorkForm("actBPJSKetenagakerjaan", [](QWidget *parent) -> QWidget * {
        return new Tf_BPJSKetenagakerjaan(parent);
    });
}
