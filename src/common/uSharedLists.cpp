/*
 * Returns each shared list to nullopt, which differs from a made but empty list.
 */
#include "common/uSharedLists.h"

void ResetSharedLists()
{
    ProductList.reset();
    PdamList.reset();
    GameVoucherList.reset();
    AirtimeList.reset();
    SharedWorkList.reset();
    ReportWorkList.reset();
    ReceiptLines.reset();
}
