/*
 * Keeps a collector's list of health insurance members, adding a mobile number to what the shared
 * list form asks for. The constructor puts that field into the base form's grid. Adding a member
 * cuts the typed number to its key, turns away blanks and duplicates, then hands a filled
 * MemberCheck to the base, which checks and stores it. The mobile number goes out as the reserved
 * value and storedMembers() reads it back from there.
 */
#include "kolektif/u_kolektifBPJSKes.h"

#include "kolektif/localTables.h"

#include "shell/widgetKit.h"

#include "host/serviceEntries.h"

#include "common/typedText.h"

#include "vkunit/vkStrings.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

using namespace kolektif;
using widgetkit::named;

namespace
{
constexpr int NumberLength = 20;
constexpr int KeyLength = 11;
constexpr int MobileLength = 13;
const CollectiveCategory Category{
    "Tf_KolektifBPJSKes",
    " DAFTAR TAGIHAN BPJS KESEHATAN ",
    HealthCategory,
    ServiceEntry::HealthInsurance,
    NumberLength,
    {QStringLiteral("ID PELANGGAN"), QStringLiteral("NAMA"), QStringLiteral("NO HANDPHONE")},
    "NO VA"};
constexpr char EmptyText[] = "KOLEKTOR / ID PELANGGAN / NO HANDPHONE MASIH KOSONG.";
} // namespace

Tf_KolektifBPJSKes::Tf_KolektifBPJSKes(QWidget *parent) : TCollectiveListForm(parent, Category)
{
    txtNoHP = named(new QLineEdit(grpTambahAnggota), "txtNoHP");
    txtNoHP->setMaxLength(MobileLength);
    keepDigitsOnly(txtNoHP);
    memberEntryGrid()->addWidget(new QLabel(QStringLiteral("NO HP"), grpTambahAnggota), 2, 0);
    memberEntryGrid()->addWidget(txtNoHP, 2, 1);

    // Enter walks from the number to the mobile number to the button, so a member can be added
    // without the mouse.
    enterRuns(txtIdpel, [this] { txtNoHP->setFocus(); });
    enterRuns(txtNoHP, [this] { btnTambahAnggota->setFocus(); });
    enterRuns(btnTambahAnggota, [this] { btnTambahAnggota->click(); });
    // The health form lets a blank into a collector name.
    txtNamaKolektor->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9 ]*")), txtNamaKolektor));
    setPrintedList({collectivelist::ListKind::Health, Category.entry, HealthCategory,
                    {"33", "15", "14", "09"}, HealthCategory});
    FormCreate();
}

// "0001234567890" gives "01234567890"; a number of 11 characters or fewer comes back whole.
// Trimming comes first, or trailing blanks would take up places in the key.
QByteArray Tf_KolektifBPJSKes::memberKey(const QByteArray &Number)
{
    return Number.trimmed().right(KeyLength);
}

// The cells follow the category's column titles: number, name, mobile number. A short line yields
// empty cells.
QList<QList<QByteArray>> Tf_KolektifBPJSKes::storedMembers(const QByteArray &CollectorId) const
{
    QList<QList<QByteArray>> rows;
    // idkolektor|idpel|nama|pcode|lunas|status|reserved_1
    for (const QByteArray &row : MembersOfCollector(CollectorId)) {
        const QList<QByteArray> f = row.split('|');
        rows.append({f.value(1), f.value(2).trimmed(), f.value(6)});
    }
    return rows;
}

void Tf_KolektifBPJSKes::membersShown()
{
    txtIdpel->setFocus();
}

void Tf_KolektifBPJSKes::btnTambahAnggotaClick()
{
    const QByteArray mobile = trimmedLatin1(txtNoHP);
    if (chosenCollectorId().trimmed().isEmpty() || trimmedLatin1(txtIdpel).isEmpty() ||
        mobile.isEmpty()) {
        showInfo(EmptyText);
        return;
    }
    const QByteArray id = memberKey(txtIdpel->text().toLatin1());
    // Looked up by the shortened key, before the host is asked, so a repeated member costs no
    // request.
    if (listedRow(id, &memberKey) >= 0) {
        showDuplicate(id);
        return;
    }
    MemberCheck check;
    check.customerId = id;
    check.product = HealthCategory;
    check.route.entry = ServiceEntry::HealthInsurance;
    // The key is padded to 20 characters before "01" is added, making 22 in all.
    check.payload = PadRight(id, 20) + "01";
    check.storedProduct = HealthCategory;
    check.reserved = mobile;
    check.acceptedCodes = {"00", "54", "55", "74", "16", "17", "77", "81", "88", "89"};
    check.trimName = true;
    check.moreCells = {mobile};
    // The fields are emptied only on success; after a failed check the typed values stay for
    // correction.
    if (checkAndStoreMember(check)) {
        txtIdpel->clear();
        txtNoHP->clear();
    }
}
