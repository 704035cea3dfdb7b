/*
 * Asks the host for the bill of each member of a chosen collector, lists the payable ones in a
 * grid and pays them in one run. Choosing a collector leads through loadCollector and load to
 * addGridRow; the pay button hands m_list to the run screen, which calls back into Payer, and
 * Payer into payRow and completeRow. m_rows, m_resultShown and m_list run in parallel: index i in
 * them is grid row i + 1, so an insertion or removal must touch all three and the grid. A bill is
 * asked twice, when listed and again just before payment, and is paid only if both amounts agree.
 */
#include "kolektif/payAllForm.h"

#include "kolektif/collectiveSync.h"
#include "kolektif/localTables.h"

#include "host/u_ProsesThread.h"

#include "shell/paymentRunScreen.h"
#include "shell/runLock.h"
#include "shell/widgetKit.h"

#include "transaction/paymentRunPayer.h"

#include "common/collectiveWork.h"
#include "common/uSettingsState.h"
#include "platform/uProgramClock.h"
#include "platform/uSystem.h"

#include "vkunit/vkStrings.h"
#include "vkunit/vkUtility.h"

#include <QComboBox>
#include <QFile>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

using widgetkit::named;

namespace
{

// load and payRow both pad the customer id to this width, so the two-character tail that follows
// starts at offset 20 for ids up to that length.
constexpr int IdWidth = 20;

QByteArray grouped(qint64 Rupiah)
{
    return GroupThousandsCurr(currencyFromRupiah(Rupiah));
}

// Count and amount are padded to at least 6 and 13 characters so that the summary lines align in
// its fixed-pitch font. rightJustified does not cut here: a longer number pushes the rest of its
// line to the right and keeps its digits.
QByteArray countLine(const char *Label, int Count, qint64 Amount)
{
    return QByteArray(Label) + grouped(Count).rightJustified(6, ' ') + " Lbr      Rp." +
           grouped(Amount).rightJustified(13, ' ') + ",-";
}

// Fit: widen the column to the text when it is wider.
void setCell(QTableWidget *Grid, int Row, int Column, const QByteArray &Text, bool Right = false,
             bool Fit = true)
{
    auto *item = new QTableWidgetItem(QString::fromLatin1(Text));
    if (Fit)
        widgetkit::fitColumn(Grid, Column, item->text());
    // Without Qt::ItemIsEditable the cell can be selected but not typed into.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (Right)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The grid takes ownership of the item and deletes the one that was in the cell, so rewriting
    // a cell needs no cleanup.
    Grid->setItem(Row, Column, item);
}

// Also serves as the change test in showResult, which compares these texts. The missing-receipt
// note must stay at the end of the paid text: showResult relies on the shorter text being the
// start of the longer one.
QByteArray resultText(const UnitResult &Result)
{
    switch (Result.state) {
    case UnitState::NotSent: return Result.text;
    case UnitState::Sent: return "DIKIRIM";
    case UnitState::Paid:
        return "LUNAS, REF " + Result.reference +
               (Result.receiptPrinted ? QByteArray() : QByteArray(", STRUK BELUM TERCETAK"));
    case UnitState::Refused: return "GAGAL (" + Result.code + ")";
    case UnitState::Unknown: return "BELUM DIKETAHUI (" + Result.text + ")";
    }
    return {};
}

} // namespace

// The total adds printed and failed only; payments of unknown outcome stand below it. With 3
// printed, 1 failed and 2 unknown, the total line counts 4.
QByteArrayList payAllSummaryLines(const PayAllCounts &C)
{
    return {"===========================",
            "** STATUS CETAK KOLEKTIF **",
            "===========================",
            "",
            countLine("CETAK SUKSES : ", C.printed, C.printedAmount),
            countLine("CETAK GAGAL  : ", C.failed, C.failedAmount),
            "              ------------------------------------ +",
            countLine("TOTAL        : ", C.printed + C.failed, C.printedAmount + C.failedAmount),
            countLine("BLM DIKETAHUI: ", C.unknown, C.unknownAmount)};
}

// --- The payer: one grid row per unit --------------------------------------------------------

class TPayAllForm::Payer : public UnitPayer
{
public:
    explicit Payer(TPayAllForm &Form) : m_form(Form) {}

    // The unit's first row is its index in m_rows; a unit without rows gives -1 and, like an index
    // out of range, keeps the default result and sends nothing.
    UnitResult pay(const PaymentUnit &Unit) override
    {
        const int index = Unit.rows.value(0, -1);
        UnitResult result;
        PaymentOutcome outcome;
        // Set only around payRow, because TPayAllForm::send goes through this pointer to reach the
        // payer's own send. Once it is null again, a send is answered as not journaled.
        m_form.m_paying = this;
        if (index >= 0 && index < m_form.m_rows.size())
            result = m_form.payRow(m_form.m_rows[index], outcome);
        m_form.m_paying = nullptr;
        // Kept by unit number until complete prints from it or notPaid drops it.
        m_outcomes.insert(Unit.number, outcome);
        m_touched.insert(Unit.number);
        m_last = result;
        m_form.showResult(index, result);
        return result;
    }

    // Second half of a paid unit: prints from the outcome that pay stored and updates Result in
    // place, so the caller sees the receipt flags. Ends with the after-payment step, which
    // therefore comes after the receipts.
    void complete(const PaymentUnit &Unit, UnitResult &Result,
                  const std::function<void(const UnitResult &)> &Progress) override
    {
        const int index = Unit.rows.value(0, -1);
        if (index < 0 || index >= m_form.m_rows.size())
            return;
        // Taken, not kept: a run of hundreds of members would hold every parsed answer.
        m_form.completeRow(m_form.m_rows[index], m_outcomes.take(Unit.number), Result,
                           [&](const UnitResult &Now) {
                               // Each printing step goes to the grid first and then to the
                               // caller's own progress function, which may be empty.
                               m_form.showResult(index, Now);
                               if (Progress)
                                   Progress(Now);
                           });
        m_form.showResult(index, Result);
        m_form.afterMember(UnitState::Paid);
    }

    // A row is asked again before it is paid: its "sent" line waits for the payment itself.
    bool asksBeforePaying() const override { return true; }
    // The same rule that loadCollector uses to leave out members already held today, so the list
    // and the run judge a repeated payment alike.
    SameDayRule sameDay() const override { return m_form.billPaymentRules().sameDay; }

    // There is nothing to print for such a unit, so its stored outcome is dropped; the
    // after-payment step still runs, with the state the unit ended in.
    void notPaid(const PaymentUnit &Unit, const UnitResult &Result) override
    {
        m_outcomes.remove(Unit.number);
        m_form.afterMember(Result.state);
    }

    // The outcome of the unit paid last.
    const UnitResult &last() const { return m_last; }
    // The units this run tried.
    const QSet<int> &touched() const { return m_touched; }

private:
    // Filters the run's report down to the units passed to pay in this run.
    QSet<int> m_touched;
    TPayAllForm &m_form;
    QHash<int, PaymentOutcome> m_outcomes;
    // Read by the keepGoing function of btnBayarKolektifClick to notice a payment whose outcome is
    // unknown.
    UnitResult m_last;
};

// --- The form ---------------------------------------------------------------------------------

TPayAllForm::TPayAllForm(QWidget *parent, const Family &Family)
    : TProductForm(parent, Family.title), m_family(Family)
{
    setMessageArea("F20");
    headerStrip()->setObjectName(QStringLiteral("cntHeader"));
    BitBtn2 = closeButton();
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setText(QStringLiteral("T&UTUP"));
    resize(760, 560);

    auto *layout = new QVBoxLayout(this);
    // The layout covers the whole form, so its top margin has to clear the header strip.
    layout->setContentsMargins(6, TWorkFormHeader::DefaultHeight + 4, 6, 46);
    auto *group = named(new QGroupBox(QStringLiteral("PILIH ANGGOTA KOLEKTOR"), this), "grpKolektor");
    auto *groupLayout = new QHBoxLayout(group);
    cbxTambahAnggota = named(new QComboBox(group), "cbxTambahAnggota");
    cbxTambahAnggota->setMinimumWidth(360);
    groupLayout->addWidget(cbxTambahAnggota, 1);
    layout->addWidget(group);

    progres1 = named(new QProgressBar(this), "progres1");
    // Qt draws a bar with the range 0 to 0 as busy; the run gives it a countable range.
    progres1->setRange(0, 0);
    progres1->setValue(0);
    layout->addWidget(progres1);

    gridPelanggan = named(new QTableWidget(this), "gridPelanggan");
    gridPelanggan->horizontalHeader()->setVisible(false);
    gridPelanggan->verticalHeader()->setVisible(false);
    gridPelanggan->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridPelanggan->setSelectionMode(QAbstractItemView::SingleSelection);
    gridPelanggan->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The last column shows each row's outcome during and after a run.
    gridPelanggan->setColumnCount(int(m_family.columns.size()) + 1);
    layout->addWidget(gridPelanggan, 3);

    txtSummary = named(new QPlainTextEdit(this), "txtSummary");
    txtSummary->setReadOnly(true);
    txtSummary->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont courier(QStringLiteral("Courier New"), 9);
    courier.setStyleHint(QFont::TypeWriter);
    txtSummary->setFont(courier);
    layout->addWidget(txtSummary, 2);

    auto *buttons = new QHBoxLayout;
    btnHapusAnggota =
        named(new QPushButton(QStringLiteral("HA&PUS SEMENTARA ANGGOTA"), this), "btnHapusAnggota");
    btnBayarKolektif = named(new QPushButton(QStringLiteral("&BAYAR SEMUA"), this), "btnBayarKolektif");
    buttons->addWidget(btnHapusAnggota);
    buttons->addStretch();
    buttons->addWidget(btnBayarKolektif);
    layout->addLayout(buttons);

    m_runs = new TPaymentRunScreen(this);
    m_runs->lockDuring({cbxTambahAnggota, btnHapusAnggota, btnBayarKolektif, gridPelanggan});

    connect(cbxTambahAnggota, &QComboBox::currentIndexChanged, this,
            guarded([this] { cbxTambahAnggotaChange(); }));
    connect(gridPelanggan, &QTableWidget::currentCellChanged, this,
            [this](int Row, int Column) { gridPelangganSelectCell(Row, Column); });
    connect(btnHapusAnggota, &QPushButton::clicked, this, guarded([this] { btnHapusAnggotaClick(); }));
    connect(btnBayarKolektif, &QPushButton::clicked, this,
            guarded([this] { btnBayarKolektifClick(); }));

    // FormCreate: the footer hidden, the collectors listed, none chosen.
    setFooterVisible(false);
    // Both Qt headers are hidden, so row 0 holds the column titles. Members follow from row 1 and
    // the last row holds the sum; an empty list therefore has 2 rows.
    gridPelanggan->setRowCount(2);
    for (int c = 0; c < m_family.columns.size(); ++c)
        setCell(gridPelanggan, 0, c, m_family.columns[c].toLatin1());
    setCell(gridPelanggan, 0, int(m_family.columns.size()), "STATUS");
    showSum();
    // A new point's first collective screen fills its tables, whichever it is.
    SynchroniseUnfilledTables(true);
    if (QFile::exists(ExeFolder() + QLatin1String(CollectorTableName))) {
        // The first item added to an empty combo box becomes current and would signal a change,
        // starting the inquiries for that collector. The block also covers the reset to no
        // selection.
        const QSignalBlocker block(cbxTambahAnggota);
        for (const QByteArray &item : CollectorsOfProduct(m_family.category))
            cbxTambahAnggota->addItem(QString::fromLatin1(item));
        cbxTambahAnggota->setCurrentIndex(-1);
    }
}

TPayAllForm::~TPayAllForm() = default;

// Cuts the "|" lines of MembersOfCollector: field 1 is the customer id, 2 the name, 3 the stored
// product code and 6 the reserved text, used here as the phone number. Lines with fewer than 7
// fields are skipped. The amount is not stored; load gets it from the host.
QList<PayAllRow> storedMembers(const QByteArray &CollectorId, const QByteArray &Product,
                               const QByteArray &Category)
{
    QList<PayAllRow> rows;
    for (const QByteArray &line : MembersOfCollector(CollectorId)) {
        const QList<QByteArray> f = line.split('|');
        if (f.size() < 7)
            continue;
        PayAllRow row;
        row.customerId = f[1].trimmed();
        row.name = f[2].trimmed();
        // A fixed product wins over whatever the table holds. Without one the result can be empty,
        // when a member is stored under the category code and no checked product was kept;
        // notAsked then stops it.
        row.product = Product.isEmpty()
                          ? MemberBillProduct(CollectorId, row.customerId, f[3], Category)
                          : Product;
        row.phone = f[6].trimmed();
        rows.append(row);
    }
    return rows;
}

// Builds the texts after the number column by matching the titles, so a family can order its
// columns freely. An unrecognised title still yields an empty text, which keeps the later columns
// in place.
QByteArrayList TPayAllForm::cells(const PayAllRow &Row) const
{
    QByteArrayList texts;
    for (const QString &header : m_family.columns.mid(1)) {
        if (header == QLatin1String("ID PELANGGAN"))
            texts << Row.customerId;
        else if (header == QLatin1String("NAMA"))
            texts << Row.name;
        else if (header == QLatin1String("TAGIHAN"))
            texts << grouped(Row.amount);
        else if (header == QLatin1String("KODE PRODUK"))
            texts << Row.product;
        else if (header == QLatin1String("NO HP"))
            texts << Row.phone;
        else
            texts << QByteArray();
    }
    return texts;
}

// Counts from the number column, so it is a grid column as it stands; addGridRow compares it with
// c + 1 because cells leaves that first column out.
int TPayAllForm::billColumn() const
{
    return int(m_family.columns.indexOf(QStringLiteral("TAGIHAN")));
}

QList<PayAllRow> TPayAllForm::members(const QByteArray &CollectorId)
{
    return storedMembers(CollectorId, m_family.bill.product, m_family.category);
}

// The reason a member must not be sent to the host, or empty when it may be. Families with a fixed
// product pass both tests; the others need a product of the member's own, different from the
// category code and with a route.
QByteArray TPayAllForm::notAsked(const PayAllRow &Member)
{
    // Sent to whatever host was selected last, the category code would reach the wrong biller.
    if (m_family.bill.product.isEmpty() && Member.product.isEmpty())
        return UncheckedMemberText;
    if (m_family.bill.product.isEmpty() &&
        (Member.product == m_family.category || Route::forProduct(Member.product).unroutable))
        return "KODE PRODUK " + Member.product + " TIDAK DAPAT DIBAYAR DI SINI";
    return {};
}

// Used by load, payRow and completeRow, so that inquiry, payment and receipt of a row agree on
// product and route. A fixed product goes over the open connection, otherwise each row's product
// chooses its own route.
TPayAllForm::RowBill TPayAllForm::rowBill(const PayAllRow &Row) const
{
    const BillRules &rules = m_family.bill;
    RowBill bill;
    bill.product = rules.product.isEmpty() ? Row.product : rules.product;
    bill.route = rules.product.isEmpty() ? Route::forProduct(Row.product) : Route::openConnection();
    // Always two characters: a grouping that starts with 2 gives "20", and an empty one is filled
    // up to "00".
    bill.payTail = rules.groupingTail ? ReceiptGrouping.left(1).leftJustified(1, '0') + "0"
                                      : rules.payTail;
    return bill;
}

void TPayAllForm::log(const QByteArray &Line)
{
    if (!Line.isEmpty())
        core().ports().logLine(Line);
}

void TPayAllForm::selectEntry()
{
    if (m_family.entry != 0)
        core().ports().selectEntry(m_family.entry);
}

// A family with entry 0 selects nothing here and sends no echo either.
void TPayAllForm::selectAndEcho()
{
    if (m_family.entry == 0)
        return;
    selectEntry();
    sendOpeningEcho();
}

// --- Loading ----------------------------------------------------------------------------------

void TPayAllForm::cbxTambahAnggotaChange()
{
    selectEntry();
    const QByteArray text = cbxTambahAnggota->currentText().toLatin1();
    // Choosing the same collector again stops here, as loading would ask the host for every member
    // once more.
    if (text == m_lastCollector)
        return;
    m_lastCollector = text;
    // Only families without an entry show the message. The others go on with an empty id, which
    // makes loadCollector clear the grid and show a zero sum.
    if (m_family.entry == 0 && text.trimmed().isEmpty()) {
        showInfo(ChooseCollectorText);
        return;
    }
    // The items read id, "-", name, so the part before the first hyphen is the id:
    // "000000000012-NAMA" gives "000000000012", even if the name has hyphens too.
    loadCollector(text.split('-').first().trimmed());
}

// Empties the grid and its parallel lists, then sorts the members: paid today goes to a note
// without an inquiry, unknown today is asked but only noted, and the rest become rows when load
// returns a bill.
void TPayAllForm::loadCollector(const QByteArray &CollectorId)
{
    m_rows.clear();
    m_resultShown.clear();
    m_list.clear();
    m_selectedRow = -1;
    m_loadNotes.clear();
    gridPelanggan->setRowCount(2);
    gridPelanggan->clearSelection();
    // takeItem hands the item to the caller, so it must be deleted here; deleting the null of an
    // empty cell does nothing.
    for (int c = 0; c < gridPelanggan->columnCount(); ++c)
        delete gridPelanggan->takeItem(1, c);
    txtSummary->clear();
    progres1->setRange(0, 0);
    progres1->setValue(0);
    if (CollectorId.isEmpty()) {
        showSum();
        return;
    }

    // What the day's payments hold, as the bills' same-day rule reads them: those members are
    // not offered again.
    const QString root = paymentJournalRoot();
    const QDate day = ProgramNow().date();
    const SameDayRule sameDay = billPaymentRules().sameDay;

    QByteArrayList paidNotes, unknownNotes, otherNotes;
    const TRunLock lock({cbxTambahAnggota, btnHapusAnggota, btnBayarKolektif});
    // One busy window for the whole loading: one per inquiry costs a show and an animation
    // each.
    const BusyWindowScope busy;
    for (const PayAllRow &member : members(CollectorId)) {
        const std::optional<JournalUnit> found =
            PaymentJournal::heldToday(root, day, {member.product, member.customerId}, sameDay);
        const QByteArray who = member.customerId + ' ' + member.name;
        if (found && found->result.state == UnitState::Paid) {
            paidNotes << "  " + who + " Rp." + grouped(found->amount) + " REF " +
                             found->result.reference +
                             (found->result.receiptPrinted
                                  ? QByteArray()
                                  : QByteArray(" (STRUK BELUM TERCETAK: CETAK ULANG LEWAT CEK "
                                               "PELUNASAN)"));
            continue;
        }
        // Tested after the journal, so a member already paid today is listed as paid even when it
        // could not be asked now.
        const QByteArray reason = notAsked(member);
        if (!reason.isEmpty()) {
            otherNotes << "  " + who + ": " + reason;
            continue;
        }
        const PayAllLoad loaded = load(member);
        if (found) {
            // Unknown outcome today: what the host says now, never a row to pay.
            unknownNotes << "  " + who + " Rp." + grouped(found->amount) + ": HOST " +
                                (loaded.code.isEmpty() ? QByteArray("TIDAK MENJAWAB")
                                                       : loaded.code + ' ' + loaded.text);
            continue;
        }
        if (loaded.row)
            addGridRow(*loaded.row);
        else if (!loaded.code.isEmpty() && loaded.code != "00" && loaded.text.isEmpty())
            otherNotes << "  " + who + ": DITOLAK (" + loaded.code + ")";
        else if (loaded.code == "00" && !loaded.text.isEmpty())
            otherNotes << "  " + who + ": " + loaded.text;
    }
    showSum();
    QByteArrayList notes;
    if (!paidNotes.isEmpty())
        notes << "SUDAH DIBAYAR HARI INI:" << paidNotes << "";
    if (!unknownNotes.isEmpty())
        notes << "STATUS BELUM DIKETAHUI (HARI INI), SELESAIKAN LEWAT CEK PELUNASAN"
              << "ATAU BAYAR DI LAYAR PRODUKNYA:" << unknownNotes << "";
    if (!otherNotes.isEmpty())
        notes << "TIDAK DAPAT DIBAYAR:" << otherNotes << "";
    m_loadNotes = notes;
    widgetkit::setMemoLines(txtSummary, notes);
}

// Turns the old last row into the member's row and adds a new last row for the sum. For the first
// member gridRow is 1 and the grid gets 3 rows: titles, member, sum. The caller must run showSum
// afterwards, since the new last row is left empty.
void TPayAllForm::addGridRow(const PayAllRow &Row)
{
    PaymentRow payment;
    payment.product = Row.product;
    payment.customerId = Row.customerId;
    payment.customerName = Row.name;
    payment.amount = Row.amount;
    m_list.addRow(payment);
    m_rows.append(Row);
    // Empty means no outcome shown yet, so the first result of the row is always measured for the
    // column width.
    m_resultShown.append(QByteArray());
    const int gridRow = int(m_rows.size());
    gridPelanggan->setRowCount(gridRow + 2);
    setCell(gridPelanggan, gridRow, 0, QByteArray::number(gridRow));
    const QByteArrayList texts = cells(Row);
    for (int c = 0; c < texts.size(); ++c)
        setCell(gridPelanggan, gridRow, c + 1, texts[c], c + 1 == billColumn());
    for (int c = 0; c < gridPelanggan->columnCount(); ++c)
        delete gridPelanggan->takeItem(gridRow + 1, c);
}

// Rewrites only the number column; the other cells moved up with their rows.
void TPayAllForm::renumber()
{
    for (int r = 1; r <= m_rows.size(); ++r)
        setCell(gridPelanggan, r, 0, QByteArray::number(r));
}

// Relies on the sum row being the last one. It is cleared first, then only the bill column is
// filled.
void TPayAllForm::showSum()
{
    const int sumRow = gridPelanggan->rowCount() - 1;
    qint64 sum = 0;
    for (const PayAllRow &row : std::as_const(m_rows))
        sum += row.amount;
    for (int c = 0; c < gridPelanggan->columnCount(); ++c)
        delete gridPelanggan->takeItem(sumRow, c);
    setCell(gridPelanggan, sumRow, billColumn(), grouped(sum), true);
}

// Holds a grid row, which may be the title or sum row; btnHapusAnggotaClick checks the range.
void TPayAllForm::gridPelangganSelectCell(int Row, int)
{
    m_selectedRow = Row;
}

// Removes the member from the grid and the lists only; the stored member table is not changed, so
// loading the collector again can bring it back. Grid row 3 is index 2 in the lists.
void TPayAllForm::btnHapusAnggotaClick()
{
    const int row = m_selectedRow;
    if (row < 1 || row > m_rows.size())
        return;
    m_rows.removeAt(row - 1);
    m_resultShown.removeAt(row - 1);
    m_list.removeRow(row - 1);
    gridPelanggan->removeRow(row);
    // Must follow removeRow, which can move the current cell and so set m_selectedRow through the
    // signal. Without this reset a second click could remove the neighbouring row.
    m_selectedRow = -1;
    renumber();
    showSum();
}

void TPayAllForm::showResult(int Index, const UnitResult &Result)
{
    if (Index < 0 || Index >= m_rows.size())
        return;
    // A row's outcome is shown after each step of it, mostly unchanged; measuring and replacing
    // the cell each time is most of a row's grid work.
    const QByteArray text = resultText(Result);
    if (m_resultShown[Index] == text)
        return;
    // A paid row loses its "receipt not printed" tail once the receipt is out: the start of a
    // text the column was already fitted to is no wider (the grid's columns only widen).
    const bool fitted = m_resultShown[Index].startsWith(text);
    m_resultShown[Index] = text;
    setCell(gridPelanggan, Index + 1, int(m_family.columns.size()), text, false, !fitted);
}

// --- Paying all -------------------------------------------------------------------------------

void TPayAllForm::btnBayarKolektifClick()
{
    if (m_runs->running())
        return;
    const CollectiveWorkScope work;
    if (!work.held())
        return;
    if (!ask(PayAllQuestion))
        return;
    txtSummary->clear();
    selectAndEcho();
    // Two rows of the grid are titles and sum: 7 grid rows give a maximum of 5 members.
    progres1->setRange(0, std::max(0, gridPelanggan->rowCount() - 2));
    progres1->setValue(0);

    Payer payer(*this);
    int position = 0;
    PaymentRunOptions options;
    // The outcome goes to txtSummary through summarise instead of a window.
    options.summaryWindow = false;
    // Captures payer and position by reference, so both must outlive the run. The bar is set
    // before the count rises and thus shows the calls made earlier.
    options.keepGoing = [&] {
        progres1->setValue(position);
        ++position;
        // A row of unknown outcome: a host that stopped answering costs a timeout per row.
        const bool lastUnknown = position > 1 && (payer.last().state == UnitState::Unknown ||
                                                  payer.last().state == UnitState::Sent);
        // The question comes back at calls 5, 10, 15 and so on, and whenever the last payment
        // ended unknown or merely sent. A yes selects the entry and sends the echo again before
        // going on.
        if (lastUnknown || position % 5 == 0) {
            if (!ask(PayAllQuestion))
                return false;
            selectAndEcho();
        }
        return true;
    };
    m_lastRun = m_runs->pay(m_list, payer, 0, options);
    if (m_lastRun) {
        // The summary is this run's: rows an earlier run on this grid paid are not counted again.
        m_lastRun->units.removeIf(
            [&](const UnitOutcome &U) { return !payer.touched().contains(U.unit.number); });
        summarise(*m_lastRun);
    }
}

void TPayAllForm::afterMember(UnitState State)
{
    PaymentByRules(core(), billPaymentRules()).afterUnit(State);
}

// Sorts the units into counts and lists. Unknown outcomes are listed one by one, apart from the
// failures, because paying them again could charge a customer twice.
void TPayAllForm::summarise(const PaymentRunReport &Report)
{
    PayAllCounts counts;
    QByteArrayList unknown, notPaid;
    int done = 0;
    for (const UnitOutcome &u : Report.units) {
        const QByteArray who = "  " + u.unit.key.customerId + ' ' + u.unit.customerName + " Rp." +
                               grouped(u.unit.amount);
        switch (u.result.state) {
        case UnitState::Paid:
            ++counts.printed;
            counts.printedAmount += u.unit.amount;
            ++done;
            break;
        case UnitState::Refused:
            ++counts.failed;
            counts.failedAmount += u.unit.amount;
            ++done;
            break;
        case UnitState::Sent:
        case UnitState::Unknown:
            ++counts.unknown;
            counts.unknownAmount += u.unit.amount;
            unknown << who + ": " + resultText(u.result);
            ++done;
            break;
        case UnitState::NotSent:
            // A unit not sent for a stated reason is listed and moves the bar; one without a text
            // is left out of both.
            if (!u.result.text.isEmpty()) {
                notPaid << who + ": " + u.result.text;
                ++done;
            }
            break;
        }
    }
    m_counts = counts;
    // The maximum comes from the grid rows, so the count is held to it.
    progres1->setValue(std::min(progres1->maximum(), done));
    QByteArrayList lines = payAllSummaryLines(counts);
    if (Report.journalFailed)
        lines.prepend("JURNAL PEMBAYARAN TIDAK DAPAT DITULIS, PEMBAYARAN DIHENTIKAN.");
    if (!unknown.isEmpty())
        lines << "" << "STATUS BELUM DIKETAHUI (JANGAN DIBAYAR LAGI, CEK PELUNASAN):" << unknown;
    if (!notPaid.isEmpty())
        lines << "" << "TIDAK DIBAYAR:" << notPaid;
    widgetkit::setMemoLines(txtSummary, lines);
}

// --- The bill families ------------------------------------------------------------------------

QByteArray TPayAllForm::changedAmountText(qint64 Shown, const QByteArray &Asked)
{
    // Only a non-empty field of digits is shown as an amount; anything else is quoted as it came,
    // so "12A" appears as '12A' and an empty field as ''.
    return "TAGIHAN BERUBAH DARI Rp." + grouped(Shown) + " MENJADI " +
           (IsAllDigits(Asked) && !Asked.isEmpty()
                ? "Rp." + grouped(TProductForm::answerAmount(Asked))
                : "'" + Asked + "'") +
           ", TIDAK DIBAYAR";
}

// Fills row only for code "00", a whole answer and a positive amount. An empty code means that no
// answer was received or that no route exists; code "00" with a text means a bill that cannot be
// used.
PayAllLoad TPayAllForm::load(const PayAllRow &Member)
{
    const BillRules &Rules = m_family.bill;
    const RowBill bill = rowBill(Member);
    PayAllLoad loaded;
    if (bill.route.unroutable) {
        loaded.text = NoRouteText;
        return loaded;
    }
    TInquiryRequest request;
    request.product = bill.product;
    request.payload = PadRight(Member.customerId, IdWidth) + "00";
    request.route = bill.route;
    if (Rules.echoBefore) {
        if (bill.route.entry != 0)
            core().ports().selectEntry(bill.route.entry);
        sendOpeningEcho();
    }
    // Listing pays nothing; payRow makes its own inquiry and pays with the template from that one.
    PaymentTemplate unused;
    const THostAnswer answer = core().inquire(request, unused);
    if (!answer.received())
        return loaded;
    loaded.code = answer.field(39);
    if (loaded.code != "00" || !answer.whole()) {
        loaded.text = answer.field(62);
        return loaded;
    }
    const QByteArray amount = answer.field(4);
    if (amount.isEmpty() || !IsAllDigits(amount) || answerAmount(amount) <= 0) {
        loaded.text = "TAGIHAN BUKAN ANGKA ('" + amount + "')";
        return loaded;
    }
    PayAllRow row = Member;
    // The host's name replaces the stored one. It is cut from offset 43, up to 30 characters; a
    // shorter field gives what is there, so 60 characters leave 17, and fewer than 44 leave an
    // empty name.
    row.name = answer.field(48).mid(43, 30).trimmed();
    row.amount = answerAmount(amount);
    loaded.row = row;
    return loaded;
}

// Asks the bill anew and pays only when the answer allows it. Each early return comes before send,
// so no payment has left by then and the text says why.
UnitResult TPayAllForm::payRow(const PayAllRow &Row, PaymentOutcome &Outcome)
{
    const BillRules &Rules = m_family.bill;
    const RowBill bill = rowBill(Row);
    UnitResult result;
    if (bill.route.unroutable) {
        result.text = NoRouteText;
        return result;
    }
    if (Rules.echoBefore) {
        if (bill.route.entry != 0)
            core().ports().selectEntry(bill.route.entry);
        sendOpeningEcho();
    }
    const QByteArray id = Row.customerId;
    const QByteArray pc = " pc." + bill.product;
    TInquiryRequest inquiry;
    inquiry.product = bill.product;
    inquiry.payload = PadRight(id, IdWidth) + bill.payTail;
    inquiry.route = bill.route;
    if (Rules.logs) {
        // Captures id and product text by value, so the function does not depend on this call's
        // local variables.
        inquiry.logAfter = [id, pc](const THostAnswer &A) {
            return "Inquiry id." + id + pc + " Resp 0." + A.mti() + " 3." + A.field(3) + " 39." +
                   A.field(39);
        };
    }
    PaymentTemplate templ;
    const THostAnswer answer = core().inquire(inquiry, templ);
    if (!answer.received()) {
        result.text = "INQUIRY TIDAK DIJAWAB, TIDAK DIBAYAR";
        return result;
    }
    // An answer without a template leaves nothing to build the payment from, so it is reported as
    // a refusal with the host's code and text.
    if (templ.isEmpty()) {
        result.text = "INQUIRY DITOLAK (" + answer.field(39) + ") " + answer.field(62);
        return result;
    }
    // The amount paid is the one the host asks now; a bill that changed since it was shown is
    // not paid behind the cashier's back.
    const QByteArray amount = answer.field(4);
    if (!IsAllDigits(amount) || amount.isEmpty() || answerAmount(amount) != Row.amount) {
        result.text = changedAmountText(Row.amount, amount);
        return result;
    }
    TPaymentRequest request;
    request.product = bill.product;
    request.customer = id;
    request.route = bill.route;
    // Written from the parsed number that has just matched the row, without the leading zeros of
    // the host's field.
    request.fields.amount = QByteArray::number(answerAmount(amount));
    request.fields.processingCode = "180000";
    if (Rules.logs)
        request.logBefore = "payment id." + id + pc + " 4." + amount;
    // Outcome goes back to Payer, which needs it later for the receipts; the returned result is
    // the short form for grid and report.
    Outcome = send(PaymentByRules(core(), billPaymentRules()), templ, request);
    return unitResultOf(Outcome, Rules.sheets);
}

// Payments leave only through the payer of a running payment; without one the answer is an outcome
// of not sent.
PaymentOutcome TPayAllForm::send(const PaymentByRules &Payment, PaymentTemplate &Template,
                                 const TPaymentRequest &Request) const
{
    return m_paying ? m_paying->send(Payment, Template, Request)
                    : PaymentOutcome::notSent(PaymentOutcome::Kind::NotJournaled);
}

// One source for the same-day test, the sending, the receipts and the after-payment step, so a
// change here reaches all four.
PaymentRules TPayAllForm::billPaymentRules()
{
    PaymentRules rules = paymentRules(m_family.bill.receipt);
    rules.sheets = m_family.bill.sheets;
    rules.sheetLineBreak = "\r";
    // A refusal is counted, not shown; the balance once after the run, no end text.
    rules.notPaid = {};
    rules.endText = false;
    return rules;
}

// Result is updated before Progress is called, so the grid and the caller see the flags of the
// step just finished.
void TPayAllForm::completeRow(const PayAllRow &Row, const PaymentOutcome &Outcome,
                              UnitResult &Result,
                              const std::function<void(const UnitResult &)> &Progress)
{
    const RowBill bill = rowBill(Row);
    TPaymentRequest request;
    request.product = bill.product;
    request.customer = Row.customerId;
    request.route = bill.route;
    PaymentByRules(core(), billPaymentRules())
        .receipts(Outcome, request, [&](const PrintedReceipts &Printed) {
            Result.receiptPrinted = Printed.receipt;
            Result.sheetsPrinted = Printed.sheetsPrinted;
            if (Progress)
                Progress(Result);
        });
}
