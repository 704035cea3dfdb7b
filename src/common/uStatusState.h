// Status, balance and blocking state that the administration server reports, and the counters
// of the product screens' inquiry block. Only the GUI thread reads and writes them.
#pragma once

#include "vkunit/vkUtility.h"

#include <QByteArray>

inline Currency DepositBalance = 0;
inline bool LowBalance = false;
inline QByteArray LowBalanceNotice;
inline QByteArray DepositId;      // of the "500" answer
inline QByteArray ServerDateText; // date text of the status answer
inline bool SlipCheckDue = false;
inline bool CounterBlocked = false;
inline bool SlipPrintRequired = false;
inline bool TransactionsEnabled = false;
inline int IdleLockMinutes = 0;
inline QByteArray PlnMenuMask; // menu-rights text; its first part is the electricity mask
// Product masks: one "0"/"1" per list row.
inline QByteArray MultifinanceMask;
inline QByteArray PdamMask;
inline QByteArray PayTvMask;
inline QByteArray TelecomMask;
inline QByteArray GameVoucherMask;
inline QByteArray InsuranceMask;
inline QByteArray ReportKindRight;
inline bool MenuRightsLoaded = true;
inline bool InfoPageShown = false;
inline int MenuItemTag = 0;    // Tag of the last clicked electricity or multibiller item
inline int InquiryCounter = 0; // inquiries since the last payment
inline bool InquiryAllowed = true;

// Puts every variable above back to its start value.
void ResetStatusState();
