/*
 * Describes the whole menu in three constant tables, for bars, items and actions, and offers
 * lookups over them. An item points to its bar by tag and to its action by name, so the path from
 * a click to a screen is item, action name, actionSpec(), then the screen class in that row.
 * Nothing but equal text ties an item to its action: a name changed in one table must be changed
 * in the other. The spans and pointers handed out refer to static arrays, so they stay valid while
 * the program runs and must not be freed.
 */
#include "shell/menuTable.h"

#include "host/serviceEntries.h"

namespace menutable
{

namespace
{

using ER = EntryRule;
namespace SE = ServiceEntry;

// Columns are the tag, two names and the caption. Items refer to a bar by its tag and not by its
// position here, so the tags must stay unique: barSpec() returns the first match.
constexpr MenuBarSpec bars[] = {
    {BarPln, "mnPLN", "containerPLN", "LISTRIK PLN"},
    {BarMultibil, "mnMultibil", "containerMultibil", "MULTIBILLER"},
    {BarLaporan, "mnLaporan", "containerLap", "LAPORAN"},
    {BarUtility, "mnUtility", "containerUtility", "UTILITY"},
    {BarKolektif, "mnKolektif", "containerKolektif", "DAFTAR TAGIHAN"},
    {BarSetting, "mnSetting", "containerSetting", "SETTING KONEKSI"},
    {BarRegistrasi, "mnRegistrasi", "containerRegistrasi", "REGISTRASI"},
    {BarBpjs, "mnBPJS", "containerBPJS", "BPJS"},
    {BarMultiPayment, "mnMultiPayment", "containerMultipayment", "MULTIPAYMENT"},
    {BarLakuPandai, "mnLakuPandai", "containerlakuPandai", "LAKU PANDAI"},
};

// name, opens, entry rule, entry, footer, fit, train flag
constexpr MenuActionSpec actions[] = {
    {"actPLNPostpaidVX", "Tf_pln_postpaidvx", ER::Fixed, SE::ElectricityPostpaid, true, true,
     false},
    {"actPLNPrepaidVX", "TF_plnprepaidvx", ER::PrepaidByItemTag, SE::None, true, false, false},
    {"actPLNNonTaglisVX", "TF_plnprepaidvx", ER::Fixed, SE::ElectricityNonBill, true, false, false},
    {"actPLNPostpaidVXDetail", "Tf_pln_postpaidvxDetail", ER::Fixed, SE::ElectricityPostpaid, true,
     false, false},
    {"actBayarMudahPLN", "Tf_PaymentKolektifPLN", ER::None, SE::None, false, true, false},
    {"actAsuransi", "Tf_Asuransi", ER::Fixed, SE::Insurance, false, false, false},
    {"actMultiFinance", "Tf_MultiFinance", ER::Fixed, SE::Multifinance, true, false, false},
    {"actPDAM", "Tf_pdam", ER::None, SE::None, false, true, false},
    {"actPulsaPrabayar", "Tf_praindosat", ER::Fixed, SE::Airtime, false, false, false},
    {"actTelevisi", "Tf_Televisi", ER::Fixed, SE::PayTv, true, false, false},
    {"actTelkomunikasi", "Tf_Telkomunikasi", ER::Fixed, SE::Telecom, false, true, false},
    {"actBayarMudahMB", "Tf_PaymentKolektifMB", ER::None, SE::None, false, true, false},
    {"actKAI", "Tf_kai", ER::Fixed, SE::OldTrain, false, true, true},
    {"actKAISeat", "Tf_kaiBaru", ER::Fixed, SE::NewTrain, false, true, true},
    {"actVoucherGame", "Tf_VoucherGame", ER::Fixed, SE::GameVoucher, true, false, false},
    {"actTiketPesawat", "Tf_pesawat", ER::Fixed, SE::Plane, false, true, false},
    {"actRekapMultibillFTP", "Tf_LapMultibillerFTP", ER::None, SE::None, false, false, false},
    {"actWebReport", nullptr, ER::None, SE::None, false, false, false},
    {"acCekPelunasan", "TF_cekpelunasan", ER::None, SE::None, false, false, false},
    {"acIklan", nullptr, ER::None, SE::None, false, false, false},
    {"acLockSistem", nullptr, ER::None, SE::None, false, false, false},
    {"acGantiPass", nullptr, ER::None, SE::None, false, false, false},
    {"acUpdateSistem", nullptr, ER::None, SE::None, false, false, false},
    {"acRefreshBlokPP", nullptr, ER::None, SE::None, false, false, false},
    {"actSetorUangFtp", "TF_InputBuktiSetorFtp", ER::None, SE::None, false, false, false},
    {"actTiketDeposit", "Tf_TiketDeposit", ER::None, SE::None, true, false, false},
    {"actKolektif", "Tf_Kolektif", ER::None, SE::None, false, true, false},
    {"actKolektifPdam", "Tf_KolektifPDAM", ER::None, SE::None, false, true, false},
    {"actKolektifBpjsKes", "Tf_KolektifBPJSKes", ER::None, SE::None, false, true, false},
    {"actBPJSTK", "Tf_KolektifBPPJSTK", ER::None, SE::None, false, true, false},
    {"acKonfig", "Tf_konfigClient", ER::None, SE::None, false, false, false},
    {"actKoneksi1", nullptr, ER::None, SE::None, false, false, false},
    {"actKoneksi2", nullptr, ER::None, SE::None, false, false, false},
    {"actKoneksi3", nullptr, ER::None, SE::None, false, false, false},
    {"actKoneksi4", nullptr, ER::None, SE::None, false, false, false},
    {"actRegisterMobile", "Tf_RegistrasiMobile", ER::None, SE::None, true, false, false},
    {"actEditProfil", "Tf_EditProfile", ER::None, SE::None, true, false, false},
    {"actBPJSKesehatan", "Tf_BPJSKesehatan", ER::Fixed, SE::HealthInsurance, false, false, false},
    {"actBPJSKetenagakerjaan", "Tf_BPJSKetenagakerjaan", ER::Fixed, SE::LabourInsurance, true,
     false, false},
    {"actBayarMudahBPJS", "Tf_PaymentKolektifBPJSKes", ER::None, SE::None, false, true, false},
    {"actBayarMudahBPJSTK", "Tf_PaymentKolektifBPJSTK", ER::None, SE::None, false, true, false},
    // The MULTIPAYMENT bar has no items: a click on the bar itself runs this.
    {"mnMultiPayment", "Tf_multipayment", ER::None, SE::None, false, true, false},
    {"actLPSavingAccount", "Tf_SavingAccount", ER::Fixed, SE::Branchless, false, false, false},
    {"actLPTransfer", "Tf_TransferUang", ER::Fixed, SE::Branchless, false, false, false},
};

// bar, caption, Tag, action, enabled at design, hint
constexpr MenuItemSpec items[] = {
    {BarPln, "PLN POSTPAID", 0, "actPLNPostpaidVX", true, nullptr},
    {BarPln, "PLN PREPAID", 1, "actPLNPrepaidVX", true, nullptr},
    {BarPln, "PLN NONTAGLIS", 2, "actPLNNonTaglisVX", true, nullptr},
    {BarPln, "PLN POSTPAID", 0, "actPLNPostpaidVXDetail", true, nullptr},
    {BarPln, "BAYAR MUDAH PLN", 0, "actBayarMudahPLN", true, nullptr},

    {BarMultibil, "ASURANSI", 0, "actAsuransi", true, nullptr},
    {BarMultibil, "CICILAN / MULTI FINANCE", 0, "actMultiFinance", true, nullptr},
    {BarMultibil, "PDAM", 0, "actPDAM", true, nullptr},
    {BarMultibil, "PULSA PRABAYAR", 0, "actPulsaPrabayar", true, nullptr},
    {BarMultibil, "TELEVISI", 0, "actTelevisi", true, nullptr},
    {BarMultibil, "TELEKOMUNIKASI", 0, "actTelkomunikasi", true, nullptr},
    {BarMultibil, "BAYAR MUDAH MULTIBILL", 0, "actBayarMudahMB", true, nullptr},
    {BarMultibil, "TIKET KERETA API", 0, "actKAI", true, nullptr},
    {BarMultibil, "TIKET KERETA API", 0, "actKAISeat", true, nullptr},
    {BarMultibil, "VOUCHER GAME", 0, "actVoucherGame", true, nullptr},
    {BarMultibil, "TIKET PESAWAT", 0, "actTiketPesawat", true, nullptr},
    {BarMultibil, "", 3, "actPLNPrepaidVX", true, nullptr},
    {BarMultibil, "", 0, nullptr, true, nullptr},

    {BarLaporan, "", 0, nullptr, false, nullptr},
    {BarLaporan, "", 0, nullptr, false, nullptr},
    {BarLaporan, "PELUNASAN", 0, "actRekapMultibillFTP", true, nullptr},
    {BarLaporan, "PELUNASAN VIA WEB", 0, "actWebReport", true, nullptr},

    {BarUtility, "CETAK ULANG", 0, "acCekPelunasan", true, nullptr},
    {BarUtility, "SPANDUK", 0, "acIklan", true, "klik untuk download spanduk"},
    {BarUtility, "PENGUNCIAN SISTEM", 0, "acLockSistem", true, nullptr},
    {BarUtility, "SETTING KEAMANAN", 0, "acGantiPass", true, nullptr},
    {BarUtility, "UPDATE SISTEM", 0, "acUpdateSistem", true, nullptr},
    {BarUtility, "REFRESH", 0, "acRefreshBlokPP", true, nullptr},
    {BarUtility, "CETAK BUKTI SETOR", 0, "actSetorUangFtp", true, nullptr},
    {BarUtility, "TIKET DEPOSIT", 0, "actTiketDeposit", true, nullptr},

    {BarKolektif, "PLN POSTPAID", 0, "actKolektif", true, nullptr},
    {BarKolektif, "MULTIBILLER", 0, "actKolektifPdam", true, nullptr},
    {BarKolektif, "BPJS KESEHATAN", 0, "actKolektifBpjsKes", true, nullptr},
    {BarKolektif, "BPJS KETENAGAKERJAAN", 0, "actBPJSTK", true, nullptr},

    {BarSetting, "KONFIGURASI PP", 0, "acKonfig", true, nullptr},
    {BarSetting, "KONEKSI 1", 0, "actKoneksi1", true, nullptr},
    {BarSetting, "KONEKSI 2", 0, "actKoneksi2", true, nullptr},
    {BarSetting, "KONEKSI 3", 0, "actKoneksi3", true, nullptr},
    {BarSetting, "KONEKSI 4", 0, "actKoneksi4", true, nullptr},

    {BarRegistrasi, "NIVA MOBILE", 0, "actRegisterMobile", true, nullptr},
    {BarRegistrasi, "EDIT PROFIL", 0, "actEditProfil", true, nullptr},

    {BarBpjs, "BPJS KESEHATAN", 0, "actBPJSKesehatan", true, nullptr},
    {BarBpjs, "BPJS KETENAGAKERJAAN", 0, "actBPJSKetenagakerjaan", true, nullptr},
    {BarBpjs, "BAYAR MUDAH BPJS KES", 0, "actBayarMudahBPJS", true, nullptr},
    {BarBpjs, "BAYAR MUDAH BPJS-TK", 0, "actBayarMudahBPJSTK", true, nullptr},

    {BarLakuPandai, "TABUNGAN", 0, "actLPSavingAccount", true, nullptr},
    {BarLakuPandai, "TRANSFER", 0, "actLPTransfer", true, nullptr},
};

// Holds the same ten tags as the bars table in another sequence: BarBpjs is second here but eighth
// there, and BarMultiPayment fourth instead of ninth. A position in this list is therefore no
// index into menuBars(). A new bar needs a place in both.
constexpr int rightsBarOrder[] = {BarPln,        BarBpjs,      BarMultibil, BarMultiPayment,
                                  BarLaporan,    BarUtility,   BarKolektif, BarSetting,
                                  BarRegistrasi, BarLakuPandai};

} // namespace

std::span<const MenuBarSpec> menuBars()
{
    return bars;
}

// Rows of one bar appear in their menu order. Caption and tag do not identify an item: BarPln has
// two "PLN POSTPAID" rows with tag 0 that differ in their action alone. Callers must also expect
// empty captions, and a null action on three rows. Two rows share "actPLNPrepaidVX" with tags 1
// and 3, and it is the tag that tells them apart.
std::span<const MenuItemSpec> menuItems()
{
    return items;
}

// The screen class is null for actions that name no screen, so it must be tested before use. Rows
// with ER::Fixed name their service entry, while rows with ER::None or ER::PrepaidByItemTag carry
// SE::None; for the latter the entry depends on the clicked item's tag. Two actions may open the
// same class: "TF_plnprepaidvx" serves both the prepaid and the non-bill action, with different
// entry rules.
std::span<const MenuActionSpec> menuActions()
{
    return actions;
}

// Returns null for a tag that no bar has.
const MenuBarSpec *barSpec(int tag)
{
    for (const MenuBarSpec &bar : bars) {
        if (bar.tag == tag)
            return &bar;
    }
    return nullptr;
}

// Compares the whole name, case included, and the prefixes vary between "act", "ac" and "mn". An
// empty name, as an item without an action gives, matches no row and returns null.
const MenuActionSpec *actionSpec(const QByteArray &name)
{
    for (const MenuActionSpec &action : actions) {
        if (name == action.name)
            return &action;
    }
    return nullptr;
}

// Keeps the table's order, which makes a row's place in the items table its place in the bar. The
// list is empty for BarMultiPayment and for an unknown tag.
QList<const MenuItemSpec *> itemsOfBar(int tag)
{
    QList<const MenuItemSpec *> list;
    for (const MenuItemSpec &item : items) {
        if (item.bar == tag)
            list.append(&item);
    }
    return list;
}

std::span<const int> rightsOrder()
{
    return rightsBarOrder;
}

// Reads the part as a whole number with optional sign and dots, and reports whether it counts as
// zero. Text that is no such number counts as zero as well. So "0.000", "", "-" and "12a" give
// true, while "1.000" and "-5" give false. No value is built up, so a long run of digits cannot
// overflow.
bool rightsPartIsZero(const QByteArray &part)
{
    // Works on a copy, because replace() changes the array it is called on. Dots go wherever they
    // stand, so "1.000" becomes "1000"; spaces go at the ends alone, and one between digits makes
    // the part unreadable.
    const QByteArray text = QByteArray(part).replace('.', QByteArray()).trimmed();
    qsizetype i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // Nothing left after the sign: an empty part or a lone "+" or "-".
    if (i == text.size())
        return true;
    bool nonZero = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        // Ends the scan at once, whatever digits came before: in "12a" the 1 has already set
        // nonZero, yet the result is true.
        if (c < '0' || c > '9')
            return true;
        // Once set it stays set, so the zeros after the 1 in "1000" do not undo it.
        nonZero = nonZero || c != '0';
    }
    return !nonZero;
}

} // namespace menutable
