/*
 * Assigns the shared login variables one by one. The start values are written both here and at the
 * declarations, so a variable added or a default changed there must be followed here.
 */
#include "common/uLoginState.h"

void ResetLoginState()
{
    PartnerCode.clear();
    PaymentPointId.clear();
    TerminalId.clear();
    // Derived from the partner code and payment point, so it is emptied with them and cannot
    // outlast the pair it was made from.
    TerminalIdentityCode.clear();
    UserId.clear();
    UserPassword.clear();
    SessionText.clear();
    LoggedIn = false;
    ConfigurationMode = false;
    TerminalLocked = false;
    MayClose = false;
    PasswordNoticeDue = false;
    VersionText.clear();
    BetaBuild = false;
    BetaNumber.clear();
    BetaLabel.clear();
    VersionGraceNotice.clear();
    DebugMode = false;

    InsuranceValue = 0;
    // Not zero like the amount above: 5 is the declared start value.
    InquiryLimit = 5;
    CollectiveSyncPending = false;
    InsuranceOffer = false;
    BannerImageName.clear();
    RegionName.clear();
    LocationName.clear();
    LoginProfileItem8.clear();
    LoginProfileItem9.clear();
    DepositAccountNumber.clear();
    DepositAccountName.clear();
    LoginProfileItem12.clear();
    SlipCodePrefix.clear();
    LoginProfileFlag14 = false;
    LoginProfileItem16.clear();
    BlockState.clear();
    SlipPrintSettings.clear();
    DepositSystem = false;
    PointBalance.clear();
    LoginProfileFlag21 = false;
    InfoPageUrl.clear();
    EditionCode = "1";
}
