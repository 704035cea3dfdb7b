// parseJournal on any bytes (a journal cut by a crash or damaged on disk), and a journal whose
// texts are any bytes (a host's customer id or refusal text) read back as written.
// Input: the bytes to parse; split at 0xFF, its first pieces are also the texts of the journal.
#include "transaction/paymentJournal.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
    parseJournal(bytes);

    const QByteArrayList texts = bytes.split('\xff');
    const QByteArray cashier = texts.value(0);
    const QByteArray customer = texts.value(1);
    const QByteArray reference = texts.value(2);
    const QByteArray refusal = texts.value(3);
    const QDateTime stamp(QDate(2024, 3, 15), QTime(10, 20, 30, 123));
    const QByteArray journal =
        journalLine({"RUN", cashier, "P", "T", stamp.toString(Qt::ISODateWithMs).toLatin1(), "7"}, stamp) +
        journalLine({"UNIT", "1", "100301", customer, "5000"}, stamp) +
        journalLine({"STATE", "1", "PAID", reference, refusal, "x", "1", "1", "2"}, stamp);
    const JournalRun run = parseJournal(journal);
    if (run.cashier != cashier || run.cash != 7 || run.units.size() != 1 ||
        run.units[0].key.customerId != customer || run.units[0].result.reference != reference ||
        run.units[0].result.code != refusal || run.units[0].result.sheets != 2 || run.closed)
        std::abort();
    return 0;
}
