#include "kolektif/u_kolektifBPJSTKInput.h"

#include "kolektif/localTables.h"

#include "products/labourRequests.h"

#include "shell/dmPorts.h"
#include "shell/widgetKit.h"

#include "common/typedText.h"
#include "common/uColors.h"
#include "common/uHeaderStrip.h"
#include "common/u_EMessage.h"
#include "common/vkLogging.h"

#include "vkunit/vkRupiahEdit.h"
#include "vkunit/vkStrings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

using widgetkit::named;

namespace
{
constexpr char MessageCode[] = "F21:I-TR";
constexpr quint8 MessageNumber = 100;
constexpr quint32 FormColour = 0xF7DFD6;
// The table keeps 9 digits of the income.
constexpr int IncomeLength = 11; // "999.999.999"
constexpr int JobTypeLength = 30;
constexpr int ProvinceCodeLength = 2;
constexpr int LocationCodeLength = 10;
const char *const PeriodItems[] = {"01 BULAN", "03 BULAN", "06 BULAN", "09 BULAN", "12 BULAN"};
const char *const AmountLabels[] = {"PROGRAM JHT", "PROGRAM JKK", "PROGRAM JKM",
                                    "ADMIN LOKET", "REGISTRASI ", "TOTAL BAYAR"};
constexpr QStringView JobTypeRefused = u"|#";

QByteArray hours(const QTimeEdit *Edit)
{
    return Edit->time().toString(QStringLiteral("HH:mm")).toLatin1();
}

} // namespace

Tf_BPJSTKInput::Tf_BPJSTKInput(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_requests(std::make_unique<labour::LabourRequests>(dmPorts(), labour::dmLabourLink()))
{
    setObjectName(QStringLiteral("f_BPJSTKInput"));
    setWindowTitle(QStringLiteral("BPJS Ketenagakerjaan"));
    setModal(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colorFromTColor(FormColour));
    setPalette(palette);
    setAutoFillBackground(true);
    resize(620, 560);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    cntHeader = named(new THeaderStrip(this, QStringLiteral("BPJS KETENAGAKERJAAN")), "cntHeader");
    cntHeader->setFixedHeight(THeaderStrip::DefaultHeight);
    layout->addWidget(cntHeader);

    auto *pages = named(new QTabWidget(this), "pgBPJSTK");
    auto *page = named(new QWidget, "tsRegistrasi");
    pages->addTab(page, QStringLiteral("REGISTRASI BPJS-TK"));
    layout->addWidget(pages, 1);
    auto *grid = new QGridLayout(page);

    chkJht = named(new QCheckBox(QStringLiteral("JAMINAN HARI TUA [ JHT ]"), page), "chkJht");
    chkJKK = named(new QCheckBox(QStringLiteral("JAMINAN KECELAKAAN KERJA [ JKK ]"), page),
                   "chkJKK");
    chkJamKes = named(new QCheckBox(QStringLiteral("JAMINAN KEMATIAN (JKM)"), page), "chkJamKes");
    chkJKK->setChecked(true);
    chkJKK->setEnabled(false);
    chkJamKes->setChecked(true);
    chkJamKes->setEnabled(false);
    grid->addWidget(chkJht, 0, 0, 1, 2);
    grid->addWidget(chkJKK, 1, 0, 1, 2);
    grid->addWidget(chkJamKes, 2, 0, 1, 2);

    cbxPeriodeProgram = named(new QComboBox(page), "cbxPeriodeProgram");
    for (const char *item : PeriodItems)
        cbxPeriodeProgram->addItem(QString::fromLatin1(item));
    cbxPeriodeProgram->setCurrentIndex(-1);
    txtJmlPenghasilan = widgetkit::rupiahEdit(page, "txtJmlPenghasilan");
    txtJmlPenghasilan->setMaxLength(IncomeLength);
    cbxProvinsiPekerjaan = named(new QComboBox(page), "cbxProvinsiPekerjaan");
    for (const QByteArray &item : labour::provinceList())
        cbxProvinsiPekerjaan->addItem(QString::fromLatin1(item));
    cbxProvinsiPekerjaan->setCurrentIndex(-1);
    cbxLokasiPekerjaan = named(new QComboBox(page), "cbxLokasiPekerjaan");
    txtJenisPekerjaan = named(new QLineEdit(page), "txtJenisPekerjaan");
    txtJenisPekerjaan->setMaxLength(JobTypeLength);
    guardTypedText(txtJenisPekerjaan, QStringLiteral("Jenis Pekerjaan"),
                   messageBoxReport(MessageCode), {.refused = JobTypeRefused});
    dtpJamAwal = named(new QTimeEdit(QTime(8, 0), page), "dtpJamAwal");
    dtpJamAkhir = named(new QTimeEdit(QTime(17, 0), page), "dtpJamAkhir");
    dtpJamAwal->setDisplayFormat(QStringLiteral("HH:mm"));
    dtpJamAkhir->setDisplayFormat(QStringLiteral("HH:mm"));

    int row = 3;
    const auto addRow = [&](const char *label, QWidget *field) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), page), row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    };
    addRow("PERIODE PROGRAM", cbxPeriodeProgram);
    addRow("PENGHASILAN PERBULAN", txtJmlPenghasilan);
    addRow("PROVINSI PEKERJAAN", cbxProvinsiPekerjaan);
    addRow("LOKASI PEKERJAAN", cbxLokasiPekerjaan);
    addRow("JENIS PEKERJAAN", txtJenisPekerjaan);
    grid->addWidget(widgetkit::plainLabel(page, "lblContohPekerjaan",
                                          QStringLiteral("Contoh : Pedagang, Ojek, Supir  Max 3 "
                                                         "Jenis Pekerjaan")),
                    row++, 1);
    auto *hoursRow = new QHBoxLayout;
    hoursRow->addWidget(dtpJamAwal);
    hoursRow->addWidget(new QLabel(QStringLiteral("SAMPAI"), page));
    hoursRow->addWidget(dtpJamAkhir);
    hoursRow->addStretch(1);
    grid->addWidget(new QLabel(QStringLiteral("JAM KERJA"), page), row, 0);
    grid->addLayout(hoursRow, row++, 1);

    AdvStringGrid1 = named(new QTableWidget(7, 2, page), "AdvStringGrid1");
    AdvStringGrid1->horizontalHeader()->hide();
    AdvStringGrid1->verticalHeader()->hide();
    AdvStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvStringGrid1->horizontalHeader()->setStretchLastSection(true);
    grid->addWidget(AdvStringGrid1, row++, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    btnHitungIuran = named(new QPushButton(QStringLiteral("HITUNG IURAN"), this), "btnHitungIuran");
    btnSimpan =
        named(new QPushButton(QStringLiteral("SIMPAN KOLEKTIF BPJS-TK"), this), "btnSimpan");
    buClear = named(new QPushButton(QStringLiteral("&BATAL"), this), "buClear");
    BitBtn2 = named(new QPushButton(QStringLiteral("&TUTUP"), this), "BitBtn2");
    buttons->setContentsMargins(6, 0, 6, 0);
    buttons->addWidget(btnHitungIuran);
    buttons->addWidget(btnSimpan);
    buttons->addStretch(1);
    buttons->addWidget(buClear);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    for (QPushButton *b : {btnHitungIuran, btnSimpan, buClear, BitBtn2})
        b->setAutoDefault(false);

    connect(cbxProvinsiPekerjaan, &QComboBox::currentIndexChanged, this,
            [this] { guarded(&Tf_BPJSTKInput::cbxProvinsiPekerjaanChange); });
    connect(btnHitungIuran, &QPushButton::clicked, this,
            [this] { guarded(&Tf_BPJSTKInput::btnHitungIuranClick); });
    connect(btnSimpan, &QPushButton::clicked, this,
            [this] { guarded(&Tf_BPJSTKInput::btnSimpanClick); });
    connect(buClear, &QPushButton::clicked, this, [this] { buClearClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    FormCreate();
}

Tf_BPJSTKInput::~Tf_BPJSTKInput() = default;

void Tf_BPJSTKInput::FormCreate()
{
    m_stored = false;
    m_storedRow.clear();
    btnSimpan->setEnabled(false);
    for (int r = 1; r <= 6; ++r) {
        AdvStringGrid1->setItem(r, 0, new QTableWidgetItem(QString::fromLatin1(AmountLabels[r - 1])));
        auto *amount = new QTableWidgetItem(QStringLiteral("0"));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        AdvStringGrid1->setItem(r, 1, amount);
    }
}

void Tf_BPJSTKInput::setEntry(const QByteArray &Nik, const QByteArray &CollectorId,
                              const QByteArray &Name)
{
    m_nik = Nik;
    m_collectorId = CollectorId;
    m_name = Name;
}

void Tf_BPJSTKInput::guarded(void (Tf_BPJSTKInput::*Handler)())
{
    if (m_running)
        return;
    m_running = true;
    (this->*Handler)();
    m_running = false;
}

void Tf_BPJSTKInput::showInfo(const QByteArray &Text)
{
    ShowMessageCode(MessageCode, MessageNumber, Text);
}

QByteArray Tf_BPJSTKInput::periodText() const
{
    return labour::periodOf(cbxPeriodeProgram->currentText().toLatin1());
}

// --- Province and job locations ---------------------------------------------------------------

void Tf_BPJSTKInput::cbxProvinsiPekerjaanChange()
{
    if (cbxProvinsiPekerjaan->currentIndex() < 0)
        return;
    LogActivity("Registrasi " + m_nik + "   pc." + labour::RegistrationProduct);
    const labour::ListResult result = m_requests->list(
        labour::StepJobLocations, m_nik, cbxProvinsiPekerjaan->currentText().toLatin1());
    if (!result.step.accepted()) {
        showInfo(result.step.text);
        return;
    }
    cbxLokasiPekerjaan->clear();
    for (const QByteArray &item : result.items)
        cbxLokasiPekerjaan->addItem(QString::fromLatin1(item));
    cbxLokasiPekerjaan->setCurrentIndex(-1);
}

bool Tf_BPJSTKInput::chooseProvince(const QByteArray &Code)
{
    for (int i = 0; i < cbxProvinsiPekerjaan->count(); ++i) {
        if (cbxProvinsiPekerjaan->itemText(i).toLatin1().right(ProvinceCodeLength) == Code) {
            // Choosing the item fetches its job locations, as the cashier's choice would.
            cbxProvinsiPekerjaan->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

bool Tf_BPJSTKInput::chooseJobLocation(const QByteArray &Code)
{
    for (int i = 0; i < cbxLokasiPekerjaan->count(); ++i) {
        if (cbxLokasiPekerjaan->itemText(i).toLatin1().right(LocationCodeLength).trimmed() ==
            Code) {
            cbxLokasiPekerjaan->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

void Tf_BPJSTKInput::choosePeriod(int Months)
{
    const int months[] = {1, 3, 6, 9, 12};
    cbxPeriodeProgram->setCurrentIndex(-1);
    for (int i = 0; i < 5; ++i) {
        if (months[i] == Months)
            cbxPeriodeProgram->setCurrentIndex(i);
    }
}

// --- The contribution -------------------------------------------------------------------------

void Tf_BPJSTKInput::buClearClick()
{
    for (int r = 1; r <= 6; ++r)
        AdvStringGrid1->item(r, 1)->setText(QStringLiteral("0"));
}

void Tf_BPJSTKInput::btnHitungIuranClick()
{
    const qint64 income = rupiahFromCurrency(txtJmlPenghasilan->GetNumerik());
    if (income == 0) {
        showInfo("JUMLAH PENGHASILAN PERBULAN BELUM DIISI.");
        return;
    }
    if (cbxPeriodeProgram->currentIndex() < 0) {
        showInfo("PERIODE PROGRAM BELUM DIPILIH.");
        return;
    }
    if (cbxLokasiPekerjaan->currentIndex() < 0) {
        showInfo("LOKASI PEKERJAAN MASIH KOSONG");
        return;
    }
    labour::CalculationEntries entries;
    entries.form = labour::CalculationForm::Collective;
    entries.key = m_nik;
    entries.income = income;
    entries.jht = chkJht->isChecked();
    entries.jkk = chkJKK->isChecked();
    entries.period = periodText();
    entries.jobLocationItem = cbxLokasiPekerjaan->currentText().toLatin1();
    LogActivity("Hitung Iuran " + m_nik + "   Nama : " + PadRight("kolektif", 30) + "   pc." +
                labour::RegistrationProduct + "  prov.(" +
                cbxProvinsiPekerjaan->currentText().toLatin1() + ")");
    const labour::Calculation calc = m_requests->calculate(entries);
    if (!calc.accepted()) {
        showInfo(calc.step.text);
        if (calc.step.kind == labour::StepResult::Kind::Refused)
            buClearClick();
        return;
    }
    const labour::Amounts &a = calc.amounts;
    const qint64 shown[] = {a.jht, a.jkk, a.jkm, a.adminFee};
    for (int r = 1; r <= 4; ++r)
        AdvStringGrid1->item(r, 1)->setText(
            QString::fromLatin1(GroupThousands(QByteArray::number(shown[r - 1]))));
    AdvStringGrid1->item(5, 1)->setText(QStringLiteral("0"));
    AdvStringGrid1->item(6, 1)->setText(QString::fromLatin1(
        GroupThousandsCurr(currencyFromRupiah(a.total - a.registrationFee))));
    btnSimpan->setEnabled(true);
}

// --- Storing ----------------------------------------------------------------------------------

void Tf_BPJSTKInput::btnSimpanClick()
{
    if (!checkTypedText({{txtJenisPekerjaan, QStringLiteral("Jenis Pekerjaan"), JobTypeRefused}},
                        messageBoxReport(MessageCode)))
        return;
    const QList<QByteArray> row{
        m_collectorId,
        m_nik,
        m_name,
        chkJht->isChecked() ? "true" : "false",
        periodText(),
        QByteArray::number(rupiahFromCurrency(txtJmlPenghasilan->GetNumerik())),
        cbxProvinsiPekerjaan->currentText().toLatin1().trimmed().right(ProvinceCodeLength),
        cbxLokasiPekerjaan->currentText().toLatin1().trimmed().right(LocationCodeLength),
        // The start of the working hours goes to jam_akhir, the end to jam_awal.
        hours(dtpJamAwal),
        hours(dtpJamAkhir),
        txtJenisPekerjaan->text().toLatin1().trimmed(),
    };
    if (NormalizeKey(m_collectorId).size() != 12 || NormalizeKey(m_nik).size() != 16) {
        showInfo(NotStoredKeysText);
        return;
    }
    bool storedNow = false;
    try {
        // Checked before anything changes: a refused row leaves the member's old one.
        storedNow = StoreLabourMember(row, StatusAdded);
    } catch (const TableConversionError &) {
        showInfo(NotStoredDataText);
        return;
    }
    if (!storedNow) {
        showInfo(NotStoredTableText);
        return;
    }
    m_storedRow = LabourMemberRow(m_collectorId, m_nik).replace('|', '#');
    m_stored = true;
    accept();
}
