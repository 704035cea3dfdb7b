// Deposit-slip texts of the "506" settings answer and the report labels. Only the GUI thread
// reads and writes them.
#pragma once

#include "vkunit/vkUtility.h"

#include <QByteArray>

inline QByteArray PaymentPointAddress;
inline QByteArray PaymentPointLine3;
// Set once a month's shortfall sum shows below zero; nothing clears it while the program runs.
inline bool ShortfallSeen = false;
// The month sums the deposit-slip screen showed last (below zero: too little deposited).
inline Currency CurrentShortfall = 0;
inline Currency LastMonthShortfall = 0;
// Field 60 of the settings answer, printed on every slip.
inline QByteArray SlipComment;
// Read by the reports and the main window; nothing sets them, so they stay empty.
inline QByteArray OperatorName;
inline QByteArray ReportCompanyName;

// Puts every variable above back to its start value.
void ResetSlipState();
