// The destination banks of a branchless transfer: the partner bank first, then every other bank
// in the list order the transfer screen shows, each with its three-digit clearing code. One
// table for the screen's list and for loket-sim's transfer host.
#pragma once

#include <QByteArray>
#include <QList>

struct BranchlessBank {
    const char *name;
    const char *code; // three digits
};

// The 89 banks; item 0 is the partner bank.
const QList<BranchlessBank> &branchlessBanks();

// A list item: the name blank-padded to 154 characters, then the code (157 characters).
inline constexpr int BankItemNameWidth = 154;
QByteArray bankItem(const BranchlessBank &Bank);

// The check and transfer products: the partner bank's account (item 0) or another bank's.
inline constexpr char PartnerTransferProduct[] = "770041";
inline constexpr char OtherBankTransferProduct[] = "770051";
QByteArray transferProduct(int BankIndex);
// The code a list item ends in (its last three characters).
QByteArray bankCodeOfItem(const QByteArray &Item);
