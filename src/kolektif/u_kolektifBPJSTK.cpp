/*
 * Keeps a collector's list of labour insurance members, whose data is too wide for the grid. Each
 * grid row therefore carries the whole stored row in a hidden column, which editing splits again
 * to fill the entry dialog. Adding runs the host's member check first and opens the same dialog
 * only when it is accepted. The dialog does the storing; this form then updates its grid from
 * stored() and storedRow(), or, after an edit, reloads the collectors and clears the grid.
 */
#include "kolektif/u_kolektifBPJSTK.h"

#include "kolektif/localTables.h"
#include "kolektif/u_kolektifBPJSTKInput.h"

#include "products/labourRequests.h"

#include "shell/dmPorts.h"
#include "shell/widgetKit.h"

#include "host/serviceEntries.h"

#include "common/typedText.h"

#include "vkunit/vkRupiahEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QTimeEdit>

using namespace kolektif;
using widgetkit::named;

namespace
{
constexpr int NikLength = 16;
constexpr int CollectorIdLength = 12;
// Counted with the leading column: NIK is 1, the name 2 and the stored row 3. It must move if the
// category's titles change.
constexpr int RowColumn = 3;
const CollectiveCategory Category{
    "Tf_KolektifBPPJSTK",
    " DAFTAR TAGIHAN BPJS-TK ",
    LabourCategory,
    ServiceEntry::LabourInsurance,
    NikLength,
    {QStringLiteral("NIK"), QStringLiteral("NAMA"), QStringLiteral("DATA")},
    "NIK",
    "NIK",
    "NIK",
    "SEBELUM MELAKUKAN PENGHAPUSAM,\r\nPILIH DAHULU PELANGGAN YANG ADA DALAM TABEL"};

// The fields of a hidden row (the 11 of the table, "#" between them).
enum Field { F_COLLECTOR, F_NIK, F_NAME, F_JHT, F_PERIOD, F_INCOME, F_PROVINCE, F_LOCATION,
             F_START, F_END, F_JOB };

// Text that is no valid "HH:mm" time, such as an empty field or "25:00", gives Fallback, so the
// dialog keeps the time it already shows.
QTime timeOf(const QByteArray &Text, const QTime &Fallback)
{
    const QTime time = QTime::fromString(QString::fromLatin1(Text.trimmed()), QStringLiteral("HH:mm"));
    return time.isValid() ? time : Fallback;
}

} // namespace

Tf_KolektifBPPJSTK::Tf_KolektifBPPJSTK(QWidget *parent)
    : TCollectiveListForm(parent, Category),
      m_requests(std::make_unique<labour::LabourRequests>(dmPorts(), labour::dmLabourLink()))
{
    keepDigitsOnly(txtIdpel);
    // Enter adds the member only at the full 16 digits; with fewer it does nothing, while the
    // button shows a message.
    enterRuns(txtIdpel, guarded([this] {
                  if (txtIdpel->text().size() == NikLength)
                      btnTambahAnggotaClick();
              }));
    txtNamaKolektor->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9]*")), txtNamaKolektor));
    btnEdit = named(new QPushButton(QStringLiteral("EDIT PELANGGAN"), this), "btnEdit");
    addBottomButton(btnEdit);
    connect(btnEdit, &QPushButton::clicked, this, guarded([this] { btnEditClick(); }));
    setPrintedList({collectivelist::ListKind::Labour, Category.entry, {}, {}, {}});
    lockedWhilePrinting(btnEdit);
    FormCreate();
    gridPelanggan->setColumnHidden(RowColumn, true);
}

Tf_KolektifBPPJSTK::~Tf_KolektifBPPJSTK() = default;

// Swapping "|" for "#" keeps the field order, so the Field positions serve both for the table line
// here and for the hidden cell in btnEditClick().
QList<QList<QByteArray>> Tf_KolektifBPPJSTK::storedMembers(const QByteArray &CollectorId) const
{
    QList<QList<QByteArray>> rows;
    for (const QByteArray &row : LabourMembersOfCollector(CollectorId)) {
        const QList<QByteArray> f = row.split('|');
        rows.append({f.value(F_NIK), f.value(F_NAME).trimmed(), QByteArray(row).replace('|', '#')});
    }
    return rows;
}

bool Tf_KolektifBPPJSTK::markMemberDeleted(int Row)
{
    return SetLabourMemberStatus(chosenCollectorId(), cell(Row, 1), StatusDeleted);
}

// The hidden cell is read only when a row is selected and has a customer id; otherwise the result
// is empty, which btnEditClick() takes as nothing chosen.
QByteArray Tf_KolektifBPPJSTK::selectedRowText() const
{
    if (selectedRow() < 0 || selectedCustomerId().isEmpty())
        return {};
    return cell(selectedRow(), RowColumn);
}

void Tf_KolektifBPPJSTK::btnTambahAnggotaClick()
{
    const QByteArray nik = txtIdpel->text().toLatin1();
    if (nik.size() != NikLength) {
        txtIdpel->setFocus();
        showInfo("PANJANG NIK HARUS 16 DIGIT");
        return;
    }
    // Without a collector the entry form could store nothing.
    if (chosenCollectorId().trimmed().isEmpty()) {
        showInfo(NoCollectorOrIdText);
        return;
    }
    const labour::MemberStatus member = m_requests->memberCheck(nik);
    if (!member.step.accepted()) {
        // A refusal has dropped the connection already.
        showInfo(member.step.text);
        return;
    }
    Tf_BPJSTKInput entry(this);
    // The collector id is the first 12 characters of the chosen text. The name is passed empty, so
    // a new member is stored without one and the grid row below shows a blank name too.
    entry.setEntry(nik, chosenCollectorText().left(CollectorIdLength), QByteArray());
    entry.exec();
    if (!entry.stored())
        return;
    showInfo(MemberAddedText);
    // Stored over an earlier row of the same NIK: the grid shows the member once too.
    const int listed = listedRow(nik);
    if (listed >= 0)
        takeGridRow(listed);
    // The old row is taken out before the new one is added, which leaves a gap in the numbering
    // that renumber() closes.
    addGridRow({nik, QByteArray(), entry.storedRow()});
    renumber();
    txtIdpel->clear();
}

void Tf_KolektifBPPJSTK::btnEditClick()
{
    const QByteArray row = selectedRowText();
    if (row.isEmpty()) {
        showInfo("SEBELUM MELAKUKAN PEMBAHARUAN,\r\nPILIH DAHULU PELANGGAN YANG ADA DALAM TABEL");
        return;
    }
    const QList<QByteArray> f = row.split('#');
    Tf_BPJSTKInput entry(this);
    // The dialog stores "true" or "false"; upper-casing accepts either spelling. Anything else, an
    // empty field included, leaves the box unticked.
    entry.chkJht->setChecked(f.value(F_JHT).trimmed().toUpper() == "TRUE");
    // Must come before chooseProvince(): choosing a province asks the host for job locations with
    // the NIK set here.
    entry.setEntry(f.value(F_NIK), f.value(F_COLLECTOR), f.value(F_NAME));
    TProductForm::setRupiah(entry.txtJmlPenghasilan, f.value(F_INCOME).trimmed().toLongLong());
    // The table keeps the start in jam_akhir and the end in jam_awal.
    entry.dtpJamAwal->setTime(timeOf(f.value(F_START), entry.dtpJamAwal->time()));
    entry.dtpJamAkhir->setTime(timeOf(f.value(F_END), entry.dtpJamAkhir->time()));
    entry.txtJenisPekerjaan->setText(QString::fromLatin1(f.value(F_JOB)));
    entry.choosePeriod(f.value(F_PERIOD).trimmed().toInt());
    // The province goes first because its choice fills the job location list; without a matching
    // province there is nothing to search for the location.
    if (entry.chooseProvince(f.value(F_PROVINCE).trimmed()))
        entry.chooseJobLocation(f.value(F_LOCATION).trimmed());
    entry.exec();
    // Runs however the dialog was closed. Clearing the grid drops hidden rows that an edit may
    // have made out of date.
    loadCollectorLists();
    clearGrid();
}
