// Settings read from the registry (some also changed by the settings form) and the values the
// start-up and login fix. Only the GUI thread reads and writes them.
#pragma once

#include <QByteArray>

inline QByteArray ConfigServerAddress;
inline QByteArray ConfigServerPort;
inline QByteArray ConfigServer1;
inline QByteArray ConfigServer2;
inline QByteArray ConfigServer3;
inline QByteArray ConfigServer4;
inline QByteArray ConnectionChoice;   // "0" to "3"
inline QByteArray PaperSetting;       // "0" to "3"
inline int ReceiptFontSize = 0;       // layout code 10, 8, 6 or 4 (ApplyPaperSetting)
inline int FullPaperHeight = 278;     // mm
inline double ReceiptPaperHeight = 0; // mm (ApplyPaperSetting)
inline QByteArray ReceiptGrouping;    // "0" or "1"
inline QByteArray PrinterMode;        // "0" automatic, "1" dot matrix, "2" ink or laser
inline int ReadTimeoutMs = 60000;
inline QByteArray PanValue = "00";
inline QByteArray MerchantType; // "5111" from the login on
inline int PdamGroupCounter = 0;

// The receipt layout code of a paper setting: 10, 8, 6, 4 for "0" to "3"; any other value is
// taken as "0".
int PaperFontSize(const QByteArray &Paper);

// What FullPaperHeight is divided by for a paper setting: 2, 3, 4, 4 for "0" to "3"; any other
// value is taken as "0".
int PaperHeightDivisor(const QByteArray &Paper);

// PaperSetting := Paper; ReceiptFontSize and ReceiptPaperHeight follow it (FullPaperHeight as it
// stands).
void ApplyPaperSetting(const QByteArray &Paper);

// Puts every variable above back to its start value.
void ResetSettingsState();
