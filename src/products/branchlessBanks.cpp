/*
 * Holds the table of destination banks and converts between a bank, its list item, its code and
 * the transfer product. The position in the table carries meaning: transferProduct takes index 0
 * for the partner bank, so that row has to stay first and additions belong after it. bankItem and
 * bankCodeOfItem are a pair, the second relying on the code being the last three characters the
 * first wrote.
 */
#include "products/branchlessBanks.h"

#include "vkunit/vkStrings.h"

// The table is built on the first call and lives until the program ends, so the returned reference
// may be kept. The rows are not sorted by code ("009" stands before "008"), so a search by code
// has to go through the list.
const QList<BranchlessBank> &branchlessBanks()
{
    // The codes are this network's own; the host maps them to the clearing network's.
    static const QList<BranchlessBank> banks = {
        {"BANK WKE", "002"},
        {"BANK VNQ", "009"},
        {"BANK MANDIRI", "008"},
        {"BANK CENTRAL ASIA", "014"},
        {"BANK BCA SYARIAH", "536"},
        {"BANK SYARIAH MANDIRI", "451"},
        {"BANK DANAMON", "011"},
        {"BANK PERMATA", "013"},
        {"BANK BII", "016"},
        {"BANK BTPN", "213"},
        {"BANK BTN", "200"},
        {"BANK VNQ SYARIAH", "427"},
        {"BANK MEGA", "426"},
        {"BANK MEGA SYARIAH", "506"},
        {"BANK BUKOPIN", "441"},
        {"BANK PANIN", "019"},
        {"BANK ANK", "020"},
        {"BANK CIMB NIAGA", "022"},
        {"BANK UOB BUANA", "023"},
        {"BANK OCBC NISP", "028"},
        {"BANK CITIBANK", "031"},
        {"BANK WINDU KENTJANA INTERNATIONAL", "036"},
        {"BANK ARTHA GRAHA", "037"},
        {"BANK HSBC", "041"},
        {"THE BANK OF TOKYO-MITSUBISHI UFJ", "042"},
        {"BANK DBS", "046"},
        {"BANK STANDARD CHARTERED", "050"},
        {"BANK ANZ-RBS", "052"},
        {"BANK CAPITAL", "054"},
        {"BANK ANZ", "061"},
        {"BANK BUMI ARTA", "076"},
        {"BANK EKONOMI RAHARJA", "087"},
        {"BANK ANTARDAERAH", "088"},
        {"BANK RABOBANK", "089"},
        {"BANK JTRUST INDONESIA", "095"},
        {"BANK MAYAPADA", "097"},
        {"BANK JABAR", "110"},
        {"BANK DKI", "111"},
        {"BPD DIY", "112"},
        {"BANK JATENG", "113"},
        {"BANK JATIM", "114"},
        {"BPD JATIM", "115"},
        {"BPD ACEH", "116"},
        {"BANK SUMUT", "117"},
        {"BANK NAGARI", "118"},
        {"BANK RIAU", "119"},
        {"BANK SUMSEL BABEL", "120"},
        {"BANK LAMPUNG", "121"},
        {"BPD KALSEL", "122"},
        {"BPD KALBAR", "123"},
        {"BPD KALTIM", "124"},
        {"BPD KALTENG", "125"},
        {"BPD SULSEL", "126"},
        {"BPD SULUT", "127"},
        {"BPD QJV", "128"},
        {"BPD BALI", "129"},
        {"BANK NTT", "130"},
        {"BANK MALUKU", "131"},
        {"BPD PAPUA", "132"},
        {"BANK BENGKULU", "133"},
        {"BANK SULTENG", "134"},
        {"BPD SULTRA", "135"},
        {"BANK SWADESI", "146"},
        {"BANK MUAMALAT", "147"},
        {"BANK MESTIKA", "151"},
        {"BANK SINARMAS", "153"},
        {"BANK MASPION", "157"},
        {"BANK GANESHA", "161"},
        {"BANK KESAWAN", "167"},
        {"BANK SAUDARA", "212"},
        {"BANK JASA JAKARTA", "472"},
        {"BANK HANA", "484"},
        {"BANK BUMIPUTERA", "485"},
        {"BANK AGRO", "494"},
        {"BANK SBI INDONESIA (INDOMONEX)", "498"},
        {"BANK ROYAL", "501"},
        {"BANK INA", "513"},
        {"BANK SAHABAT SAMPOERNA", "523"},
        {"BANK BKE", "526"},
        {"BANK ARTOS", "542"},
        {"BANK MAYORA", "553"},
        {"BANK INDEX", "555"},
        {"BANK PUNDI", "558"},
        {"BANK VICTORIA INTERNATIONAL", "566"},
        {"BPR KS", "688"},
        {"TCASH", "911"},
        {"BANK AGRIS", "945"},
        {"BANK CHINATRUST INDONESIA", "949"},
        {"BANK COMMONWEALTH", "950"},
    };
    return banks;
}

QByteArray bankItem(const BranchlessBank &Bank)
{
    // "TCASH" gets 149 blanks before its "911". Anything appended after the code would break
    // bankCodeOfItem.
    return PadRight(QByteArray(Bank.name), BankItemNameWidth) + Bank.code;
}

QByteArray transferProduct(int BankIndex)
{
    // Every index but 0 gives the other banks' product, and so would -1 for an empty selection;
    // the caller must have a chosen item first.
    return BankIndex == 0 ? PartnerTransferProduct : OtherBankTransferProduct;
}

QByteArray bankCodeOfItem(const QByteArray &Item)
{
    // An item shorter than three characters comes back whole, so an empty item gives an empty
    // code.
    return Item.right(3);
}
