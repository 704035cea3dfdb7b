// The cashier's texts of a payment run, in the program's language: the summary of a run that
// did not pay every unit (each unit with its outcome; the amounts paid, to hand back and of
// unknown outcome, with what to do) and the notice of a run that a crash left open.
#pragma once

#include "transaction/paymentJournal.h"
#include "transaction/paymentRunList.h"

#include <QByteArray>
#include <QList>

struct UnitOutcome {
    PaymentUnit unit;
    UnitResult result;
};

struct RunTotals {
    qint64 total = 0;    // every unit
    qint64 paid = 0;
    qint64 refused = 0;
    qint64 notSent = 0;
    qint64 unknown = 0;  // sent without an outcome: neither kept nor handed back yet
    qint64 change = 0;   // cash above the total
    qint64 handBack = 0; // change + refused + not sent
};

RunTotals runTotals(const QList<UnitOutcome> &Units, qint64 Cash);
bool everyUnitPaid(const QList<UnitOutcome> &Units);

// "Rp. 175.500".
QByteArray rupiahText(qint64 Amount);

// What the cashier does about an amount of unknown outcome (in words that need no screen
// beyond the inquiry).
inline constexpr char UnknownAdvice[] =
    "JANGAN DIKEMBALIKAN DULU DAN JANGAN DIBAYAR LAGI: LAKUKAN INQUIRY ULANG. TAGIHAN YANG SUDAH "
    "TERBAYAR BERARTI LUNAS; BILA MASIH ADA, TANYAKAN STATUSNYA KE PETUGAS SEBELUM MENGEMBALIKAN "
    "UANG !";
// What the cashier does about a paid unit whose receipt (or a sheet of it) was not printed.
inline constexpr char UnprintedAdvice[] =
    "STRUK BELUM TERCETAK: PEMBAYARANNYA LUNAS, UANGNYA TIDAK DIKEMBALIKAN. CATAT ID PELANGGAN "
    "DAN REF-NYA UNTUK CETAK ULANG STRUK !";
// What the cashier does about units never sent or refused.
inline constexpr char HandBackAdvice[] =
    "TIDAK DIKIRIM DAN DITOLAK: TIDAK TERBAYAR, KEMBALIKAN UANGNYA ATAU BAYAR LAGI !";

// Every unit with its outcome, then the amounts; lines joined with "\r\n".
QByteArray runSummaryText(const QList<UnitOutcome> &Units, qint64 Cash);

// The units of a run left open, each with its customer, name and amount: paid (with reference
// and what of its receipt was not printed), sent without an answer, refused, never sent; then
// the cash received, the amounts of each, the amount to hand back now (the cash less what was
// paid and what is held until its outcome is checked) and what to do.
QByteArray leftOpenNotice(const JournalRun &Run);
