// The paid-bill check of the reprint screen, below its widgets: the customer ID as it is sent,
// the two "502" queries, the count of the count answer, one paid bill read from a record
// answer (every slice within bounds), the list of found bills and its rules (duplicates,
// removal, the log line before a reprint) and the screen's texts.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QDate>
#include <QList>

#include <optional>

namespace paidcheck
{

inline constexpr char InfoCode[] = "F20:I-TR";
inline constexpr int InfoNumber = 100;
inline constexpr int IdMaxLength = 50; // what the ID field holds
inline constexpr int QueryIdWidth = 20;
inline constexpr int QueryLength = 37;
inline constexpr char CopyName[] = "COPY";

inline constexpr char EmptyIdText[] = "\r\r\nSilahkan masukkan \"CustomerID\" terlebih dahulu!";
inline constexpr char IncompleteIdText[] =
    "\r\r\nId pelanggan kurang lengkap, periksa id pelanggan kembali.";
inline constexpr char LookupFailedText[] = "cetak ulang gagal, coba lagi";
inline constexpr char CheckFailedText[] = "GAGAL MEMPROSES RESPONSE";
inline constexpr char NoSelectionText[] = "Pilih CustumerID yang akan dihapus dari LIST";
inline constexpr char NothingDeletedText[] = "TIDAK ADA DATA YANG DIHAPUS";
inline constexpr char NothingToPrintText[] = "Tidak ada data yang akan dicetak Ulang";
inline constexpr char DoneText[] = "PROSES CETAK ULANG SELESAI";
inline constexpr char CopiesFailedText[] =
    "ADA STRUK YANG GAGAL DICETAK, DATANYA MASIH ADA DI LIST.";

// "Customer ID : " + Id + " sudah terdapat pada list !!!"
QByteArray duplicateText(const QByteArray &Id);

// The typed ID as it is looked up. With a "/" it is rebuilt from its first four parts, the
// second blank-padded or cut to three characters; fewer parts are incomplete.
struct CustomerId {
    enum class Check { Ok, Empty, Incomplete };
    Check check = Check::Empty;
    QByteArray id;
    bool ok() const { return check == Check::Ok; }
};
CustomerId customerId(const QByteArray &Typed);

// Field 48 of the count query: nine zeros, the ID blank-padded or cut to 20, the date ddMMyyyy.
QByteArray countQuery(const QByteArray &Id, const QDate &Date);
// Field 48 of record query N: N in three digits, characters 4 to 9 of the count answer's field 48
// as they came, then the ID and the date as in the count query.
QByteArray recordQuery(int N, const QByteArray &CountField48, const QByteArray &Id,
                       const QDate &Date);
// Characters 4 to 6 of the count answer's field 48; 0 when they are no positive number.
int paymentCount(const QByteArray &CountField48);

// A private-data record whose first six characters are no number above 0 is read as product
// "400001", so that it lays out one unique number.
QByteArray privateDataForLayout(const QByteArray &Field48);

// One paid bill of the list, kept as values beside the grid; body is the record answer without
// its two exchange characters, printed again from these bytes.
struct PaidBillRow {
    QByteArray customerId; // the first unique number, 20 characters as received
    QByteArray name;       // trimmed
    QByteArray amount;     // grouped
    QByteArray adminFee;   // grouped
    QByteArray total;      // field 4, grouped
    QByteArray date;       // dd-mm-yyyy
    QByteArray body;
    QByteArray ids;        // the hidden column 8: empty, and it stays with its grid row
    QByteArray period = "BLTH";

    bool operator==(const PaidBillRow &) const = default;
};

// The grid's ten columns for a row numbered Number.
QByteArrayList rowCells(const PaidBillRow &Row, int Number);

// The row of one record answer ("XX" + body) of the lookup of Id, or nothing when none came or
// it cannot be unpacked. Fields 42 and 45 are not looked at; a private-data record too short for
// its items leaves them empty, and one without a unique number lists Id as it was asked (padded
// to 20), so that the row says whose it is and the same customer is caught as listed.
std::optional<PaidBillRow> readRecord(const QByteArray &Answer, const QByteArray &Id);

// The text of a record answer that is refused (field 39 given and not "00"): its field 62, else
// its field 48, else the lookup's failure text; empty for any other answer. A refused record is
// shown as this text, never as a row.
QByteArray recordRefusal(const QByteArray &Answer);

// Whether a listed row's ID, trimmed, is Id (case counts).
bool listed(const QList<PaidBillRow> &Rows, const QByteArray &Id);

// Removes the row numbered Number (1 for the first): the rows below move up, each leaving its
// ids behind with its place. False, and nothing changes, for a number of 0 or less or past the
// last row.
bool removeRow(QList<PaidBillRow> &Rows, int Number);

// "siap cetak cek pelunasan: " and the listed IDs, trimmed, joined by ", ".
QByteArray reprintLogLine(const QList<PaidBillRow> &Rows);

} // namespace paidcheck
