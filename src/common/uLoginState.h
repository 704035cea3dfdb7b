// Login state and login profile: who is logged in on this terminal and what the login answer
// gave. Only the GUI thread reads and writes them.
#pragma once

#include "vkunit/vkUtility.h"

#include <QByteArray>

// --- Login state ----------------------------------------------------------------------------
inline QByteArray PartnerCode;          // "KODE MITRA", upper case
inline QByteArray PaymentPointId;       // also login-profile item 6
inline QByteArray TerminalId;           // login-profile item 15
inline QByteArray TerminalIdentityCode; // TerminalIdentity(PartnerCode + PaymentPointId)
inline QByteArray UserId;               // the logged-in cashier's code
inline QByteArray UserPassword;         // lower case, kept for the session
inline QByteArray SessionText;          // field 61 of the login answer, repeated in requests
inline bool LoggedIn = false;
inline bool ConfigurationMode = false; // main window opened for the connection settings only
inline bool TerminalLocked = false;    // the idle lock screen is up
inline bool MayClose = false;
inline bool PasswordNoticeDue = false;
inline QByteArray VersionText;
inline bool BetaBuild = false;
inline QByteArray BetaNumber;
inline QByteArray BetaLabel;
inline QByteArray VersionGraceNotice;
inline bool DebugMode = false; // test mode; nothing sets it

// --- Login profile (items of the login answer) ------------------------------------------------
inline Currency InsuranceValue = 0;        // item 0
inline int InquiryLimit = 5;               // item 1 (0 gives 5)
inline bool CollectiveSyncPending = false; // item 2
inline bool InsuranceOffer = false;        // item 3
inline QByteArray BannerImageName;         // item 4
inline QByteArray RegionName;              // item 5
inline QByteArray LocationName;            // item 7
inline QByteArray LoginProfileItem8;       // item 8
inline QByteArray LoginProfileItem9;       // item 9
inline QByteArray DepositAccountNumber;    // item 10
inline QByteArray DepositAccountName;      // item 11
inline QByteArray LoginProfileItem12;      // item 12
inline QByteArray SlipCodePrefix;          // item 13
inline bool LoginProfileFlag14 = false;    // item 14
inline QByteArray LoginProfileItem16;      // item 16
inline QByteArray BlockState;              // item 17
inline QByteArray SlipPrintSettings;       // item 18
inline bool DepositSystem = false;         // item 19
inline QByteArray PointBalance;            // item 20
inline bool LoginProfileFlag21 = false;    // item 21
inline QByteArray InfoPageUrl;             // item 22
inline QByteArray EditionCode = "1";       // item 23; "1" until a login gives it

// Puts every variable above back to its start value.
void ResetLoginState();
