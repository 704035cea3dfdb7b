/*
 * Runs the screen on which a product's collectors and the members they pay for are kept, checked
 * with a host and printed as a list. Settings in m_category and m_print decide the texts, columns,
 * products and routes, so one form serves several categories. FormCreate sets up the columns, then
 * offers the next collector id and loads the collector boxes. Choosing a collector fills the grid
 * and m_members, which must keep the same rows in the same order because deleting and printing
 * read members by row number. Local tables change after the host has accepted a new member or
 * collector, and the screen follows the tables. Printing asks the host about the listed members
 * again and hands the finished lines to the report through SharedWorkList.
 */
#include "kolektif/collectiveListForm.h"

#include "kolektif/collectiveSync.h"
#include "kolektif/localTables.h"

#include "shell/dmPorts.h"
#include "shell/widgetKit.h"

#include "products/labourRequests.h"

#include "host/adminCodes.h"
#include "host/serviceEntries.h"
#include "host/uHostAuth.h"
#include "host/u_DM.h"

#include "common/collectiveWork.h"
#include "common/typedText.h"
#include "common/uLoginState.h"
#include "common/uSettingsState.h"
#include "common/uSharedLists.h"
#include "common/u_EMessage.h"
#include "common/u_Laporan.h"
#include "common/vkLogging.h"

#include "host/u_ProsesThread.h"

#include "platform/uSystem.h"

#include "vkunit/vkStrings.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

using widgetkit::named;

namespace kolektif
{

namespace
{
// Counted from 0, while the positions are counted from 1: offset 43 is position 44, and 43 + 30 =
// 73 is the last position taken.
constexpr int NameAt = 43; // field 48 positions 44 to 73
constexpr int NameWidth = 30;
constexpr int CollectorIdWidth = 12;
constexpr char RegistrationSubCode[] = "002";
} // namespace

// A field that ends inside the name gives the part that is there, and one shorter than 44
// characters gives an empty name. The padding is kept; callers trim when they need to.
QByteArray checkedName(const QByteArray &Field48)
{
    return Field48.mid(NameAt, NameWidth);
}

// Builds fixed-width data: the sub-code, the category, the id filled up to 12 characters and the
// name filled up to CollectorNameLength. The host's answer is read back under the same "002" in
// btnTambahKolektorClick, so the two must change together.
QByteArray collectorRegistration(const QByteArray &Category, const QByteArray &Id,
                                 const QByteArray &Name)
{
    return RegistrationSubCode + Category + PadRight(Id, CollectorIdWidth) +
           PadRight(Name, CollectorNameLength);
}

// Takes an item of the collector boxes, "0012-BUDI", and returns "0012". It cuts at the first
// dash, so a dash in the name does no harm but an id must not contain one. Text without a dash is
// returned whole.
QByteArray collectorIdOf(const QByteArray &Item)
{
    const qsizetype dash = Item.indexOf('-');
    return dash < 0 ? Item : Item.left(dash);
}

} // namespace kolektif

using namespace kolektif;

TCollectiveListForm::TCollectiveListForm(QWidget *parent, const CollectiveCategory &Category)
    : TProductForm(parent, QString::fromLatin1(Category.title)), m_category(Category)
{
    setObjectName(QString::fromLatin1(Category.formClass));
    setMessageArea("F20");
    headerStrip()->setObjectName(QStringLiteral("cntHeader"));
    // resizeEvent starts its row of buttons from BitBtn2, so this must be set before the form gets
    // its first resize event.
    BitBtn2 = closeButton();
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setText(QStringLiteral("T&UTUP"));
    resize(780, 560);
    buildControls();
}

TCollectiveListForm::~TCollectiveListForm() = default;

// Creates the widgets and connects them last, so filling and setting them up here runs no handler.
// The grid's columns are not known yet: FormCreate sets them.
void TCollectiveListForm::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, TWorkFormHeader::DefaultHeight + 4, 6, 46);

    auto *top = new QHBoxLayout;
    layout->addLayout(top);

    grpTambahAnggota =
        named(new QGroupBox(QStringLiteral("TAMBAH ANGGOTA KOLEKTOR"), this), "grpTambahAnggota");
    auto *members = new QGridLayout(grpTambahAnggota);
    m_memberGrid = members;
    cbxTambahAnggota = named(new QComboBox(grpTambahAnggota), "cbxTambahAnggota");
    txtIdpel = named(new QLineEdit(grpTambahAnggota), "txtIdpel");
    txtIdpel->setMaxLength(m_category.idLength);
    btnTambahAnggota =
        named(new QPushButton(QStringLiteral("T&AMBAH"), grpTambahAnggota), "btnTambahAnggota");
    members->addWidget(new QLabel(QStringLiteral("KOLEKTOR"), grpTambahAnggota), 0, 0);
    members->addWidget(cbxTambahAnggota, 0, 1);
    lblIdpel = named(new QLabel(QString::fromLatin1(m_category.idLabel), grpTambahAnggota),
                     "lblIdpel");
    members->addWidget(lblIdpel, 1, 0);
    members->addWidget(txtIdpel, 1, 1);
    // Row 9 leaves rows 2 to 8 empty, so fields added through m_memberGrid can stand between the
    // id and the button. Empty rows take no space.
    members->addWidget(btnTambahAnggota, 9, 1, Qt::AlignRight);
    members->setColumnStretch(1, 1);
    top->addWidget(grpTambahAnggota, 3);

    auto *right = new QVBoxLayout;
    top->addLayout(right, 2);
    grpTambahKolektor =
        named(new QGroupBox(QStringLiteral("TAMBAH KOLEKTOR"), this), "grpTambahKolektor");
    auto *collector = new QGridLayout(grpTambahKolektor);
    txtIdKolektor = named(new QLineEdit(grpTambahKolektor), "txtIdKolektor");
    txtIdKolektor->setReadOnly(true);
    txtNamaKolektor = named(new QLineEdit(grpTambahKolektor), "txtNamaKolektor");
    // The registration sends 25 characters of the name.
    txtNamaKolektor->setMaxLength(CollectorNameLength);
    btnTambahKolektor =
        named(new QPushButton(QStringLiteral("&TAMBAH"), grpTambahKolektor), "btnTambahKolektor");
    collector->addWidget(new QLabel(QStringLiteral("ID KOLEKTOR"), grpTambahKolektor), 0, 0);
    collector->addWidget(txtIdKolektor, 0, 1);
    collector->addWidget(new QLabel(QStringLiteral("NAMA KOLEKTOR"), grpTambahKolektor), 1, 0);
    collector->addWidget(txtNamaKolektor, 1, 1);
    collector->addWidget(btnTambahKolektor, 2, 1, Qt::AlignRight);
    right->addWidget(grpTambahKolektor);

    grpHapusKolektor =
        named(new QGroupBox(QStringLiteral("HAPUS KOLEKTOR"), this), "grpHapusKolektor");
    auto *remove = new QHBoxLayout(grpHapusKolektor);
    cbxHapusKolektor = named(new QComboBox(grpHapusKolektor), "cbxHapusKolektor");
    btnHapus = named(new QPushButton(QStringLiteral("&HAPUS"), grpHapusKolektor), "btnHapus");
    remove->addWidget(cbxHapusKolektor, 1);
    remove->addWidget(btnHapus);
    right->addWidget(grpHapusKolektor);

    auto *sync = new QHBoxLayout;
    dxButton1 = named(new QPushButton(QStringLiteral("SINKRONISASI &DATA"), this), "dxButton1");
    lblSinkronisasi = widgetkit::plainLabel(
        this, "lblSinkronisasi", QStringLiteral("LAKUKAN SINKRONISASI DATA SAAT AKHIR BULAN"));
    sync->addWidget(dxButton1);
    sync->addWidget(lblSinkronisasi, 1);
    right->addLayout(sync);

    gridPelanggan = named(new QTableWidget(this), "gridPelanggan");
    layout->addWidget(gridPelanggan, 1);

    // The work grid of the printed list, kept hidden. Its seven columns must stay in the order of
    // the cells btnCetakDaftarClick writes into it.
    gridTmpKolektif = named(new QTableWidget(0, 7, this), "gridTmpKolektif");
    gridTmpKolektif->setHorizontalHeaderLabels({QStringLiteral("RC"), QStringLiteral("IDPEL"),
                                                QStringLiteral("NAMA*ERROR"), QStringLiteral("BLTH"),
                                                QStringLiteral("TAGIHAN"), QStringLiteral("ADMIN"),
                                                QStringLiteral("TOTAL")});
    gridTmpKolektif->hide();

    btnHapusAnggota =
        named(new QPushButton(QStringLiteral("HAPU&S ANGGOTA"), this), "btnHapusAnggota");
    btnCetakDaftar =
        named(new QPushButton(QStringLiteral("&CETAK DAFTAR ANGGOTA"), this), "btnCetakDaftar");
    // The order counts: the button added first stands next to the close button, later ones further
    // left.
    addBottomButton(btnCetakDaftar);
    addBottomButton(btnHapusAnggota);

    connect(cbxTambahAnggota, &QComboBox::currentIndexChanged, this,
            guarded([this] { cbxTambahAnggotaChange(); }));
    connect(gridPelanggan, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { gridPelangganSelectCell(row, column); });
    connect(btnTambahAnggota, &QPushButton::clicked, this,
            guarded([this] { btnTambahAnggotaClick(); }));
    connect(btnHapusAnggota, &QPushButton::clicked, this,
            guarded([this] { btnHapusAnggotaClick(); }));
    connect(btnCetakDaftar, &QPushButton::clicked, this,
            guarded([this] { btnCetakDaftarClick(); }));
    connect(btnTambahKolektor, &QPushButton::clicked, this,
            guarded([this] { btnTambahKolektorClick(); }));
    connect(btnHapus, &QPushButton::clicked, this, guarded([this] { btnHapusClick(); }));
    connect(dxButton1, &QPushButton::clicked, this, guarded([this] { dxButton1SyncClick(); }));
}

void TCollectiveListForm::addBottomButton(QPushButton *Button)
{
    m_bottomButtons.append(Button);
}

// Lays the bottom buttons from right to left, beginning at the close button, whose place is read
// after the base class has handled the resize. Buttons are at least 90 wide, 8 apart, and take the
// close button's height. With the close button at 680, a button 120 wide starts at 680 - 120 - 8 =
// 552, and the next, 90 wide, at 454. A button added later is placed at the next resize.
void TCollectiveListForm::resizeEvent(QResizeEvent *event)
{
    TProductForm::resizeEvent(event);
    QRect next = BitBtn2->geometry();
    for (QPushButton *button : m_bottomButtons) {
        const QSize size = button->sizeHint().expandedTo(QSize(90, next.height()));
        next = QRect(next.left() - size.width() - 8, next.top(), size.width(), next.height());
        button->setGeometry(next);
    }
}

// --- Creation and the collector lists ---------------------------------------------------------

void TCollectiveListForm::FormCreate()
{
    // Column 0 is the running number and the category's columns follow. The column count must be
    // set before any member is added, because addGridRow cuts a member's cells to it.
    QStringList headers{QStringLiteral("NO")};
    headers += m_category.columns;
    gridPelanggan->setColumnCount(int(headers.size()));
    gridPelanggan->setHorizontalHeaderLabels(headers);
    gridPelanggan->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridPelanggan->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridPelanggan->setSelectionMode(QAbstractItemView::SingleSelection);
    gridPelanggan->verticalHeader()->hide();
    // The names take the room left; the short columns after them (a product code, a phone
    // number) keep the width of their texts.
    QHeaderView *columns = gridPelanggan->horizontalHeader();
    // With NO, IDPEL, NAMA and one more column, NAMA is at 2 and stretches while column 3 follows
    // its contents. If NAMA is missing (-1) or is the last column, the last one stretches instead.
    const int nameColumn = int(headers.indexOf(QStringLiteral("NAMA")));
    if (nameColumn > 0 && nameColumn < headers.size() - 1) {
        columns->setSectionResizeMode(nameColumn, QHeaderView::Stretch);
        for (int c = nameColumn + 1; c < headers.size(); ++c)
            columns->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    } else {
        columns->setStretchLastSection(true);
    }

    // Done before the id is offered and the lists are loaded, so the category's host is already
    // selected for them. A category without an entry leaves the earlier selection as it is.
    if (m_category.entry != ServiceEntry::None)
        dataModule().SelectHost(ServiceEndpointOf(m_category.entry));
    setFooterVisible(false);
    fillEntryLists();
    if (!offerNextCollectorId()) {
        // The close is queued because the form is still being created. With this as the context,
        // the call is dropped if the form is destroyed first. The collector lists are not loaded
        // on this path.
        m_closedAtCreation = true;
        // The main window shows the form once it is made; it closes right after.
        QMetaObject::invokeMethod(this, [this] { dxButton1Click(); }, Qt::QueuedConnection);
        return;
    }
    loadCollectorLists();
}

// Tells "no id left" from "no id obtained". An id gives true and an enabled group; an exhausted
// category gives true with the group disabled; no id for another reason gives false, on which
// FormCreate closes the form.
bool TCollectiveListForm::offerNextCollectorId()
{
    bool exhausted = false;
    const QByteArray id = NextCollectorId(m_category.code, &exhausted);
    txtIdKolektor->setText(QString::fromLatin1(id));
    // With every id of the category used the lists still serve; only registration stops.
    grpTambahKolektor->setEnabled(!id.isEmpty());
    // NextCollectorId has said why there is none.
    return !id.isEmpty() || exhausted;
}

// Forgetting the collector's text matters as much as the selection: cbxTambahAnggotaChange ignores
// a text equal to m_collectorText, so after a reload the same collector could not be opened again.
void TCollectiveListForm::clearFormState()
{
    m_collectorText.clear();
    m_collectorId.clear();
    m_selectedRow = -1;
    m_selectedId.clear();
}

// Empties both boxes, lets the tables be synchronised, then reads the collectors back from the
// table. The order keeps the boxes from showing what the tables held before. When the table's file
// does not exist, both boxes stay empty.
void TCollectiveListForm::loadCollectorLists()
{
    {
        // This blocker ends before the synchronisation; a second one covers the refill. Only the
        // add box needs them, as the delete box has no change handler.
        const QSignalBlocker blockAdd(cbxTambahAnggota);
        cbxTambahAnggota->clear();
        cbxHapusKolektor->clear();
    }
    clearFormState();
    m_billDate = {};
    const QString table = QDir(ExeFolder()).filePath(QString::fromLatin1(CollectorTableName));
    SynchroniseUnfilledTables(m_firstLoad);
    m_firstLoad = false;
    if (!QFileInfo::exists(table))
        return;
    QStringList items;
    for (const QByteArray &item : CollectorsOfProduct(m_category.code))
        items.append(QString::fromLatin1(item));
    // A filled box would choose its first item and fire its change: a reload chooses nothing.
    const QSignalBlocker blockAdd(cbxTambahAnggota);
    cbxTambahAnggota->addItems(items);
    // Adding to an empty box makes its first item current, so the choice is taken back while the
    // signals are still blocked.
    cbxTambahAnggota->setCurrentIndex(-1);
    cbxHapusKolektor->addItems(items);
    cbxHapusKolektor->setCurrentIndex(-1);
}

// Turns the stored rows into grid cells: "0012|5123|BUDI  |X1|..." becomes 5123, BUDI, X1. The
// collector id and the fields after the product are dropped. A row with too few fields gives empty
// cells, since value() returns an empty one past the end.
QList<QList<QByteArray>> TCollectiveListForm::storedMembers(const QByteArray &CollectorId) const
{
    QList<QList<QByteArray>> rows;
    // idkolektor|idpel|nama|pcode|lunas|status|reserved_1
    for (const QByteArray &row : MembersOfCollector(CollectorId)) {
        const QList<QByteArray> f = row.split('|');
        rows.append({f.value(1), f.value(2).trimmed(), f.value(3)});
    }
    return rows;
}

void TCollectiveListForm::cbxTambahAnggotaChange()
{
    const QByteArray text = cbxTambahAnggota->currentText().toLatin1();
    // Compares the text, not the index, so a change signal that leaves the same collector chosen
    // does not reload the grid.
    if (text == m_collectorText)
        return;
    m_collectorText = text;
    // The old members go before m_collectorId changes, so the grid holds no member of another
    // collector under the new id. A blank choice therefore ends with an empty grid.
    clearGrid();
    m_collectorId = collectorIdOf(text);
    if (text.trimmed().isEmpty())
        return;
    for (const QList<QByteArray> &cells : storedMembers(m_collectorId))
        addGridRow(cells);
    membersShown();
}

void TCollectiveListForm::gridPelangganSelectCell(int Row, int)
{
    // The grid reports row -1 when it has no current cell. That is ignored here and the old
    // selection kept, so code that removes rows resets the selection itself.
    if (Row < 0 || Row >= m_members.size())
        return;
    m_selectedRow = Row;
    m_selectedId = cell(Row, 1);
}

// --- The members grid -------------------------------------------------------------------------

QByteArray TCollectiveListForm::cell(int Row, int Column) const
{
    // Column 0 is computed and the others come from m_members, one place to the left: for row 4,
    // column 0 is "5" and column 1 the member's first cell, the id. A row or column out of range
    // gives an empty value.
    if (Row < 0 || Row >= m_members.size())
        return {};
    return Column == 0 ? QByteArray::number(Row + 1) : m_members[Row].value(Column - 1);
}

QByteArray TCollectiveListForm::trimmedLatin1(const QLineEdit *Edit)
{
    return Edit->text().toLatin1().trimmed();
}

void TCollectiveListForm::addGridRow(const QList<QByteArray> &Cells)
{
    // The grid shows as many cells as it has columns; the list keeps what the grid shows.
    const QList<QByteArray> shown = Cells.mid(0, std::max(0, gridPelanggan->columnCount() - 1));
    // List and grid grow together, so one row number serves both. What is cut off here is gone for
    // cell() too: with the columns NO, IDPEL and NAMA, the product from storedMembers is not kept
    // and cell(row, 3) is empty.
    m_members.append(shown);
    const int row = gridPelanggan->rowCount();
    gridPelanggan->insertRow(row);
    gridPelanggan->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
    for (int i = 0; i < shown.size(); ++i) {
        const QString text = QString::fromLatin1(shown[i]);
        gridPelanggan->setItem(row, i + 1, new QTableWidgetItem(text));
        widgetkit::fitColumn(gridPelanggan, i + 1, text);
    }
}

// Removes the member from the list and the grid together. The numbers in column 0 and the
// selection are left to removeGridRow.
void TCollectiveListForm::takeGridRow(int Row)
{
    if (Row < 0 || Row >= m_members.size())
        return;
    m_members.removeAt(Row);
    gridPelanggan->removeRow(Row);
}

void TCollectiveListForm::clearGrid()
{
    // Removing rows can move the current cell. The blocker keeps that from reaching
    // gridPelangganSelectCell, and the selection is reset by hand below.
    const QSignalBlocker block(gridPelanggan);
    m_members.clear();
    gridPelanggan->setRowCount(0);
    m_selectedRow = -1;
    m_selectedId.clear();
}

void TCollectiveListForm::renumber()
{
    for (int row = 0; row < m_members.size(); ++row)
        gridPelanggan->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
}

void TCollectiveListForm::removeGridRow(int Row)
{
    {
        // While the row goes, the grid may make a neighbour current. Blocked, that neighbour does
        // not become the selected member.
        const QSignalBlocker block(gridPelanggan);
        takeGridRow(Row);
    }
    renumber();
    // The removed member is no longer the selection: a second click removes nothing.
    m_selectedRow = -1;
    m_selectedId.clear();
    gridPelanggan->setCurrentCell(-1, -1);
}

// Returns the first row whose id matches, or -1. A Key is applied to the listed ids but not to Id,
// so the caller passes Id already in the form Key produces. Without a Key the ids are compared as
// they are.
int TCollectiveListForm::listedRow(const QByteArray &Id,
                                   const std::function<QByteArray(const QByteArray &)> &Key) const
{
    for (int row = 0; row < m_members.size(); ++row) {
        const QByteArray listed = cell(row, 1);
        if ((Key ? Key(listed) : listed) == Id)
            return row;
    }
    return -1;
}

void TCollectiveListForm::showDuplicate(const QByteArray &Id)
{
    showInfo("ID Pelanggan : " + Id + " sudah terdapat pada list.");
}

// --- Members ----------------------------------------------------------------------------------

bool TCollectiveListForm::checkAndStoreMember(const MemberCheck &Check)
{
    // A product without a route is refused before anything is sent. The typed id stays in its
    // field, unlike after a failed or refused check, which clears it.
    if (Check.route.unroutable) {
        showInfo(NoRouteText);
        return false;
    }
    TInquiryRequest request;
    request.product = Check.product;
    request.payload = Check.payload;
    request.route = Check.route;
    const THostAnswer answer = inquire(request);
    // A member check is no bill: nothing is paid on its answer.
    clearTemplate();
    if (!answer.received()) {
        // The exchange has shown its failure.
        txtIdpel->clear();
        return false;
    }
    // Response code 39 decides. Which codes count as accepted depends on the check, and a refusal
    // is shown in the host's own words from field 62.
    if (!Check.acceptedCodes.contains(answer.field(39))) {
        showInfo(answer.field(62));
        txtIdpel->clear();
        return false;
    }
    // Without trimName the name is stored with the padding the host sent; the grid shows it
    // trimmed either way.
    QByteArray name = checkedName(answer.field(48));
    if (Check.trimName)
        name = name.trimmed();
    // The member is stored under the collector chosen now. The grid row follows only after the
    // store has succeeded, so the grid shows no new member the table lacks.
    if (!StoreMember(m_collectorId, Check.customerId, name, Check.storedProduct, Check.reserved,
                     StatusAdded))
        return false;
    // Through the synchronisation the row comes back under the category code alone.
    if (!Check.checkedProduct.isEmpty())
        RememberCheckedProduct(m_collectorId, Check.customerId, Check.checkedProduct);
    showInfo(MemberAddedText);
    QList<QByteArray> cells{Check.customerId, Check.trimName ? name : name.trimmed()};
    cells += Check.moreCells;
    addGridRow(cells);
    return true;
}

// Deletes by setting a status for the member; the result tells btnHapusAnggotaClick whether the
// row may leave the grid.
bool TCollectiveListForm::markMemberDeleted(int Row)
{
    // Each row is deleted under the product it was stored with.
    return SetMemberStatus(m_collectorId, cell(Row, 1), storedProductOf(Row), StatusDeleted);
}

// The row does not matter here: the category code stands for all of them. It has to be the code
// the members were stored under, since markMemberDeleted names the member by collector, id and
// this product.
QByteArray TCollectiveListForm::storedProductOf(int) const
{
    return m_category.code;
}

void TCollectiveListForm::btnHapusAnggotaClick()
{
    if (m_selectedId.isEmpty() || m_selectedRow < 0) {
        // An empty noSelectionText means the category stays silent when no member is selected.
        if (*m_category.noSelectionText)
            showInfo(m_category.noSelectionText);
        return;
    }
    const QByteArray id = m_selectedId;
    if (!ask("Yakin akan menghapus " + QByteArray(m_category.questionWord) + " " + id + " ?"))
        return;
    // The table comes first. If the mark fails, the row stays in the grid and can be tried again.
    if (!markMemberDeleted(m_selectedRow)) {
        showInfo(m_category.resultWord + (" " + id + " GAGAL DIHAPUS."));
        return;
    }
    showInfo(m_category.resultWord + (" " + id + " BERHASIL DIHAPUS."));
    removeGridRow(m_selectedRow);
}

// --- Collectors -------------------------------------------------------------------------------

void TCollectiveListForm::btnTambahKolektorClick()
{
    // The cheap checks run first: empty fields, the typed characters, then an id already known
    // locally. Only then is the collector sent to the host.
    const QByteArray id = trimmedLatin1(txtIdKolektor);
    const QByteArray name = trimmedLatin1(txtNamaKolektor);
    if (id.isEmpty() || name.isEmpty()) {
        showInfo(CollectorEntryEmptyText);
        return;
    }
    if (!checkTypedText({{txtNamaKolektor, QStringLiteral("Nama Kolektor"), CollectorNameRefused}},
                        messageBoxReport("F20:I-TR")))
        return;
    // The host offers "001" when it knows no sequence: an id this terminal has already would
    // give two collectors one list.
    if (CollectorExists(id)) {
        showInfo(CollectorIdTakenText);
        return;
    }
    QByteArray answer;
    dataModule().SendAdminRequest(collectorRegistration(m_category.code, id, name),
                                  AdminCode::Collective, true, answer);
    const AdminReply reply = readAdminReply(answer, AdminCode::Collective, "002");
    // Without a readable answer nothing is stored locally; the same goes for a code other than
    // "00" below.
    if (!reply.answered)
        return;
    if (reply.code != "00") {
        showInfo(RegistrationFailedText);
        return;
    }
    showInfo("Data Kolektor " + id + " - " + name + " berhasil didaftarkan.");
    // Must come before the reload, which reads the collectors back from the table and so picks up
    // the new one.
    AddCollector(id, name, m_category.code, StatusInStep);
    loadCollectorLists();
    txtNamaKolektor->clear();
    // Replaces the id just registered, which CollectorExists would refuse at the next click.
    offerNextCollectorId();
}

void TCollectiveListForm::btnHapusClick()
{
    const QByteArray item = cbxHapusKolektor->currentText().toLatin1();
    if (item.trimmed().isEmpty()) {
        showInfo(NoCollectorChosenText);
        return;
    }
    const QByteArray id = collectorIdOf(item);
    // Skips the id and its dash: for "0012-BUDI" the id has 4 characters and the name starts at 5.
    // An item without a dash gives an empty name. Both parts are taken before the reload empties
    // the box.
    const QByteArray name = item.mid(id.size() + 1);
    if (!DeleteCollector(id)) {
        showInfo(CollectorDeleteFailedText);
        return;
    }
    showInfo("Data Kolektor " + id + " - " + name + ", beserta data pelanggan berhasil dihapus.");
    loadCollectorLists();
}

void TCollectiveListForm::dxButton1SyncClick()
{
    ProcessCollective();
    // The boxes are refilled before the result is shown, so they are up to date behind the
    // message. An empty end text shows no message.
    loadCollectorLists();
    const QByteArray end = collectiveSyncEndText(LastCollectiveSync());
    if (!end.isEmpty())
        showInfo(end);
}

// --- The printed list ---------------------------------------------------------------------------

namespace
{

// Disables controls for its life and gives each its earlier state back, whatever happened.
class DisabledDuring
{
public:
    // Notes the state before disabling. A control may be listed once only: a second entry would
    // note it as disabled and, restored last, leave it so. Null entries are not allowed.
    explicit DisabledDuring(const QList<QWidget *> &Controls)
    {
        for (QWidget *w : Controls) {
            m_controls.append({w, w->isEnabled()});
            w->setEnabled(false);
        }
    }
    ~DisabledDuring()
    {
        // A control destroyed in the meantime has turned its QPointer null and is skipped.
        for (const auto &[w, enabled] : m_controls) {
            if (w)
                w->setEnabled(enabled);
        }
    }
    DisabledDuring(const DisabledDuring &) = delete;
    DisabledDuring &operator=(const DisabledDuring &) = delete;

private:
    QList<QPair<QPointer<QWidget>, bool>> m_controls;
};

} // namespace

void TCollectiveListForm::btnCetakDaftarClick()
{
    using namespace collectivelist;
    // Held to the end of the method, through the report as well, so other collective work cannot
    // start while the list is made or shown.
    const CollectiveWorkScope work;
    if (!work.held()) {
        ShowMessageCode("F20:I-TR", 100, OtherCollectiveWorkText);
        return;
    }
    // Declared outside the block because the lines outlive it: the busy window goes and the
    // controls get their states back before the report opens.
    QByteArrayList lines;
    {
        // Two lists in one work grid, or members changing under the list, would mix them.
        QList<QWidget *> locked{btnCetakDaftar, cbxTambahAnggota, btnTambahAnggota,
                                btnHapusAnggota, btnTambahKolektor,   btnHapus,
                                dxButton1};
        locked += m_printLocked;
        const DisabledDuring disabled(locked);
        // One scope around all the inquiries keeps a single window up, as their own begins and
        // ends nest inside it. Declared after the lock, it is also taken down first.
        const BusyWindowScope busy;
        // The date of this list's own answers, not of an earlier print.
        m_billDate = {};
        m_printedRows.clear();
        gridTmpKolektif->setRowCount(0);
        // Entry 0 means the list needs no entry of its own: neither the selection nor the opening
        // echo takes place.
        if (m_print.echoEntry != 0) {
            core().ports().selectEntry(m_print.echoEntry);
            sendOpeningEcho();
        }
        // A member for which printedRow returns nothing is left out, so the list can be shorter
        // than the grid.
        for (int row = 0; row < m_members.size(); ++row) {
            if (std::optional<WorkRow> listed = printedRow(row))
                m_printedRows.append(*listed);
        }
        // Comes after the loop, since the rows are given m_billDate while their answers are read;
        // today's date is the fallback.
        m_billDate.fillToday(core().ports().now().date(), m_print.kind);
        for (const WorkRow &r : m_printedRows) {
            const int at = gridTmpKolektif->rowCount();
            gridTmpKolektif->insertRow(at);
            const QByteArrayList cells{r.rc, r.id, r.name, r.blth, r.bill, r.admin, r.total};
            for (int c = 0; c < cells.size(); ++c)
                gridTmpKolektif->setItem(at, c, new QTableWidgetItem(QString::fromLatin1(cells[c])));
        }
        ListHeader header;
        header.programVersion = ProgramVersion();
        header.collectorText = m_collectorText;
        header.pointId = PaymentPointId;
        header.locationName = LocationName;
        header.regionName = RegionName;
        header.userId = UserId;
        header.date = m_billDate;
        lines = collectiveListLines(m_print.kind, m_printedRows, header);
    }
    // The shared list exists just for the report: filled right before it and dropped when
    // ShowReport returns.
    SharedWorkList.emplace(lines);
    ShowReport(1, *SharedWorkList, "01");
    SharedWorkList.reset();
}

std::optional<collectivelist::WorkRow> TCollectiveListForm::printedRow(int Row)
{
    using namespace collectivelist;
    if (m_print.kind == ListKind::Labour)
        return labourRow(Row);
    const QByteArray id = cell(Row, 1);
    TInquiryRequest request;
    // The id filled up to 20 characters and "00" after it: an id of 12 characters gets 8 blanks
    // and the payload is 22 long.
    request.payload = PadRight(id, 20) + "00";
    // Without a fixed product, each member is asked under its own, which also decides the route; a
    // member whose product is unknown is listed with the reason and not asked. With a fixed
    // product, the category's entry is used.
    if (m_print.inquiryProduct.isEmpty()) {
        request.product = billProductOf(Row);
        if (request.product.isEmpty())
            return reasonRow(id, UncheckedMemberText);
        request.route = Route::forProduct(request.product);
    } else {
        request.product = m_print.inquiryProduct;
        request.route.entry = m_category.entry;
    }
    // A product no entry serves goes to no host at all.
    if (request.route.unroutable)
        return reasonRow(id, NoRouteText);
    // Takes what the inquiry would prepare for a payment and is dropped, so printing leaves the
    // form's own template alone.
    PaymentTemplate unused;
    THostAnswer answer = core().inquire(request, unused);
    // The host's first answer is not the one listed: it is asked once more.
    if (answer.received())
        answer = core().inquire(request, unused);
    const WorkRow row = billRow(m_print.kind, id, request.product, answer, m_billDate);
    // Only a refusal with one of the listed codes removes the member at the host. No answer or
    // another refusal just appears in the list.
    if (!row.accepted() && m_print.deregistrationCodes.contains(row.rc))
        deregister(id, row.rc);
    return row;
}

std::optional<collectivelist::WorkRow> TCollectiveListForm::labourRow(int Row)
{
    using namespace collectivelist;
    // Made at the first labour row and kept, so later rows and later prints use the same object.
    if (!m_labour)
        m_labour = std::make_unique<labour::LabourRequests>(dmPorts(), labour::dmLabourLink());
    const QByteArray nik = cell(Row, 1);
    labour::MemberStatus status = m_labour->memberCheck(nik);
    if (status.step.answer.received())
        status = m_labour->memberCheck(nik);
    if (status.step.kind == labour::StepResult::Kind::NoAnswer)
        return noAnswerRow(nik);
    // A member the host refuses at its check is in neither part of the list, nor counted.
    if (!status.step.accepted())
        return std::nullopt;

    // A value above 0 leads to the open contribution. Zero, or no readable value, leads on to the
    // calculation from the member's stored data.
    const std::optional<qint64> codeB = status.codeBValue();
    if (codeB && *codeB > 0) {
        const labour::OpenContribution open = m_labour->InquireOpenContribution(status.codeB);
        if (open.step.kind == labour::StepResult::Kind::NoAnswer)
            return noAnswerRow(nik);
        if (!open.step.accepted())
            return refusedRow(nik, open.step.answer);
        return openContributionRow(nik, open.step.answer, m_billDate);
    }

    // The third cell holds the member's data with '#' between its parts, because '|' separates the
    // fields of a stored row: "A#B#C" is read as "A|B|C". The copy is changed, not the grid's
    // cell. Data that does not parse is listed as incomplete without a calculation.
    QByteArray stored = cell(Row, 3);
    const std::optional<labour::CollectiveMember> member =
        labour::collectiveMember(stored.replace('#', '|'));
    if (!member)
        return reasonRow(nik, IncompleteMemberText);
    LogActivity("Hitung Iuran " + nik + "   Nama : " + PadRight(member->name, 30) + "   pc." +
                labour::RegistrationProduct + "  prov.(" + member->province + ")");
    const labour::Calculation calc = m_labour->calculate(labour::collectiveCalculation(*member));
    if (calc.step.kind == labour::StepResult::Kind::NoAnswer)
        return noAnswerRow(nik);
    if (!calc.accepted())
        return refusedRow(nik, calc.step.answer);
    // The registration fee is not part of the listed amount: a total of 60000 with a fee of 10000
    // is passed on as 50000.
    return calculationRow(nik, calc.step.answer, calc.amounts.adminFee,
                          calc.amounts.total - calc.amounts.registrationFee, m_billDate);
}

void TCollectiveListForm::deregister(const QByteArray &Id, const QByteArray &Code)
{
    // The host forgets the member; the local tables keep it until the next synchronisation.
    LogActivity("Deregistrasi " + Id + " kolektor " + m_collectorId + " rc." + Code);
    // The reply is not looked at. Whatever it says, the member's row is printed with the code that
    // led here, and the rest of the list goes on.
    QByteArray ignored;
    dataModule().SendAdminRequest(
        CollectiveDeleteMemberData(m_collectorId, Id, m_print.deregistrationProduct),
        AdminCode::Collective, true, ignored);
}
