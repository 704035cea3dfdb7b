// The rows of a list screen and the payment units they make. A row keeps its accepted inquiry
// answer as bytes beside the grid; a unit is one row, or every row of one customer for one
// product, paid once for the sum with its first row's answer as template. Unit numbers only grow,
// so a number is never given to a second unit, even after rows are removed or the list cleared.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

#include <optional>

// What a unit is known by: the product and the host's customer id (trimmed).
struct PaymentUnitKey {
    QByteArray product;
    QByteArray customerId;
    bool operator==(const PaymentUnitKey &) const = default;
};

// One row of the list: a bill the host has answered for.
struct PaymentRow {
    QByteArray product;
    QByteArray customerId;
    QByteArray customerName;
    qint64 amount = 0;     // what this row adds to its unit, whole rupiah
    QByteArray answer;     // the accepted inquiry answer, without its two exchange characters
    QByteArray label;      // free text for the summary (a period, a product name)
    int unit = 0;          // the unit's number, given by PaymentList
};

// One payment of a run.
struct PaymentUnit {
    int number = 0;
    PaymentUnitKey key;
    QByteArray customerName;
    QByteArray label;
    QList<int> rows;        // indices into the list, in list order
    qint64 amount = 0;      // the sum of its rows
    QByteArray paymentTemplate; // the first row's answer
};

// Where a unit stands. Sent: the payment left and no answer has been read yet (after a crash:
// sent without an answer). Unknown: the payment left and its answer gave no outcome.
enum class UnitState { NotSent, Sent, Paid, Refused, Unknown };

// A unit's outcome in a run.
struct UnitResult {
    UnitState state = UnitState::NotSent;
    QByteArray reference;  // field 37 of an accepted answer
    QByteArray code;       // field 39 of a refusal
    QByteArray text;       // the host's text of a refusal, or why the outcome is unknown
    bool receiptPrinted = false;
    int sheetsPrinted = 0; // k of n receipt sheets, the payment's own receipt counted
    int sheets = 0;
};

class PaymentList
{
public:
    // PerRow: every row is a unit of its own. PerCustomer: rows of one key form one unit,
    // wherever they stand in the list.
    enum class Grouping { PerRow, PerCustomer };

    explicit PaymentList(Grouping Grouping = Grouping::PerRow);

    Grouping grouping() const { return m_grouping; }

    // Appends a row and gives it its unit: with PerCustomer the unit of an earlier row of the
    // same key that has not been sent, else a new number. Returns the row's index.
    int addRow(PaymentRow Row);
    // Removes a row; its unit keeps its number (and loses the row).
    void removeRow(int Index);
    // Drops every row; numbers already given stay given.
    void clear();

    const QList<PaymentRow> &rows() const { return m_rows; }
    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    qint64 total() const;
    // Whether a row of this customer is listed; with a product, only that product's rows count.
    bool hasCustomer(const QByteArray &CustomerId, const QByteArray &Product = {}) const;

    // The units in list order (the order of each unit's first row).
    QList<PaymentUnit> units() const;
    std::optional<PaymentUnit> unit(int Number) const;

    // A unit's latest outcome (NotSent until a run sends it). Once a unit is sent its rows'
    // answers are spent: it is never sent again, and a new row of its key starts a new unit.
    UnitResult result(int Number) const { return m_results.value(Number); }
    void setResult(int Number, const UnitResult &Result) { m_results.insert(Number, Result); }
    bool wasSent(int Number) const { return result(Number).state != UnitState::NotSent; }

    // The next number that a new unit gets.
    int nextNumber() const { return m_next; }

private:
    Grouping m_grouping;
    QList<PaymentRow> m_rows;
    QHash<int, UnitResult> m_results;
    int m_next = 1;
};
