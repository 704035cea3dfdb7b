/*
 * Finds the bills one customer paid on one day, lists them and prints them again as copies. A
 * typed id passes its checks in dxProsesClick and goes to LookupPaidBills, which asks the server
 * for the number of payments and then for each record, and appends what it can read to m_rows.
 * Deleting and printing work on m_rows too, and refresh() rebuilds the grid from it, so whatever
 * changes m_rows has to call refresh() afterwards. Messages collected during a lookup wait until
 * the busy window has gone.
 */
#include "shell/u_cekpelunasan.h"

#include "shell/adminStep.h"
#include "shell/dmPorts.h"
#include "shell/widgetKit.h"

#include "common/typedText.h"
#include "common/u_EMessage.h"
#include "common/vkLogging.h"
#include "host/adminCodes.h"
#include "host/u_DM.h"
#include "host/u_ProsesThread.h"
#include "transaction/transactionCore.h"
#include "vkunit/vkUtility.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace paidcheck;
using widgetkit::named;

namespace
{

// The positions follow the titles given to listGrid and the cells of rowCells, so a column added
// in one place must be added in all. Columns 2 to 5 need no name here; DateColumn restarts the
// count at 6, which makes BodyColumn 7, IdsColumn 8 and PeriodColumn 9.
enum Column { NumberColumn, IdColumn, DateColumn = 6, BodyColumn, IdsColumn, PeriodColumn };

void info(const QByteArray &Text)
{
    ShowMessageCode(InfoCode, InfoNumber, Text);
}

} // namespace

TF_cekpelunasan::TF_cekpelunasan(QWidget *parent)
    : TWorkForm(parent, QStringLiteral(" CEK PELUNASAN "))
{
    setObjectName(QStringLiteral("TF_cekpelunasan"));
    cntHeader = headerStrip();
    cntHeader->setObjectName(QStringLiteral("cntHeader"));
    QFont title(QStringLiteral("Tahoma"), 9);
    title.setBold(true);
    cntHeader->setTitleFont(title);

    pgMain = named(new QTabWidget(this), "pgMain");
    auto *page = named(new QWidget, "tsCetakUlang");
    pgMain->addTab(page, QStringLiteral("Cetak Ulang"));

    txtKodePembayaran = named(new QLineEdit(page), "txtKodePembayaran");
    txtKodePembayaran->setMaxLength(IdMaxLength);
    guardTypedText(txtKodePembayaran, QStringLiteral("Customer ID"), messageBoxReport(InfoCode),
                   {.refused = u""});
    // The filter sees a key before the edit does, which lets Enter start the lookup and small
    // letters be replaced before they are inserted.
    txtKodePembayaran->installEventFilter(this);
    dtpTanggalTransaksi = named(new QDateEdit(page), "dtpTanggalTransaksi");
    dtpTanggalTransaksi->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    dtpTanggalTransaksi->setCalendarPopup(true);
    dtpTanggalTransaksi->setDate(clockNow().date());
    dxProses = named(new QPushButton(QStringLiteral("Proses"), page), "dxProses");

    sgMulti = widgetkit::listGrid(page, "sgMulti",
                                  {"NO", "ID.PELANGGAN", "NAMA", "TAGIHAN", "ADMIN BANK",
                                   "TOT.TAG", "TGL LUNAS", "Resp Msg (hidden)", "ids", "BLTH"});
    // These columns are filled like the others but are not for the cashier's eyes.
    for (int column : {BodyColumn, IdsColumn, PeriodColumn})
        sgMulti->setColumnHidden(column, true);

    buHapus = named(new QPushButton(QStringLiteral("&Hapus"), page), "buHapus");
    buClear = named(new QPushButton(QStringLiteral("Hapus &Semua"), page), "buClear");
    dxCetak = named(new QPushButton(QStringLiteral("&Cetak"), page), "dxCetak");
    BitBtn2 = closeButton();
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setText(QStringLiteral("T&UTUP"));

    auto *query = new QHBoxLayout;
    query->addWidget(new QLabel(QStringLiteral("CUSTOMER ID"), page));
    query->addWidget(txtKodePembayaran, 1);
    query->addWidget(new QLabel(QStringLiteral("TANGGAL TRANSAKSI"), page));
    query->addWidget(dtpTanggalTransaksi);
    query->addWidget(dxProses);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(buHapus);
    buttons->addWidget(buClear);
    buttons->addStretch();
    buttons->addWidget(dxCetak);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addLayout(query);
    pageLayout->addWidget(sgMulti, 1);
    pageLayout->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    // The layout spans the whole form, so the margins keep the page clear of the header strip at
    // the top and leave a band at the bottom for the frame's close button, which is in no layout
    // here.
    layout->setContentsMargins(12, TWorkFormHeader::DefaultHeight + 8, 12, 48);
    layout->addWidget(pgMain);

    connect(dxProses, &QPushButton::clicked, this, guarded([this] { dxProsesClick(); }));
    // Both delete buttons share one handler, which tells them apart by the object passed.
    connect(buHapus, &QPushButton::clicked, this, guarded([this] { buHapusClick(buHapus); }));
    connect(buClear, &QPushButton::clicked, this, guarded([this] { buHapusClick(buClear); }));
    connect(dxCetak, &QPushButton::clicked, this, guarded([this] { dxCetakClick(); }));

    setFooterVisible(false);
    resize(1000, 540);
}

// A spontaneous show event comes from the window system, for instance when a minimised window is
// restored; the focus then stays where the cashier left it.
void TF_cekpelunasan::showEvent(QShowEvent *event)
{
    TWorkForm::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

bool TF_cekpelunasan::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtKodePembayaran && event->type() == QEvent::KeyPress &&
        txtKodePembayaranKeyPress(static_cast<QKeyEvent *>(event)))
        return true;
    return TWorkForm::eventFilter(watched, event);
}

// Enter runs the lookup and goes no further. Other keys are left to the edit, except small
// letters, which are sent again as capitals. Pasted text does not come this way.
bool TF_cekpelunasan::txtKodePembayaranKeyPress(QKeyEvent *Key)
{
    if (Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter) {
        guarded([this] { dxProsesClick(); })();
        return true;
    }
    const QString text = Key->text();
    if (text.size() == 1 && text.front() >= u'a' && text.front() <= u'z') {
        QKeyEvent upper(QEvent::KeyPress, Key->key(), Key->modifiers(), text.toUpper(),
                        Key->isAutoRepeat(), ushort(Key->count()));
        // This passes through eventFilter a second time, but "a" now arrives as "A", outside the
        // range tested above, so it reaches the edit and the calls do not go round for ever.
        QApplication::sendEvent(txtKodePembayaran, &upper);
        return true;
    }
    return false;
}

void TF_cekpelunasan::FormShow()
{
    txtKodePembayaran->setFocus();
}

void TF_cekpelunasan::focusId()
{
    txtKodePembayaran->clear();
    txtKodePembayaran->setFocus();
}

void TF_cekpelunasan::refresh()
{
    sgMulti->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        // Numbers count from 1, as DeletePaidBillRow expects them, so the rows left after a
        // deletion are numbered anew.
        widgetkit::setGridRow(sgMulti, r, rowCells(m_rows[r], r + 1), 3, 5);
        sgMulti->item(r, DateColumn)->setTextAlignment(Qt::AlignCenter);
    }
    // The hidden columns are left out: column 7 holds every record's whole answer.
    for (int column = NumberColumn; column < BodyColumn; ++column)
        sgMulti->resizeColumnToContents(column);
}

// A refused id stays in the edit to be corrected. Once the lookup has run, the edit is cleared for
// the next customer whatever the lookup brought.
void TF_cekpelunasan::dxProsesClick()
{
    const CustomerId typed = customerId(widgetkit::latin1(txtKodePembayaran));
    if (typed.check == CustomerId::Check::Empty) {
        info(EmptyIdText);
        return;
    }
    if (typed.check == CustomerId::Check::Incomplete) {
        info(IncompleteIdText);
        return;
    }
    if (!CheckDuplicateCustomer(typed.id))
        return;
    LookupPaidBills(typed.id, dtpTanggalTransaksi->date());
    focusId();
}

// Only the id is compared, not the date: a customer already listed for one day must be removed
// from the list before another day can be looked up.
bool TF_cekpelunasan::CheckDuplicateCustomer(const QByteArray &Id)
{
    if (!listed(m_rows, Id))
        return true;
    info(duplicateText(Id));
    return false;
}

// Sends one request for the count, then one for each record from 1 to n. A refused record is
// skipped and the next one asked for; a record that cannot be read ends the loop, and the rows
// read before it stay listed.
void TF_cekpelunasan::LookupPaidBills(const QByteArray &Id, const QDate &Date)
{
    QByteArrayList failures; // shown once the busy window is down
    {
        const BusyWindowScope busy;
        QByteArray answer;
        const ExchangeFailure failure = dataModule().SendAdminRequest(
            countQuery(Id, Date), AdminCode::PaidBillLookup, false, answer);
        const TStepResult count = adminStep(answer, AdminCode::PaidBillLookup);
        if (count.noAnswer()) {
            // A failed exchange has shown its own box.
            if (!TDM::AdminFailureShown(failure))
                failures << LookupFailedText;
        } else if (count.checkFailed()) {
            failures << CheckFailedText;
        } else if (count.refused()) {
            // In a refusal field 48 carries the text to show; in a good answer the same field
            // holds the count and is handed on to each record query.
            failures << count.answer.field(48);
        } else {
            const QByteArray field48 = count.answer.field(48);
            const int n = paymentCount(field48);
            for (int i = 1; i <= n; ++i) {
                QByteArray record;
                const ExchangeFailure recordFailure = dataModule().SendAdminRequest(
                    recordQuery(i, field48, Id, Date), AdminCode::PaidBillLookup, false, record);
                // Refusals are tested before reading, so a refused record is not taken for an
                // unreadable one. The same text is kept once: three records refused alike give one
                // box.
                if (const QByteArray refused = recordRefusal(record); !refused.isEmpty()) {
                    if (!failures.contains(refused))
                        failures << refused;
                    continue;
                }
                const std::optional<PaidBillRow> row = readRecord(record, Id);
                if (!row) {
                    // The cashier must not take part of the day for all of it.
                    if (!TDM::AdminFailureShown(recordFailure))
                        failures << LookupFailedText;
                    break;
                }
                AddPaidBillRow(*row);
            }
            // Runs after an early end of the loop as well, so the grid shows the rows that did
            // arrive.
            refresh();
        }
    }
    for (const QByteArray &text : failures)
        info(text);
}

// The grid is left alone, so that a lookup of many records redraws it once at its end.
void TF_cekpelunasan::AddPaidBillRow(const PaidBillRow &Row)
{
    m_rows.append(Row);
}

void TF_cekpelunasan::buHapusClick(QObject *Sender)
{
    focusId();
    if (Sender == buClear) {
        m_rows.clear();
        refresh();
        return;
    }
    // A table can keep a current row while nothing is selected, so both are tested before a row is
    // deleted.
    if (!sgMulti->selectionModel()->hasSelection() || sgMulti->currentRow() < 0) {
        info(NoSelectionText);
        return;
    }
    // Grid rows count from 0 and Number from 1: the first row, 0, is deleted as number 1.
    DeletePaidBillRow(sgMulti->currentRow() + 1);
}

void TF_cekpelunasan::DeletePaidBillRow(int Number)
{
    if (!removeRow(m_rows, Number)) {
        info(NothingDeletedText);
        return;
    }
    refresh();
}

void TF_cekpelunasan::dxCetakClick()
{
    if (m_rows.isEmpty()) {
        info(NothingToPrintText);
        return;
    }
    // Logged before the first copy goes out, so the log has the attempt even when printing fails.
    LogActivity(reprintLogLine(m_rows));
    TransactionCore core(dmPorts());
    const ReceiptStyle style{ReceiptForm::WithStub, ReceiptFlagRule::One};
    QList<PaidBillRow> failed;
    for (const PaidBillRow &row : m_rows) {
        // The stored answer is parsed afresh for each copy; one that is not whole is not printed
        // and counts as failed.
        const THostAnswer answer("XX" + row.body);
        if (!answer.whole() || !core.printReceipt(answer, style, CopyName))
            failed << row;
    }
    // Only the failed rows stay, so pressing print again repeats just those. With three rows of
    // which the second fails, the list is left with that one.
    m_rows = failed;
    refresh();
    info(failed.isEmpty() ? DoneText : CopiesFailedText);
}
