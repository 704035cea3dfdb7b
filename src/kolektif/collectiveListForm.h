// The family base of the four collective list screens (electricity, multibiller, health and
// labour): one layout, one set of handlers and texts for collectors, members and the
// synchronisation; each form adds its category, its member entry and its key rules. Messages go
// to area "F20"; the local tables hold what the screens change until the next synchronisation.
#pragma once

#include "shell/productForm.h"

#include "products/collectiveListPrint.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QStringView>

#include <optional>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kolektif
{
// The collector categories (pcode of the collector table).
inline constexpr char ElectricityCategory[] = "100301";
inline constexpr char MultibillerCategory[] = "XXXXXX";
inline constexpr char HealthCategory[] = "900001";
inline constexpr char LabourCategory[] = "999981";

inline constexpr char MemberAddedText[] = "PENAMBAHAN ANGGOTA KOLEKTIF SUKSES.";
inline constexpr char NoCollectorOrIdText[] = "KOLEKTOR / ID PELANGGAN MASIH KOSONG.";
inline constexpr char CollectorEntryEmptyText[] = "ID / Nama Kolektor masih kosong.";
inline constexpr char RegistrationFailedText[] = "Pendaftaran kolektor Kolektor Gagal.";
inline constexpr char NoCollectorChosenText[] = "Data Kolektor yang akan dihapus belum dipilih";
inline constexpr char CollectorDeleteFailedText[] = "Hapus Data Kolektor Gagal.";
// The offered id is one a collector of this terminal has already.
inline constexpr char CollectorIdTakenText[] =
    "ID KOLEKTOR SUDAH TERDAPAT PADA DATA LOKAL.\r\nLAKUKAN SINKRONISASI DATA TERLEBIH DAHULU.";
// A collector name the lists could not carry.
inline constexpr QStringView CollectorNameRefused = u"|#+";
inline constexpr int CollectorNameLength = 25;

// The characters 44 to 73 of a member check's field 48: the customer's name.
QByteArray checkedName(const QByteArray &Field48);
// "002" + category + PadRight (id, 12) + PadRight (name, 25).
QByteArray collectorRegistration(const QByteArray &Category, const QByteArray &Id,
                                 const QByteArray &Name);
// The collector id of a box item: the text before the first "-".
QByteArray collectorIdOf(const QByteArray &Item);
} // namespace kolektif

// What a form gives its base: its category, and its words.
struct CollectiveCategory {
    const char *formClass; // the object name, as the menu's action knows it
    const char *title;     // the header strip
    const char *code;      // the collector category
    int entry;             // ServiceEndpoints entry selected at creation; 0: none
    int idLength;          // txtIdpel's length
    QStringList columns;   // the grid's columns after "NO"
    const char *idLabel = "ID PELANGGAN"; // the label of txtIdpel
    // The question's and the result's words for the member.
    const char *questionWord = "IDPEL";
    const char *resultWord = "ID PELANGGAN";
    // Shown when "HAPU&S ANGGOTA" finds no member selected; empty: nothing shown.
    const char *noSelectionText = "";
};

// What a form's printed list asks and lists: its kind (the lines' layout), the entry selected and
// echoed before the first member (0: none), the product of its bill inquiry (empty: the row's
// stored product, routed by it), and the answer codes that deregister a member at the host with
// the product of its deregistration.
struct CollectivePrint {
    collectivelist::ListKind kind = collectivelist::ListKind::Electricity;
    int echoEntry = 0;
    QByteArray inquiryProduct;
    QList<QByteArray> deregistrationCodes;
    QByteArray deregistrationProduct;
};

inline constexpr char OtherCollectiveWorkText[] =
    "PROSES KOLEKTIF LAIN SEDANG BERJALAN, ULANGI SETELAH SELESAI.";

namespace labour
{
class LabourRequests;
}

class TCollectiveListForm : public TProductForm
{
    Q_OBJECT
public:
    ~TCollectiveListForm() override;

    // Group "TAMBAH ANGGOTA KOLEKTOR"
    QGroupBox *grpTambahAnggota;
    QComboBox *cbxTambahAnggota;
    QLabel *lblIdpel;
    QLineEdit *txtIdpel;
    QPushButton *btnTambahAnggota;
    // Group "TAMBAH KOLEKTOR"
    QGroupBox *grpTambahKolektor;
    QLineEdit *txtIdKolektor;
    QLineEdit *txtNamaKolektor;
    QPushButton *btnTambahKolektor;
    // Group "HAPUS KOLEKTOR"
    QGroupBox *grpHapusKolektor;
    QComboBox *cbxHapusKolektor;
    QPushButton *btnHapus;
    // "SINKRONISASI &DATA" and its note
    QPushButton *dxButton1;
    QLabel *lblSinkronisasi;
    QTableWidget *gridPelanggan;
    // The work grid of the printed lists (hidden).
    QTableWidget *gridTmpKolektif;
    QPushButton *btnHapusAnggota;
    QPushButton *btnCetakDaftar;
    // "T&UTUP": the work form's close button.
    QPushButton *BitBtn2;

    const CollectiveCategory &category() const { return m_category; }
    // The form state: the collector chosen last and its id, the selected member row (-1: none)
    // and its customer id.
    QByteArray chosenCollectorText() const { return m_collectorText; }
    QByteArray chosenCollectorId() const { return m_collectorId; }
    int selectedRow() const { return m_selectedRow; }
    QByteArray selectedCustomerId() const { return m_selectedId; }
    // FormCreate found no collector id to offer and closed the form.
    bool closedAtCreation() const { return m_closedAtCreation; }
    // The bill date parts of the printed lists: emptied when the collector lists load and when
    // a print starts.
    const collectivelist::BillDate &billDate() const { return m_billDate; }
    // The work rows of the last print, as its hidden grid shows them.
    const QList<collectivelist::WorkRow> &printedRows() const { return m_printedRows; }

protected:
    TCollectiveListForm(QWidget *parent, const CollectiveCategory &Category);

    // The form's own construction done: endpoint, footer, the next id, the collector lists.
    void FormCreate();
    // Clears both collector boxes and the form state, synchronises when the collector table is
    // missing, then fills both boxes with the category's collectors, none chosen.
    void loadCollectorLists();
    // Asks the host for the id to offer; false when the form must close.
    bool offerNextCollectorId();

    void cbxTambahAnggotaChange();
    void gridPelangganSelectCell(int Row, int Column);
    void btnHapusAnggotaClick();
    void btnTambahKolektorClick();
    void btnHapusClick();
    // "SINKRONISASI &DATA" (the work form's dxButton1Click is its close button).
    void dxButton1SyncClick();
    // "&CETAK DAFTAR ANGGOTA": every member of the chosen collector asked for its bill, the
    // list shown in the report viewer. Nothing starts while other collective work runs; the
    // controls that change the members wait until the list is built.
    void btnCetakDaftarClick();

    // The form's printed list, and a control of its own that changes the members grid.
    void setPrintedList(const CollectivePrint &Print) { m_print = Print; }
    void lockedWhilePrinting(QWidget *Control) { m_printLocked.append(Control); }

    // --- What each form adds -----------------------------------------------------------------
    // The entry group's grid: collector on row 0, customer id on row 1, the button on row 9.
    QGridLayout *memberEntryGrid() const { return m_memberGrid; }
    // Creation step 2: the form's own lists.
    virtual void fillEntryLists() {}
    virtual void btnTambahAnggotaClick() = 0;
    // The grid cells (from column 1) of the members of a collector, from the tables: id, name,
    // product.
    virtual QList<QList<QByteArray>> storedMembers(const QByteArray &CollectorId) const;
    // Marks the member of a grid row deleted; false when no row changed.
    virtual bool markMemberDeleted(int Row);
    // The product a grid row's member is stored with: the category's code unless the form
    // shows it.
    virtual QByteArray storedProductOf(int Row) const;
    // The product a grid row's member's bill is asked under (empty: not known).
    virtual QByteArray billProductOf(int Row) const { return storedProductOf(Row); }
    // After the grid was filled for a chosen collector.
    virtual void membersShown() {}

    // --- Shared steps of the member entry ------------------------------------------------------
    // A member check of the electricity, multibiller and health forms.
    struct MemberCheck {
        QByteArray customerId;    // as sent and stored
        QByteArray product;       // the check's product
        Route route;              // where the check goes
        QByteArray payload;       // behind product and "0"
        QByteArray storedProduct; // pcode of the stored member
        QByteArray reserved;      // reserved_1 of the stored member
        // Not empty: kept beside the stored member (RememberCheckedProduct).
        QByteArray checkedProduct;
        QList<QByteArray> acceptedCodes;
        bool trimName = false;
        // The cells after id and name of the new grid row.
        QList<QByteArray> moreCells;
    };
    // Checks the customer with the host and stores the member; true when one was stored.
    bool checkAndStoreMember(const MemberCheck &Check);
    // The row of the members grid whose column 1, read through Key, equals Id; -1 when none.
    int listedRow(const QByteArray &Id,
                  const std::function<QByteArray(const QByteArray &)> &Key = {}) const;
    // "ID Pelanggan : " + id + " sudah terdapat pada list."
    void showDuplicate(const QByteArray &Id);
    // Appends a member row (cells from column 1) numbered after the last.
    void addGridRow(const QList<QByteArray> &Cells);
    // Takes a member row out of the list and the grid.
    void takeGridRow(int Row);
    void clearGrid();
    // Column 0 numbered 1, 2, ... again.
    void renumber();
    // A cell of the members list as the grid shows it (column 0: the row's number).
    QByteArray cell(int Row, int Column) const;
    static QByteArray trimmedLatin1(const QLineEdit *Edit);

    // A button of the bottom bar, placed left of those added before.
    void addBottomButton(QPushButton *Button);

    void resizeEvent(QResizeEvent *event) override;

private:
    void buildControls();
    // The member's row of the printed list; none: the member is left out of it.
    std::optional<collectivelist::WorkRow> printedRow(int Row);
    std::optional<collectivelist::WorkRow> labourRow(int Row);
    void deregister(const QByteArray &Id, const QByteArray &Code);
    void removeGridRow(int Row);
    void clearFormState();

    CollectiveCategory m_category;
    // The members the grid shows, cells from column 1: read for every decision, the grid never.
    QList<QList<QByteArray>> m_members;
    QByteArray m_collectorText;
    QByteArray m_collectorId;
    int m_selectedRow = -1;
    QByteArray m_selectedId;
    bool m_closedAtCreation = false;
    QList<QPushButton *> m_bottomButtons;
    QGridLayout *m_memberGrid = nullptr;
    bool m_firstLoad = true; // the lists are not loaded yet
    CollectivePrint m_print;
    QList<QWidget *> m_printLocked;
    collectivelist::BillDate m_billDate;
    QList<collectivelist::WorkRow> m_printedRows;
    std::unique_ptr<labour::LabourRequests> m_labour;
};
