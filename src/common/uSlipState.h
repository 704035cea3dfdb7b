// Deposit-slip texts of the "506" settings answer and the report labels. Only the GUI thread
// reads and writes them.
#pragma once

#include <QByteArray>

inline QByteArray PaymentPointAddress;
inline QByteArray PaymentPointLine3;
inline bool ShortfallSeen = false;
// Read by the reports and the main window; nothing sets them, so they stay empty.
inline QByteArray OperatorName;
inline QByteArray ReportCompanyName;

// Puts every variable above back to its start value.
void ResetSlipState();
