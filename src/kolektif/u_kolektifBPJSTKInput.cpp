/*
 * Takes the contribution data of one collective member, has the host calculate it and stores it as
 * a table row. The caller opens the dialog with setEntry() and may preset the fields, then reads
 * stored() and storedRow() after exec(). Choosing a province fetches its job locations; a
 * calculation that the host accepts shows the amounts and enables saving. Saving checks the text
 * and keys, writes the row and closes the dialog only when the table took it. The host steps share
 * one LabourRequests object and run through guarded(), one handler at a time.
 */
#include "kolektif/u_kolektifBPJSTKInput.h"

#include "kolektif/localTables.h"

#include "products/labourRequests.h"

#include "shell/labourPanels.h"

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
constexpr int ProvinceCodeLength = 2;
constexpr int LocationCodeLength = 10;
// These two separate the fields of a row, "|" in the table and "#" in the list form's hidden cell.
// A job type "A|B" would come back from the split as "A" alone.
constexpr QStringView JobTypeRefused = u"|#";

// The same "HH:mm" form that the list form parses when it opens a member for editing; 7:05 is
// written "07:05".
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

    m_panel = std::make_unique<labour::ContributionPanel>(
        page, grid, 0,
        labour::PanelNames{"chkJht", "chkJKK", "chkJamKes", "cbxPeriodeProgram",
                           "txtJmlPenghasilan", "cbxProvinsiPekerjaan", "cbxLokasiPekerjaan",
                           "txtJenisPekerjaan", "lblContohPekerjaan", "dtpJamAwal",
                           "dtpJamAkhir", "AdvStringGrid1"},
        false, messageBoxReport(MessageCode));
    // The panel creates the widgets; these members are further pointers to them, through which the
    // list form presets values before exec().
    chkJht = m_panel->jht;
    chkJKK = m_panel->jkk;
    chkJamKes = m_panel->jkm;
    cbxPeriodeProgram = m_panel->period;
    txtJmlPenghasilan = m_panel->income;
    txtJmlPenghasilan->setMaxLength(IncomeLength);
    cbxProvinsiPekerjaan = m_panel->province;
    cbxLokasiPekerjaan = m_panel->jobLocation;
    txtJenisPekerjaan = m_panel->jobType;
    dtpJamAwal = m_panel->hoursFrom;
    dtpJamAkhir = m_panel->hoursTo;
    AdvStringGrid1 = m_panel->grid;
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
    // In a dialog, Enter presses an auto-default button. With that off, Enter in a text field
    // neither calculates nor closes the form.
    for (QPushButton *b : {btnHitungIuran, btnSimpan, buClear, BitBtn2})
        b->setAutoDefault(false);

    // Fires for a change made in code as well as one by the user, which chooseProvince() relies
    // on.
    connect(cbxProvinsiPekerjaan, &QComboBox::currentIndexChanged, this,
            [this] { guarded(&Tf_BPJSTKInput::cbxProvinsiPekerjaanChange); });
    connect(btnHitungIuran, &QPushButton::clicked, this,
            [this] { guarded(&Tf_BPJSTKInput::btnHitungIuranClick); });
    connect(btnSimpan, &QPushButton::clicked, this,
            [this] { guarded(&Tf_BPJSTKInput::btnSimpanClick); });
    connect(buClear, &QPushButton::clicked, this, [this] { buClearClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    // Last, because it uses btnSimpan and m_panel, which must exist by then.
    FormCreate();
}

Tf_BPJSTKInput::~Tf_BPJSTKInput() = default;

void Tf_BPJSTKInput::FormCreate()
{
    m_stored = false;
    m_storedRow.clear();
    // Saving stays shut until btnHitungIuranClick() has had a calculation accepted.
    btnSimpan->setEnabled(false);
    m_panel->showCells(labour::zeroCells());
}

// Call before exec() and before a province is chosen: the NIK goes into the job location request,
// the calculation and the stored row, and the collector id into the row's key.
void Tf_BPJSTKInput::setEntry(const QByteArray &Nik, const QByteArray &CollectorId,
                              const QByteArray &Name)
{
    m_nik = Nik;
    m_collectorId = CollectorId;
    m_name = Name;
}

// One flag covers the three handlers passed here. If events are processed while one of them waits,
// a second click or a province change is dropped instead of starting another host step in the
// middle of the first.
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
    return m_panel->periodText();
}

// --- Province and job locations ---------------------------------------------------------------

void Tf_BPJSTKInput::cbxProvinsiPekerjaanChange()
{
    // An index of -1 means no province is chosen, so there is nothing to ask for.
    if (cbxProvinsiPekerjaan->currentIndex() < 0)
        return;
    // Without a result the job location list stays as it was; the step reports its messages
    // through the callback.
    if (const auto items = labour::jobLocationStep(
            *m_requests, m_nik, m_panel->provinceItem(),
            [this](const QByteArray &Text) { showInfo(Text); }))
        m_panel->setJobLocations(*items);
}

// Items end in their two-character code, so "NAME 32" matches "32". The first match wins; with no
// match the selection is left alone and the caller gets false.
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

// Looks only at the locations now in the list, so the province must be chosen first. The last 10
// characters of an item are trimmed before comparing: "    123456" matches "123456". Code must
// therefore come trimmed as well.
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
    // The positions must match the order of the items in the period box: 6 months is index 2, 12
    // months index 4.
    const int months[] = {1, 3, 6, 9, 12};
    // Cleared first, so a period outside the list, such as 0 from an empty field, leaves nothing
    // chosen instead of the former choice.
    cbxPeriodeProgram->setCurrentIndex(-1);
    for (int i = 0; i < 5; ++i) {
        if (months[i] == Months)
            cbxPeriodeProgram->setCurrentIndex(i);
    }
}

// --- The contribution -------------------------------------------------------------------------

void Tf_BPJSTKInput::buClearClick()
{
    m_panel->showCells(labour::zeroCells());
}

void Tf_BPJSTKInput::btnHitungIuranClick()
{
    // Checked before anything is logged or sent; entries that fail the check end here with the
    // panel's own message.
    const labour::PanelCheck check = labour::calculationCheck(m_panel->inputs(), false);
    if (check.entry != labour::PanelEntry::None) {
        showInfo(check.text);
        return;
    }
    labour::CalculationEntries entries;
    entries.form = labour::CalculationForm::Collective;
    entries.key = m_nik;
    entries.income = m_panel->incomeValue();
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
        // A refusal sets the shown amounts back to zero, since they belong to an earlier
        // calculation. After other failures, such as no answer, the cells stay. buClearClick() is
        // called directly; through guarded() it would be dropped, as this handler is still
        // running.
        if (calc.step.kind == labour::StepResult::Kind::Refused)
            buClearClick();
        return;
    }
    m_panel->showCells(labour::amountCells(calc.amounts, labour::CellForm::Member));
    btnSimpan->setEnabled(true);
}

// --- Storing ----------------------------------------------------------------------------------

void Tf_BPJSTKInput::btnSimpanClick()
{
    if (!checkTypedText({{txtJenisPekerjaan, QStringLiteral("Jenis Pekerjaan"), JobTypeRefused}},
                        messageBoxReport(MessageCode)))
        return;
    // The order is the table's and must match the Field positions in the list form, which reads
    // the row back by index: the collector is 0, the income 5, the job type 10. Province and
    // location keep only the code at the end of their item text.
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
    // Both keys must have their full length once normalised. The list form only cuts the collector
    // text to 12 characters, so a shorter id gets as far as this check and is turned away.
    if (NormalizeKey(m_collectorId).size() != 12 || NormalizeKey(m_nik).size() != 16) {
        showInfo(NotStoredKeysText);
        return;
    }
    // Storing can fail in two ways with a message each: a value that the table cannot take throws,
    // a table that could not be written returns false. In both the dialog stays open with the
    // entries intact.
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
    // Fetched by its keys after storing, not joined from the list above, so the caller's grid gets
    // the row in the table's form, with "#" as its hidden cells have.
    m_storedRow = LabourMemberRow(m_collectorId, m_nik).replace('|', '#');
    // Set only on this path. The caller tests stored() once exec() returns, so closing the dialog
    // any other way adds nothing to its grid.
    m_stored = true;
    accept();
}
