/*
 * Adds customers to a collector's list under one fixed product and host entry, so no row needs a
 * product cell of its own. The constructor sets up the inputs and the printed list before
 * FormCreate. Adding refuses blanks first, then IDs already listed, and only then passes the
 * member to checkAndStoreMember.
 */
#include "kolektif/u_kolektifPLN.h"

#include "host/serviceEntries.h"

#include "vkunit/vkStrings.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

using namespace kolektif;

namespace
{
constexpr int IdLength = 12;
const CollectiveCategory Category{"Tf_Kolektif",
                                  " DAFTAR TAGIHAN PLN ",
                                  ElectricityCategory,
                                  ServiceEntry::ElectricityPostpaid,
                                  IdLength,
                                  {QStringLiteral("ID PELANGGAN"), QStringLiteral("NAMA")}};
} // namespace

Tf_Kolektif::Tf_Kolektif(QWidget *parent) : TCollectiveListForm(parent, Category)
{
    // Enter acts on exactly 12 characters, so 11 do nothing; btnTambahAnggotaClick itself tests
    // only for a blank ID.
    enterRuns(txtIdpel, guarded([this] {
                  if (txtIdpel->text().size() == IdLength)
                      btnTambahAnggotaClick();
              }));
    // Holds typed and pasted names to letters and digits; text set by setText is not checked.
    txtNamaKolektor->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9]*")), txtNamaKolektor));
    setPrintedList({collectivelist::ListKind::Electricity, Category.entry, ElectricityCategory,
                    {"33", "15", "14", "09"}, ElectricityCategory});
    FormCreate();
}

void Tf_Kolektif::btnTambahAnggotaClick()
{
    const QByteArray id = txtIdpel->text().toLatin1();
    if (chosenCollectorId().trimmed().isEmpty() || id.trimmed().isEmpty()) {
        showInfo(NoCollectorOrIdText);
        return;
    }
    if (listedRow(id) >= 0) {
        showDuplicate(id);
        return;
    }
    MemberCheck check;
    check.customerId = id;
    check.product = ElectricityCategory;
    check.route.entry = ServiceEntry::ElectricityPostpaid;
    // A 12-character ID is filled up to 20 and "00" follows, 22 characters in all.
    check.payload = PadRight(id, 20) + "00";
    check.storedProduct = ElectricityCategory;
    check.reserved = "reserved_1";
    check.acceptedCodes = {"00", "54", "55", "74", "16", "17", "77", "81", "88", "89"};
    if (checkAndStoreMember(check))
        txtIdpel->clear();
}
