// String lists shared between screens. A list that has not been made yet is empty
// (std::nullopt); emplace() makes a new one, reset() frees it.
#pragma once

#include <QByteArrayList>

#include <optional>

using SharedList = std::optional<QByteArrayList>;

inline SharedList ProductList;     // "name|product code" rows; a new list per load
inline SharedList PdamList;        // water companies, cached
inline SharedList GameVoucherList; // game vouchers, cached
inline SharedList AirtimeList;     // airtime price list text
inline SharedList SharedWorkList;  // region lists, collective list printers
inline SharedList ReportWorkList;  // deposit-slip and paid-bill report screens
inline SharedList ReceiptLines;    // lines of the receipt being printed

// Frees every list above.
void ResetSharedLists();
