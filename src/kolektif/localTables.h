// The local collective tables: collectors ("DATA_001.dat"), members of the electricity,
// multibiller and health lists ("DATA_002.dat") and labour-insurance members ("DATA_003.dat"),
// dBASE IV files in ExeFolder(). Every routine opens its table, does its work and closes it;
// a missing or unreadable table gives empty reads, stores nothing and changes nothing.
// Keys and stored texts are trimmed and upper-cased (NormalizeKey). Rows handed to the screens
// join the fields with "|"; numbers as decimal text, logicals as "True"/"False".
// Synchronisation status: 0 in step with the host, 1 added here, 2 deleted here (hidden from
// every list the screens read).
//
// Folder (last parameter everywhere): the tables' folder; empty means ExeFolder().
#pragma once

#include <QByteArray>
#include <functional>
#include <memory>
#include <optional>
#include <QList>
#include <QString>

#include <stdexcept>

inline constexpr char CollectorTableName[] = "DATA_001.dat";
inline constexpr char MemberTableName[] = "DATA_002.dat";
inline constexpr char LabourMemberTableName[] = "DATA_003.dat";

inline constexpr int StatusInStep = 0;
inline constexpr int StatusAdded = 1;
inline constexpr int StatusDeleted = 2;

// A labour row whose JHT flag, period or income is not a value of its kind.
class TableConversionError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

// Text trimmed of blanks and control characters and upper-cased (ASCII letters).
QByteArray NormalizeKey(const QByteArray &Text);

// --- Creation and maintenance ---------------------------------------------------------------

// Creates, empty, each of the three tables that does not exist; existing ones stay as they are.
void CreateLocalTables(const QString &Folder = QString());
// For one of the three table names only: the table is empty afterwards (a new empty file
// renamed over the old one). Any other name does nothing.
void RecreateLocalTable(const QString &FileName, const QString &Folder = QString());
// The lists of one synchronisation; a table whose list did not come keeps its rows.
struct CollectiveLists {
    std::optional<QList<QList<QByteArray>>> collectors;
    std::optional<QList<QList<QByteArray>>> members;
    std::optional<QList<QList<QByteArray>>> labour;
};
// Replaces the tables of the lists that came as one step, each as the Replace functions do: a
// stop leaves all of them old or, once RecoverLocalTables has run, all of them new. False when
// nothing was stored.
bool ReplaceCollectiveTables(const CollectiveLists &Lists, const QString &Folder = QString());
// At start, before the tables are used: completes a replacement that a stop cut short after
// its commit mark, drops one cut short before it, and removes stale copies beside the tables.
void RecoverLocalTables(const QString &Folder = QString());
// Tests: runs between the commit mark and the first rename.
void setTableCommitHook(std::function<void()> Hook);

// Deletes the three tables, those that exist, the mark of their synchronisation and the products
// kept beside them.
void DeleteLocalTables(const QString &Folder = QString());

// The mark beside the tables that a synchronisation has filled them once: tables made at
// start-up but never synchronised hold nothing of the host's lists.
inline constexpr char SynchronisedMarkName[] = "DATA_SYNC.mrk";
bool CollectiveTablesSynchronised(const QString &Folder = QString());
void MarkCollectiveTablesSynchronised(const QString &Folder = QString());
// Deletes a file; any failure is ignored.
void DeleteFileQuietly(const QString &FileName);

// --- Appends (nothing is stored when a condition fails or the table is missing) -------------

// Conditions: the normalised id has exactly 12 characters, name and product code are not empty.
// False also when Status does not fit its field.
bool AddCollector(const QByteArray &CollectorId, const QByteArray &Name,
                  const QByteArray &ProductCode, int Status, const QString &Folder = QString());
// Conditions: collector id of exactly 12 characters, customer id and product code not empty
// (the name may be empty).
bool AddMember(const QByteArray &CollectorId, const QByteArray &CustomerId, const QByteArray &Name,
               const QByteArray &ProductCode, const QByteArray &Reserved, bool Paid, int Status,
               const QString &Folder = QString());
// Row: idkolektor, nik, nama, jht, periode, gaji, id_prov, id_kab, jam_akhir (start of the
// working hours), jam_awal (end), pekerjaan. Conditions: 11 texts, collector id of exactly 12
// and NIK of exactly 16 characters; then jht must be "TRUE"/"FALSE" (any case) and periode and
// gaji decimal numbers, else TableConversionError is thrown and nothing is stored. A number too
// wide for its field gives false.
bool AddLabourMember(const QList<QByteArray> &Row, int Status, const QString &Folder = QString());

// --- Reads ----------------------------------------------------------------------------------

// id + "-" + nama of every collector of that category whose status is not 2.
QList<QByteArray> CollectorsOfProduct(const QByteArray &ProductCode,
                                      const QString &Folder = QString());
// idkolektor|idpel|nama|pcode|lunas|status|reserved_1 of the collector's members (status not 2).
QList<QByteArray> MembersOfCollector(const QByteArray &CollectorId,
                                     const QString &Folder = QString());
// The 11 fields of the collector's labour members (status not 2).
QList<QByteArray> LabourMembersOfCollector(const QByteArray &CollectorId,
                                           const QString &Folder = QString());
// The 11 fields of the last labour member with both keys (status not 2); empty when none.
QByteArray LabourMemberRow(const QByteArray &CollectorId, const QByteArray &Nik,
                           const QString &Folder = QString());
// A labour row with both keys exists, whatever its status. Only the NIK is normalised.
bool LabourMemberExists(const QByteArray &CollectorId, const QByteArray &Nik,
                        const QString &Folder = QString());
// id|nama|pcode of every collector row with that status.
QList<QByteArray> CollectorsWithStatus(int Status, const QString &Folder = QString());
// idkolektor|idpel|nama|pcode|reserved_1 of every member row with that status.
QList<QByteArray> MembersWithStatus(int Status, const QString &Folder = QString());
// The 11 fields of every labour row with that status.
QList<QByteArray> LabourMembersWithStatus(int Status, const QString &Folder = QString());

// --- Status changes (true when a row changed; only the first match, except for members) -----

bool SetCollectorStatus(const QByteArray &CollectorId, int Status,
                        const QString &Folder = QString());
bool SetMemberStatus(const QByteArray &CollectorId, const QByteArray &CustomerId,
                     const QByteArray &ProductCode, int Status, const QString &Folder = QString());
bool SetLabourMemberStatus(const QByteArray &CollectorId, const QByteArray &Nik, int Status,
                           const QString &Folder = QString());

// The member table held open and locked for a run of SetMemberStatus changes (a push makes one
// per member it sent): the table is read once, not once per member. The same first live row
// changes as SetMemberStatus would change. Nothing else writes the table while it lives.
class MemberStatusWriter
{
public:
    explicit MemberStatusWriter(const QString &Folder = QString());
    ~MemberStatusWriter();
    MemberStatusWriter(const MemberStatusWriter &) = delete;
    MemberStatusWriter &operator=(const MemberStatusWriter &) = delete;

    bool set(const QByteArray &CollectorId, const QByteArray &CustomerId,
             const QByteArray &ProductCode, int Status);

    struct Open;

private:
    QString m_folder;
    std::unique_ptr<Open> m_open;
};
// Every member row of the collector; true when at least one changed.
bool SetCollectorMembersStatus(const QByteArray &CollectorId, int Status,
                               const QString &Folder = QString());
// Marks the collector deleted and, when it was found, its members and labour members too.
bool DeleteCollector(const QByteArray &CollectorId, const QString &Folder = QString());

// --- Row deletes: the first matching row removed and the table packed -----------------------

bool DeleteCollectorRow(const QByteArray &CollectorId, const QString &Folder = QString());
bool DeleteMemberRow(const QByteArray &CollectorId, const QByteArray &CustomerId,
                     const QByteArray &ProductCode, const QString &Folder = QString());
bool DeleteLabourMemberRow(const QByteArray &CollectorId, const QByteArray &Nik,
                           const QString &Folder = QString());

// --- Whole-table replacement (the synchronisation's pull) ---------------------------------

// Each replaces one table by the host's rows, every one at status 0 (members not paid), and
// keeps every row whose status is not 0 as it is: such a row is a change the host has not
// confirmed, so a host row with its key is left out and the change goes out again. Keys: the
// collector id; collector id, customer id and product code; collector id and NIK. Host rows that
// fail the append tests or do not fit their fields are skipped; a labour row whose jht, periode
// or gaji does not convert is skipped and written to the program log. The new table is written
// whole and renamed over the old one (a missing or unreadable table is made anew), so a stop at
// any moment leaves the old table or the new one. False (logged) when it cannot be written.
// Rows: id, nama, pcode.
bool ReplaceCollectors(const QList<QList<QByteArray>> &Rows, const QString &Folder = QString());
// Rows: idkolektor, idpel, nama, pcode, reserved_1.
bool ReplaceMembers(const QList<QList<QByteArray>> &Rows, const QString &Folder = QString());
// Rows: the 11 fields of AddLabourMember.
bool ReplaceLabourMembers(const QList<QList<QByteArray>> &Rows, const QString &Folder = QString());

// --- Older bank files -----------------------------------------------------------------------

// Imports "BANK_VNQ_002.dat" into the member table and "BANK_VNQ_001.dat" into the collector
// table (both in Folder), each appended all at once, then deletes each file. Records that fail
// the append tests are skipped; unreadable ones are skipped and logged. A file is kept (and
// the problem logged) only when it cannot be read or deleted or its table cannot take the rows.
// Runs once: a stop at any moment leaves, after the next start's import, each file's rows
// stored exactly once.
void ImportLegacyBankFiles(const QString &Folder = QString());

// For tests that stop the import between its steps.
enum class LegacyImportStep { Staged, LegacyDeleted, Committed };
using LegacyImportStepHook = void (*)(LegacyImportStep Step, const QByteArray &LegacyFileName);
void setLegacyImportStepHook(LegacyImportStepHook Hook);

// --- Stores of the list screens: an add and the row it replaces in one table operation -------

// AddMember (not paid), except that a row with the same three keys marked deleted (status 2),
// which the next synchronisation would drop after sending the add, goes in the same operation.
bool StoreMember(const QByteArray &CollectorId, const QByteArray &CustomerId,
                 const QByteArray &Name, const QByteArray &ProductCode, const QByteArray &Reserved,
                 int Status, const QString &Folder = QString());
// AddLabourMember (its tests and TableConversionError come before any change); the first row
// with the same collector and NIK, whatever its status, goes in the same operation, so the
// member has one row afterwards. A refused row leaves the old one.
bool StoreLabourMember(const QList<QByteArray> &Row, int Status, const QString &Folder = QString());
// A collector row with that id exists, whatever its status and category.
bool CollectorExists(const QByteArray &CollectorId, const QString &Folder = QString());

// --- The product of a multibiller member's check ---------------------------------------------

// The tables and the host's lists keep a multibiller member under the category code; the
// product its member check was made with is kept beside them, in "DATA_002.prd" (one line
// "collector|customer|product" each, written whole), so that its bill is asked of that
// product's host. Keys as NormalizeKey makes them; a later check of the same member replaces
// the product. False when it cannot be written.
inline constexpr char CheckedProductFileName[] = "DATA_002.prd";
// What a member under the category code with no product kept beside it shows instead of a bill.
inline constexpr char UncheckedMemberText[] =
    "PRODUK ANGGOTA BELUM DIKETAHUI, CEK ULANG: HAPUS LALU TAMBAH LAGI DI KOLEKTIF > MULTIBILLER";
bool RememberCheckedProduct(const QByteArray &CollectorId, const QByteArray &CustomerId,
                            const QByteArray &Product, const QString &Folder = QString());
// The product kept for the member; empty when none was kept.
QByteArray CheckedProduct(const QByteArray &CollectorId, const QByteArray &CustomerId,
                          const QString &Folder = QString());
// The product a member's bill is asked under: the stored code, or for the category code the
// product kept beside it (empty when none was kept).
QByteArray MemberBillProduct(const QByteArray &CollectorId, const QByteArray &CustomerId,
                             const QByteArray &StoredCode, const QByteArray &CategoryCode,
                             const QString &Folder = QString());
