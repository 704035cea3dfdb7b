// Branchless banking below the screens: the account check's payload and the reading of its
// answer, the account opening's field 48, its 29 customer items and how they are split over
// fields 120 and 119, the occupations, the name and phone splits, the photo server's endpoint
// and the rules of the chosen photos. The pictures themselves are read and written by the data
// module (TDM::ResizeJpeg, TDM::ConvertPngToJpeg).
#pragma once

#include "transaction/hostAnswer.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// The products: the opening, the deposit and the withdrawal checks and payments (the transfer's
// are in branchlessBanks.h).
inline constexpr char OpeningProduct[] = "770011";
inline constexpr char DepositProduct[] = "770021";
inline constexpr char WithdrawalProduct[] = "770031";

// An account number shorter than this is refused before a check.
inline constexpr int MinimumAccountLength = 10;
// A phone number holds at most this many digits (two items of 4 and 10).
inline constexpr int PhoneDigits = 14;
// The address memo's limit.
inline constexpr int AddressLength = 500;

// --- Account check --------------------------------------------------------------------------
// The account blank-padded or cut to 20, then "A4".
QByteArray checkPayload(const QByteArray &Account);

// What an accepted check shows and the payment is built on: the memo's lines (field 62 split at
// "|"), the admin fee of the field-48 record and the total of field 4.
struct CheckAnswer {
    QByteArrayList lines;
    qint64 adminFee = 0;
    qint64 total = 0;
    // What moves besides the fee: the cash a withdrawal hands out.
    qint64 cash() const { return total - adminFee; }
};
// Nullopt when field 4 or the record's admin fee is no amount (empty, not digits only, or more
// than a rupiah amount holds), or when the total leaves nothing beside the fee (a total of 0).
std::optional<CheckAnswer> readCheckAnswer(const THostAnswer &Answer);

// A withdrawal names the cash to hand out in its confirmation and in its end box.
QByteArray withdrawalQuestion(const QByteArray &Question, qint64 Cash);
QByteArray withdrawalDoneText(qint64 Cash);

// --- The photo server ------------------------------------------------------------------------
// Field 62 of the echo "002" as "host:port" with a non-empty host and a port from 1 to 65535,
// trimmed; nullopt for anything else.
std::optional<QByteArray> photoServerEndpoint(const QByteArray &Field62);

// --- Photos ----------------------------------------------------------------------------------
inline constexpr int MinimumPhotoSide = 300; // both sides at least this
inline constexpr int ResizeAboveSide = 1600; // both sides above this: resized

enum class PhotoKind { None, Jpeg, Png };
// By the name's extension, in any case: ".jpg", ".jpeg", ".png".
PhotoKind photoKindOfName(const QString &FileName);
// The file-chooser filter: the three extensions in any case.
QString photoFilter();
// The name the copy of a chosen photo gets in the program's temporary folder: Stem + ".jpg" or
// ".png" (lower case, so that the converted copy is the one uploaded).
QString photoCopyName(const QString &Stem, PhotoKind Kind);
// The two names the photos get on the server, from the trimmed KTP number and the time tag
// "hhmmsszzz".
QByteArray idPhotoName(const QByteArray &Ktp, const QDateTime &Now);
QByteArray facePhotoName(const QByteArray &Ktp, const QDateTime &Now);

// --- Opening -----------------------------------------------------------------------------------
struct OccupationItem {
    const char *name;
    const char *code; // two digits
};
// The 23 occupations in list order.
const QList<OccupationItem> &occupations();
// A list item: the name, blanks pushing the code far right, " - " and the code.
QByteArray occupationItem(const OccupationItem &Occupation);
// The code of an item: its last two characters.
QByteArray occupationCodeOfItem(const QByteArray &Item);

// First, middle and last name: one word is all three; two words give word 1, then word 2
// twice; more give word 1, the middle words each followed by one blank, and the last word.
struct NameParts {
    QByteArray first;
    QByteArray middle;
    QByteArray last;
};
NameParts splitName(const QByteArray &Name);
// A phone as two items: its first 4 characters, then characters 5 to 14.
QByteArrayList splitPhone(const QByteArray &Phone);

// Field 48 of the opening (171 characters): "7700110", the KTP blank-padded or cut to 20, "A2",
// "ddMMyyyyhhmmss", the name blank-padded or cut to 30, the first deposit zero-padded to 12,
// then 86 zeros.
QByteArray openingData48(const QByteArray &Ktp, const QDateTime &Now, const QByteArray &Name,
                         qint64 FirstDeposit);

// What the opening sends of the customer, as typed or chosen.
struct OpeningCustomer {
    QByteArray name;
    QByteArray birthPlace;
    QDate birthDate;
    int sex = -1;     // 0 PRIA, 1 WANITA; -1 not chosen
    int marital = -1; // 0 BELUM MENIKAH, 1 SUDAH MENIKAH; -1 not chosen
    QByteArray occupationCode;
    QByteArray homePhone;
    QByteArray officePhone;
    QByteArray mobilePhone;
    QByteArray fax;
    QByteArray provinceCode;
    QByteArray regencyCode;
    QByteArray districtCode;
    QByteArray villageCode;
    QByteArray address;
    QByteArray zipCode;
    QByteArray income;       // as shown, grouped with "."
    QByteArray firstDeposit; // as shown
    QDate idExpiry;
    QByteArray idPhotoName;
    QByteArray facePhotoName;
    QByteArray pin;
};
// The 29 items joined by "|".
QByteArray customerData(const OpeningCustomer &Customer);

// Customer data over two fields whose three-digit lengths carry 999 characters each: field 120
// its first 999 characters, field 119 the rest (field 120 empty when it fits in 119).
inline constexpr int CustomerFieldLength = 999;
struct CustomerFields {
    QByteArray data119;
    QByteArray data120;
};
// Nullopt for more than two fields hold.
std::optional<CustomerFields> splitCustomerData(const QByteArray &Data);
// "DATA NASABAH TERLALU PANJANG (" + n + " KARAKTER, MAKSIMAL 1998)".
QByteArray customerDataTooLongText(qsizetype Length);
