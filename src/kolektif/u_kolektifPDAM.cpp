/*
 * Lets members of several product groups share one collector's list. Catalogue rows become combo
 * items that end in a product code; adding a member reads the code back from the chosen item,
 * picks the route by it and hands it on as the product to check, store and show. After that the
 * row's own product cell answers for the member, whatever the combo then shows.
 */
#include "kolektif/u_kolektifPDAM.h"

#include "kolektif/localTables.h"

#include "shell/widgetKit.h"

#include "host/u_DM.h"

#include "common/typedText.h"

#include "vkunit/vkStrings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

using namespace kolektif;
using widgetkit::named;

namespace
{
constexpr int IdLength = 12;
constexpr int ItemGap = 150;
constexpr int CodeLength = 6;
const CollectiveCategory Category{
    "Tf_KolektifPDAM",
    " DAFTAR TAGIHAN MULTIBILLER ",
    MultibillerCategory,
    0,
    IdLength,
    {QStringLiteral("ID PELANGGAN"), QStringLiteral("NAMA"), QStringLiteral("KODE PRODUK")}};
constexpr char EmptyText[] = "KOLEKTOR / ID PELANGGAN / JENIS PRODUK MASIH KOSONG.";
} // namespace

Tf_KolektifPDAM::Tf_KolektifPDAM(QWidget *parent) : TCollectiveListForm(parent, Category)
{
    cbxProduk = named(new QComboBox(grpTambahAnggota), "cbxProduk");
    widgetkit::showCodesInColumn(cbxProduk);
    memberEntryGrid()->addWidget(new QLabel(QStringLiteral("PRODUK"), grpTambahAnggota), 2, 0);
    memberEntryGrid()->addWidget(cbxProduk, 2, 1);
    connect(cbxProduk, &QComboBox::currentIndexChanged, this,
            guarded([this] { cbxTambahAnggotaChange(); }));

    // Enter does nothing up to 3 characters; btnTambahAnggotaClick itself refuses only a blank ID.
    enterRuns(txtIdpel, guarded([this] {
                  if (txtIdpel->text().size() > 3)
                      btnTambahAnggotaClick();
              }));
    // No key filter on this form: the lists' separators are refused instead.
    guardTypedText(txtNamaKolektor, QStringLiteral("Nama Kolektor"), messageBoxReport("F20:I-TR"),
                   {.refused = CollectorNameRefused});
    // Each row's inquiry goes to its product's host; the deregistration names the category.
    setPrintedList({collectivelist::ListKind::Multibiller, 0, {}, {"65", "33"}, MultibillerCategory});
    // Comes last: cbxProduk exists by now, and virtual calls reach this class's overrides, which
    // they would not from the base constructor.
    FormCreate();
}

QByteArray Tf_KolektifPDAM::productItem(const QByteArray &Row)
{
    return QByteArray(Row).replace("|", QByteArray(ItemGap, ' '));
}

// A code shorter than 6 brings blanks of the gap along, so the caller trims: "ABC|1234" gives two
// blanks and "1234".
QByteArray Tf_KolektifPDAM::productOf(const QByteArray &Item)
{
    return Item.right(CodeLength);
}

void Tf_KolektifPDAM::fillEntryLists()
{
    QStringList items;
    const auto add = [&items](const QList<QByteArray> &rows, bool gapAfter) {
        for (const QByteArray &row : rows)
            items.append(QString::fromLatin1(productItem(row)));
        // The blank item parts the groups; choosing it yields an empty product, which
        // btnTambahAnggotaClick refuses.
        if (gapAfter)
            items.append(QString());
    };
    add(dataModule().LoadMultifinanceList(), true);
    add(dataModule().LoadTelecomList(), true);
    add(dataModule().LoadPayTvList(false), true);
    add(dataModule().LoadPdamList(), false);
    // Filling an empty combo already selects an item, so without the block cbxTambahAnggotaChange
    // would run halfway through.
    const QSignalBlocker block(cbxProduk);
    cbxProduk->addItems(items);
    cbxProduk->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

QByteArray Tf_KolektifPDAM::storedProductOf(int Row) const
{
    return cell(Row, 3);
}

// The cell alone may hold just the category code, so collector and customer ID go along with it.
QByteArray Tf_KolektifPDAM::billProductOf(int Row) const
{
    return MemberBillProduct(chosenCollectorId(), cell(Row, 1), cell(Row, 3), MultibillerCategory);
}

void Tf_KolektifPDAM::btnTambahAnggotaClick()
{
    const QByteArray id = txtIdpel->text().toLatin1();
    const QByteArray product = productOf(cbxProduk->currentText().toLatin1()).trimmed();
    if (chosenCollectorId().trimmed().isEmpty() || id.trimmed().isEmpty() || product.isEmpty()) {
        showInfo(EmptyText);
        return;
    }
    // The ID alone is looked up: the same ID under a second product counts as a duplicate too.
    if (listedRow(id) >= 0) {
        showDuplicate(id);
        return;
    }
    MemberCheck check;
    check.customerId = id;
    check.product = product;
    // The product's own host, as every screen of the product reaches it.
    check.route = Route::forProduct(product);
    check.payload = PadRight(id, 20) + "00";
    check.storedProduct = product;
    check.checkedProduct = product;
    check.reserved = "reserved_1";
    check.acceptedCodes = {"00", "54", "60", "61", "62", "64", "87", "88"};
    check.moreCells = {product};
    // After a failed check the ID stays in the field, ready to be corrected.
    if (checkAndStoreMember(check))
        txtIdpel->clear();
}
