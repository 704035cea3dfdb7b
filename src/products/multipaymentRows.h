// The batch multipayment list below the widgets: which rule reads an answer's rows by product
// (electricity, water or the general one), the rows an accepted answer gives, the template
// packed anew for the payment, and the result lines and page of a run.
#pragma once

#include "products/waterBills.h"

#include "transaction/hostAnswer.h"
#include "transaction/paymentRunSummary.h"

#include <QByteArray>
#include <QList>

#include <utility>

namespace multipayment
{

inline constexpr int MaximumRows = 100;
inline constexpr char MaximumRowsText[] = "MAKSIMUM PEMBAYARAN ADALAH 100 NOMOR TAGIHAN";
// Field 120 of a paged multipayment answer: current page, "000", last page.
inline constexpr int PageMarkWidth = 9;
// The inquiry payload: the id in 20, then the marker the request builder replaces.
QByteArray inquiryPayload(const QByteArray &Id);

enum class RowRule { Electricity, Water, General };
RowRule rowRuleFor(const QByteArray &Code);

// One grid row.
struct Row {
    QByteArray customerId;
    QByteArray name;
    QByteArray sheets; // of the bill, as the host gives them
    QByteArray period;
    qint64 bill = 0;   // water: bill + penalty
    qint64 admin = 0;  // water: this row's share
    qint64 total() const { return bill + admin; }
};

// What one accepted answer gives: its rows, or why none.
struct AnswerRows {
    QList<Row> rows;
    QByteArray customerId;
    qint64 total = 0; // field 4
    QByteArray refusal;
    bool ok() const { return refusal.isEmpty(); }
};

// The rows of an accepted answer for the chosen product Code. TypedId names the customer in
// the refusal texts. Water answers as water::billRows reads them; electricity as
// readPostpaidBill, a Reference2 of fewer than three pieces leaving sheets and period empty;
// the general rule one row whose field 4 must be a whole positive amount.
AnswerRows answerRows(const THostAnswer &Answer, const QByteArray &Code, const QByteArray &TypedId);

// "Customer ID " + id + " dengan periode " + period + "\r" + "Sudah ada dalam grid." for every
// row whose period its customer already has, in Listed (the product's rows) or earlier in the
// answer.
QList<QByteArray> repeatedPeriods(const AnswerRows &Answer, const QList<Row> &Listed);

// The period a payment's result line names: a water answer's own (characters 98 to 129 of
// field 48, trimmed), else Listed.
QByteArray paymentPeriod(const THostAnswer &Payment, const QByteArray &Listed);

// The template as the payment sends it: field 18 "0001", packed as a request, without its length
// prefix. Empty, with why in Why, when it cannot be read or packed.
QByteArray repackedTemplate(const QByteArray &Template, QByteArray *Why);

// The result lines, each naming its product (its name as listed); host texts, names, ids and
// periods escaped. Missing: (sheet, of) of each sheet that did not come.
QByteArray paidLine(const QByteArray &Product, const QByteArray &Id, const QByteArray &Period,
                    const QList<std::pair<int, int>> &Missing = {});
QByteArray refusedLine(const QByteArray &Product, const QByteArray &Id, const QByteArray &Period,
                       const QByteArray &HostText);
QByteArray unknownLine(const QByteArray &Product, const QByteArray &Id, const QByteArray &Period,
                       const QByteArray &Reason);

// The result window's page: the paid lines, then those of unknown outcome, then the refused,
// then the run's amounts and, when some are unknown, what to do.
QByteArray resultPage(const QByteArrayList &Lines, const RunTotals &Totals);

} // namespace multipayment
