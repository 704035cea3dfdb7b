/*
 * Keeps the rows in screen order and works out the units from them on each call; the number in a
 * row is all that ties it to its unit. Outcomes are stored by that number, apart from the rows,
 * and decide whether a new row may still join an earlier unit.
 */
#include "transaction/paymentRunList.h"

PaymentList::PaymentList(Grouping Grouping) : m_grouping(Grouping) {}

int PaymentList::addRow(PaymentRow Row)
{
    Row.product = Row.product.trimmed();
    Row.customerId = Row.customerId.trimmed();
    // Any number the caller put in is dropped; 0 means none yet, since numbers start at 1.
    Row.unit = 0;
    if (m_grouping == Grouping::PerCustomer) {
        for (const PaymentRow &earlier : std::as_const(m_rows)) {
            if (earlier.product == Row.product && earlier.customerId == Row.customerId &&
                !wasSent(earlier.unit)) {
                // With PerCustomer, rows for customers A, B, A get units 1, 2, 1. Once unit 1 is
                // sent, another row for A gets 3.
                Row.unit = earlier.unit;
                break;
            }
        }
    }
    if (Row.unit == 0)
        Row.unit = m_next++;
    m_rows.append(std::move(Row));
    return int(m_rows.size()) - 1;
}

void PaymentList::removeRow(int Index)
{
    // Later rows move down by one, so row indices in units fetched earlier no longer fit.
    if (Index >= 0 && Index < m_rows.size())
        m_rows.removeAt(Index);
}

void PaymentList::clear()
{
    // m_next is left as it is, so a unit number held from before the clear cannot match a new
    // unit.
    m_rows.clear();
    m_results.clear();
}

bool PaymentList::hasCustomer(const QByteArray &CustomerId, const QByteArray &Product) const
{
    for (const PaymentRow &row : m_rows) {
        // Stored keys are trimmed but the arguments are compared as given, so pass them trimmed.
        if (row.customerId == CustomerId && (Product.isEmpty() || row.product == Product))
            return true;
    }
    return false;
}

qint64 PaymentList::total() const
{
    qint64 sum = 0;
    for (const PaymentRow &row : m_rows)
        sum += row.amount;
    return sum;
}

QList<PaymentUnit> PaymentList::units() const
{
    QList<PaymentUnit> units;
    for (int i = 0; i < m_rows.size(); ++i) {
        const PaymentRow &row = m_rows.at(i);
        PaymentUnit *unit = nullptr;
        for (PaymentUnit &u : units) {
            if (u.number == row.unit) {
                unit = &u;
                break;
            }
        }
        if (!unit) {
            units.append(PaymentUnit{row.unit, {row.product, row.customerId}, row.customerName,
                                     row.label, {}, 0, row.answer});
            // The pointer is taken after the append, which may move the list's elements.
            unit = &units.last();
        }
        unit->rows.append(i);
        unit->amount += row.amount;
    }
    return units;
}

std::optional<PaymentUnit> PaymentList::unit(int Number) const
{
    for (const PaymentUnit &u : units()) {
        if (u.number == Number)
            return u;
    }
    return std::nullopt;
}
