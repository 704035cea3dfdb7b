/*
 * Turns what the branchless banking screens collect into the host's payloads and reads the host's
 * answers back. The functions keep no state; the time comes in as a parameter. For an opening,
 * splitName and splitPhone feed customerData, whose result splitCustomerData spreads over two
 * fields, while openingData48 builds the fixed-width field beside it. The readers return nullopt
 * on input they cannot use, so a caller has to test the result before going on. Widths and item
 * order are the format itself: a change shifts what follows.
 */
#include "products/branchless.h"

#include "host/classColZuv.h"
#include "host/hostChannel.h"

#include "products/payTvProducts.h"

#include "vkunit/vkStrings.h"
#include "vkunit/vkUtility.h"

#include <QFileInfo>

namespace
{

constexpr int AccountWidth = 20;
constexpr int KtpWidth = 20;
constexpr int NameWidth = 30;
constexpr int AmountWidth = 12;
// Brings the opening's field 48 to its 171 characters: 6 + 1 + 20 + 2 + 14 + 30 + 12 + 86. A
// change of one width has to be balanced here.
constexpr int OpeningTailZeros = 86;
constexpr int OccupationNameWidth = 100;

// An invalid date gives an empty text, so its item in the customer data stays in place but empty.
QByteArray dayText(const QDate &Day)
{
    return Day.toString(QStringLiteral("ddMMyyyy")).toLatin1();
}

QByteArray rupiahText(qint64 Amount)
{
    return "Rp. " + GroupThousands(QByteArray::number(Amount));
}

QByteArray timeTag(const QDateTime &Now)
{
    return Now.toString(QStringLiteral("HHmmsszzz")).toLatin1();
}

} // namespace

QByteArray checkPayload(const QByteArray &Account)
{
    return PadRight(Account, AccountWidth) + "A4";
}

std::optional<CheckAnswer> readCheckAnswer(const THostAnswer &Answer)
{
    // Both amounts are tested for presence before they are compared. A total of 102500 with a fee
    // of 2500 passes and leaves 100000 as cash; a total of 2500 with that fee is refused.
    const std::optional<qint64> total = paytv::wholeAmount(Answer.field(4));
    TColZUV record(1);
    record.ParsePrivateData(Answer.field(48));
    const std::optional<qint64> fee = paytv::wholeAmount(record.AdminFee);
    // A payment on a total of 0 would move nothing while the cashier holds the cash.
    if (!total || !fee || *total <= *fee)
        return std::nullopt;
    CheckAnswer check;
    check.lines = Answer.field(62).split('|');
    check.adminFee = *fee;
    check.total = *total;
    return check;
}

QByteArray withdrawalQuestion(const QByteArray &Question, qint64 Cash)
{
    return Question + "\r\nUANG TUNAI UNTUK NASABAH: " + rupiahText(Cash);
}

QByteArray withdrawalDoneText(qint64 Cash)
{
    return "\r\nTRANSAKSI SELESAI\r\nSERAHKAN UANG TUNAI KEPADA NASABAH: " + rupiahText(Cash);
}

std::optional<QByteArray> photoServerEndpoint(const QByteArray &Field62)
{
    const QByteArray text = Field62.trimmed();
    const qsizetype colon = text.indexOf(':');
    // No colon gives -1 and an empty host gives 0, both refused here; so is a second colon. " host
    // : 8080 " comes out as "host:8080".
    if (colon <= 0 || text.indexOf(':', colon + 1) >= 0)
        return std::nullopt;
    const QByteArray host = text.left(colon).trimmed();
    quint16 port = 0;
    if (host.isEmpty() || !hostchannel::parsePort(text.mid(colon + 1).trimmed(), &port))
        return std::nullopt;
    return host + ":" + QByteArray::number(port);
}

PhotoKind photoKindOfName(const QString &FileName)
{
    const QString suffix = QFileInfo(FileName).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return PhotoKind::Jpeg;
    if (suffix == QLatin1String("png"))
        return PhotoKind::Png;
    return PhotoKind::None;
}

QString photoFilter()
{
    return QStringLiteral("FOTO(JPG,JPEG,PNG) (*.[jJ][pP][eE][gG] *.[jJ][pP][gG] *.[pP][nN][gG])");
}

QString photoCopyName(const QString &Stem, PhotoKind Kind)
{
    return Stem + (Kind == PhotoKind::Png ? QStringLiteral(".png") : QStringLiteral(".jpg"));
}

QByteArray idPhotoName(const QByteArray &Ktp, const QDateTime &Now)
{
    // The "_ktp_reg_" part keeps this name apart from the face photo's when both carry the same
    // number and time tag.
    return "HXL_" + Ktp.trimmed() + "_ktp_reg_" + timeTag(Now) + ".jpg";
}

QByteArray facePhotoName(const QByteArray &Ktp, const QDateTime &Now)
{
    return "HXL_" + Ktp.trimmed() + "_" + timeTag(Now) + ".jpg";
}

const QList<OccupationItem> &occupations()
{
    // Position and code part at the end: the 23rd item has code "99", so take the code from the
    // item and not from its index.
    static const QList<OccupationItem> items = {
        {"Pegawai Negeri", "01"},     {"Pegawai Swasta", "02"},
        {"Pegawai BUMN/BUMD", "03"},  {"TNI/Polri", "04"},
        {"Pengusaha", "05"},          {"Pedagang", "06"},
        {"Petani/Nelayan", "07"},     {"Pelajar/Mahasiswa", "08"},
        {"Ibu Rumah Tangga", "09"},   {"Tidak Bekerja", "10"},
        {"Karyawan/Karyawati", "11"}, {"Wiraswasta", "12"},
        {"Pejabat Negara", "13"},     {"Akuntan", "14"},
        {"Pengacara/Notaris", "15"},  {"Profesi", "16"},
        {"Pensiunan", "17"},          {"Dosen/Guru Swasta", "18"},
        {"Dosen/Guru Negeri", "19"},  {"Dokter", "20"},
        {"Pegawai WKE", "21"},        {"Unit Afiliasi WKE", "22"},
        {"Lain-lain", "99"},
    };
    return items;
}

QByteArray occupationItem(const OccupationItem &Occupation)
{
    // The code has to stay last and two characters long, because occupationCodeOfItem cuts it off
    // the end again.
    return PadRight(Occupation.name, OccupationNameWidth) + " - " + Occupation.code;
}

QByteArray occupationCodeOfItem(const QByteArray &Item)
{
    return Item.right(2);
}

NameParts splitName(const QByteArray &Name)
{
    // simplified() folds runs of blanks, so no empty word arises. "A B C D" gives "A", "B C " and
    // "D", the middle part keeping its trailing blank; an empty name gives three empty parts.
    const QByteArrayList words = Name.simplified().split(' ');
    if (words.size() == 1)
        return {Name.simplified(), Name.simplified(), Name.simplified()};
    if (words.size() == 2)
        return {words[0], words[1], words[1]};
    NameParts parts{words.first(), {}, words.last()};
    for (qsizetype i = 1; i + 1 < words.size(); ++i)
        parts.middle += words[i] + ' ';
    return parts;
}

QByteArrayList splitPhone(const QByteArray &Phone)
{
    // Two items come back even for a short number, which keeps the item count fixed: "0123456"
    // gives "0123" and "456", "012" gives "012" and an empty item.
    return {Phone.left(4), Phone.mid(4, 10)};
}

QByteArray openingData48(const QByteArray &Ktp, const QDateTime &Now, const QByteArray &Name,
                         qint64 FirstDeposit)
{
    return QByteArray(OpeningProduct) + "0" + PadRight(Ktp, KtpWidth) + "A2" +
           Now.toString(QStringLiteral("ddMMyyyyHHmmss")).toLatin1() + PadRight(Name, NameWidth) +
           ZeroPad(QByteArray::number(FirstDeposit), AmountWidth) +
           QByteArray(OpeningTailZeros, '0');
}

QByteArray customerData(const OpeningCustomer &C)
{
    const NameParts name = splitName(C.name);
    // The host's order, not the struct's: 6 items, two phones of 2, date and marital state, two
    // more phones, then 13, which makes 29. Sex and marital state must be chosen before, or "-1"
    // is sent.
    QByteArrayList items{
        name.first,      name.middle, name.last, C.birthPlace, QByteArray::number(C.sex),
        C.occupationCode};
    items += splitPhone(C.homePhone);
    items += splitPhone(C.officePhone);
    items += {dayText(C.birthDate), QByteArray::number(C.marital)};
    items += splitPhone(C.mobilePhone);
    items += splitPhone(C.fax);
    items += {C.provinceCode, C.districtCode,  C.address,      C.regencyCode, C.villageCode,
              C.zipCode,      C.income,        C.firstDeposit, "1",           dayText(C.idExpiry),
              C.idPhotoName,  C.facePhotoName, C.pin};
    return items.join('|');
}

std::optional<CustomerFields> splitCustomerData(const QByteArray &Data)
{
    // 999 characters go to field 119 alone; 1000 put the first 999 in field 120 and the last one
    // in 119; 1999 are refused. Field 120 therefore comes first when the text is joined again.
    if (Data.size() > 2 * CustomerFieldLength)
        return std::nullopt;
    if (Data.size() <= CustomerFieldLength)
        return CustomerFields{Data, {}};
    return CustomerFields{Data.mid(CustomerFieldLength), Data.left(CustomerFieldLength)};
}

QByteArray customerDataTooLongText(qsizetype Length)
{
    return "DATA NASABAH TERLALU PANJANG (" + QByteArray::number(Length) + " KARAKTER, MAKSIMAL " +
           QByteArray::number(2 * CustomerFieldLength) + ")";
}
