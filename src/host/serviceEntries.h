#pragma once

// Which entry of ServiceEndpoints serves which product family. Screens and lists pick their
// transaction host here and hand ServiceEndpoints[entry] to SelectHost.

#include <QByteArray>

namespace ServiceEntry
{
constexpr int None = 0; // no entry: the connection selected last stays
constexpr int ElectricityPostpaid = 1;
constexpr int ElectricityPrepaid = 2; // prepaid menu item with Tag 1
constexpr int ElectricityNonBill = 3; // prepaid menu item with Tag 2
constexpr int Telecom = 4;
constexpr int WaterLow = 5;     // water companies below 400420
constexpr int WaterHigh = 6;    // water companies from 400420 up
constexpr int Multifinance = 9; // multifinance screen on opening
constexpr int Airtime = 11;
constexpr int NewTrain = 13;
constexpr int ReportFtp = 14;
constexpr int OldTrain = 18;
constexpr int LabourInsurance = 21;
constexpr int PayTv = 25; // pay-TV screen on opening
constexpr int Plane = 26;
constexpr int GameVoucher = 27;
constexpr int WifiId = 29; // the airtime provider "WIFI ID"
constexpr int Insurance = 32;
constexpr int HealthInsurance = 33;
constexpr int ElectricityPrepaid2 = 35; // prepaid menu item with Tag 3
constexpr int Branchless = 36;
} // namespace ServiceEntry

// The entry of a product code (six characters); ServiceEntry::None for a code the table does
// not name. Exact codes first, then the voucher and package patterns ("X" any digit), then the
// water companies by their value (below 400420 entry 5, from 400420 up entry 6).
int ServiceEntryForProduct(const QByteArray &productCode);
// The electricity prepaid menu item's Tag: 1 -> 2, 2 -> 3, 3 -> 35, other -> None.
int ServiceEntryForPrepaidTag(int tag);
// An airtime provider's entry: "WIFI ID" -> 29, every other provider -> 11.
int ServiceEntryForAirtimeProvider(const QByteArray &provider);

// ServiceEndpoints[entry], empty for an entry outside 1 to 36.
QByteArray ServiceEndpointOf(int entry);
