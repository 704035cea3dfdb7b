// The water answers as the bill list reads them, and any answer as the batch multipayment's
// rows read it: one input is a first answer and its pages, split at the byte 0x1e. Rows of an accepted answer add up to its field 4 with shares of at most
// one rupiah apart but the first's remainder; a refused one gives no row. Paging asks only for
// pages the host sent, each with the latest answer's field 120 as it came, only while that
// answer's last page lies ahead, and never for more pages than three digits number.

#include "products/multipaymentRows.h"
#include "products/waterBills.h"

#include "host/classIsoZUV.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace water;

namespace
{

void checkRows(const QByteArray &Body)
{
    const AnswerRows rows = billRows(Body, "X");
    if (!rows.ok()) {
        if (!rows.rows.isEmpty())
            std::abort();
        return;
    }
    if (rows.rows.isEmpty() || rows.customerId.isEmpty())
        std::abort();
    qint64 sum = 0;
    for (const BillRow &row : rows.rows) {
        if (row.bill < 0 || row.penalty < 0 || row.adminShare < 0 || row.period.isEmpty())
            std::abort();
        if (row.adminShare != rows.rows.last().adminShare && &row != &rows.rows.first())
            std::abort();
        sum += row.total();
    }
    if (sum != rows.total)
        std::abort();
    repeatedPeriods(rows, rows.rows);
    hintText(Body);
}

// Each product's rule: a refused answer gives no row and says why; an accepted one names its
// customer in every row.
void checkMultipaymentRows(const QByteArray &Body)
{
    const THostAnswer answer("XX" + Body);
    for (const char *code : {"100301", "400411", "520011"}) {
        const multipayment::AnswerRows rows = multipayment::answerRows(answer, code, "X");
        if (!rows.ok()) {
            if (!rows.rows.isEmpty())
                std::abort();
            continue;
        }
        if (rows.rows.isEmpty() || rows.customerId.isEmpty())
            std::abort();
        for (const multipayment::Row &row : rows.rows) {
            if (row.customerId != rows.customerId)
                std::abort();
        }
        multipayment::paymentPeriod(answer, "-");
    }
    QByteArray why;
    if (multipayment::repackedTemplate(Body, &why).isEmpty() && why.isEmpty())
        std::abort();
}

QByteArray field120(const QByteArray &Body)
{
    TIsoZUV message;
    message.Unpack(Body);
    return message.GetBit(120);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> bodies = input.split('\x1e');
    for (const QByteArray &body : bodies) {
        checkRows(body);
        checkMultipaymentRows(body);
    }

    const QByteArray first = field120(bodies.first());
    for (const int width : {6, multipayment::PageMarkWidth}) {
        Paging paging(inquiryAccepted(bodies.first()), first, width);
        QByteArray latest = first;
        int asked = 0;
        while (const std::optional<QByteArray> next = paging.nextRequest()) {
            ++asked;
            const std::optional<PageMark> mark = pageMark(latest, width);
            if (!mark || mark->current >= mark->last || *next != latest || asked > 998)
                std::abort();
            if (asked >= bodies.size()) {
                paging.pageFailed();
                break;
            }
            latest = field120(bodies[asked]);
            paging.pageAccepted(latest);
        }
    }
    return 0;
}
