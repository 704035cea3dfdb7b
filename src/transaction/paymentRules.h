// One set of payment rules for single payments and payment runs: what the day's journals hold
// against another payment of the customer, the receipt and its copy name, the follow-up sheets, what follows a paid payment, a template packed
// anew before it leaves, and what a payment that was not accepted shows. A screen sets values;
// every payment is sent through a journaled payment (journaledPayment.h) under them, so single
// payments and runs send, print and log alike.
#pragma once

#include "transaction/transactionCore.h"

#include <QByteArray>

#include <functional>


// Every payment's answer is judged by the full rule: only an approval with MTI "0210", the
// request's field 3, its amount and its customer is paid; any other approval is of unknown
// outcome.
struct PaymentRules {
    // What the day's journals say of another payment of the same product and customer.
    SameDayRule sameDay = SameDayRule::Once;
    ReceiptStyle receipt;
    QByteArray copyName = "ASLI";
    // Follow-up sheets as field 120 of an accepted answer announces them, in the receipt's form.
    bool sheets = false;
    // What "|" becomes in the box of a sheet that did not come.
    QByteArray sheetLineBreak = "\r\n";
    // After a paid payment: the balance refreshed and the end text ("TRANSAKSI SELESAI") shown;
    // after one of unknown outcome the balance too, for the host may have taken the money. A
    // run refreshes after each unit paid (its receipts done) or of unknown outcome, and shows
    // the end text at its end, when every unit was paid.
    bool refreshBalance = true;
    bool endText = true;
    // The balance refreshed after every printed receipt sheet, the payment's own included (a
    // paid unit is then not refreshed again).
    bool refreshBalanceEachSheet = false;
    // False where the host's text is shown instead of a receipt: nothing is printed.
    bool printReceipt = true;
    // Refusal codes by which the host says it is still processing the payment: the outcome stays
    // open, journaled as unknown, so the same-day rule holds a second sale until it is known.
    QByteArrayList openCodes;
    // For screens that change amounts or fields of the inquiry answer: the template packed anew
    // just before it leaves. Empty: it cannot be packed, and nothing is sent.
    std::function<QByteArray(const QByteArray &Template)> repack;
    // A screen's own sheet lines and boxes: the standard plan changed, for Sheets announced.
    std::function<SheetPlan(SheetPlan Standard, const TPaymentRequest &, int Sheets)> sheetPlanFor;

    // What the screen shows: a box (a sheet that did not come), the end text, and a payment that
    // was not accepted (its box or result line; gives the text shown). Unset: nothing shown.
    std::function<void(const QByteArray &Text)> show;
    std::function<void()> showEnd;
    std::function<QByteArray(const TPaymentRequest &, const PaymentOutcome &)> notPaid;
};

// What an accepted payment printed: its receipt, and k of n sheets with the receipt counted.
struct PrintedReceipts {
    bool receipt = false;
    int sheetsPrinted = 0;
    int sheets = 1;
};

// The sheets' log lines ("Payment L pc." product " id." customer ...) and the box of a sheet that
// did not come, for one payment under Rules that announced Sheets.
SheetPlan followUpSheetPlan(const PaymentRules &Rules, const TPaymentRequest &Request, int Sheets);

// The box text of sheet Sheet (counted from 0) of Sheets that did not come after the payment was
// accepted: the bill is paid, the sheet is printed again from CETAK ULANG and never paid again;
// then the sheet answer's receipt text, if any, without the stub mark and with every "|" as
// LineBreak, which also joins the lines.
QByteArray missingSheetText(const QByteArray &Customer, int Sheet, int Sheets,
                            const QByteArray &ReceiptText, const QByteArray &LineBreak);

class PaymentByRules
{
public:
    PaymentByRules(TransactionCore &Core, PaymentRules Rules);

    const PaymentRules &rules() const { return m_rules; }

    // After an accepted payment: the receipt and the follow-up sheets, Progress after each. Nothing
    // after any other outcome.
    PrintedReceipts receipts(const PaymentOutcome &Payment, const TPaymentRequest &Request,
                             const std::function<void(const PrintedReceipts &)> &Progress = {});
    // A single payment's ending: accepted, its receipts and what follows a paid payment; else the
    // rules' box. Gives the text shown, empty after an accepted payment.
    QByteArray finish(const PaymentOutcome &Payment, const TPaymentRequest &Request);
    // What follows a paid single payment.
    void afterPaid();
    // What follows a unit of a run once it stands as State (a paid one after its receipts): the
    // balance, when the host may have taken its money (paid, or of unknown outcome).
    void afterUnit(UnitState State);
    // What follows a payment of unknown outcome: the balance, on every screen.
    void afterUnknown();
    // What follows a run: the end text when every unit was paid.
    void afterRun(bool EveryUnitPaid);
    // A payment that was not accepted: the rules' box. Gives the text shown.
    QByteArray notPaid(const TPaymentRequest &Request, const PaymentOutcome &Payment);

private:
    friend PaymentOutcome sendByRules(const PaymentByRules &, PaymentTemplate &,
                                      const TPaymentRequest &);

    TransactionCore &m_core;
    PaymentRules m_rules;
};
