/*
 * Returns the balance, blocking, menu-rights and inquiry state to its starting values.
 */
#include "common/uStatusState.h"

void ResetStatusState()
{
    DepositBalance = 0;
    LowBalance = false;
    LowBalanceNotice.clear();
    DepositId.clear();
    ServerDateText.clear();
    SlipCheckDue = false;
    CounterBlocked = false;
    SlipPrintRequired = false;
    TransactionsEnabled = false;
    IdleLockMinutes = 0;
    PlnMenuMask.clear();
    MultifinanceMask.clear();
    PdamMask.clear();
    PayTvMask.clear();
    TelecomMask.clear();
    GameVoucherMask.clear();
    InsuranceMask.clear();
    ReportKindRight.clear();
    // This flag and InquiryAllowed start true, unlike the other flags; the values here must match
    // the header's initialisers.
    MenuRightsLoaded = true;
    InfoPageShown = false;
    MenuItemTag = 0;
    InquiryCounter = 0;
    InquiryAllowed = true;
}
