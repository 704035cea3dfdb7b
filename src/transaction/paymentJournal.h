// The payment journal: one file per run in the month folder beside the activity logs, each line
// stamped and scrambled like theirs. It holds the cashier, the time and the cash taken, then per
// unit the product, customer, amount, state and reference. Every line is in the file as soon as
// it is written (a killed program loses none); the line of a payment about to leave is also
// forced to the disk first, with every line before it, so even a machine that goes down never
// loses a payment that left: at worst its answer, and the unit then reads as sent without one.
// A finished run closes its file; a file still open at the next start was left by a crash, and
// is reported once and then closed.
#pragma once

#include "transaction/paymentRunList.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One unit as its journal last recorded it.
struct JournalUnit {
    int number = 0;
    PaymentUnitKey key;
    qint64 amount = 0;
    UnitResult result;
    QByteArray name; // the customer's name as the list showed it (empty in older journals)
};

// A run as read back from its journal.
struct JournalRun {
    QString path;
    QByteArray cashier;
    QByteArray point;
    QByteArray terminal;
    QDateTime started;
    qint64 cash = 0;
    QList<JournalUnit> units;
    bool closed = false;
};

// How the day's journals stop another payment of one product and customer.
enum class SameDayRule {
    Once,       // a bill: one paid today, or of unknown outcome, stops it
    AfterKnown, // a purchase (a token): only while the latest one's outcome is unknown
    Always,     // an advice: it asks after the latest one, so nothing stops it
};

// Why a payment is not sent: the day's journal holds Unit of its customer, paid or of unknown
// outcome; the cashier checks first.
QByteArray heldTodayText(const JournalUnit &Unit);

// What a journal file's bytes say; lines that cannot be read (a line cut by a crash) are
// skipped, and so are the zeros a live journal keeps ahead of its lines. A file without its opening line gives a run without units.
JournalRun parseJournal(const QByteArray &Bytes);

// One journal line as it is written: the stamp in clear, the fields percent-encoded, joined by
// tabs and scrambled, then CR LF.
QByteArray journalLine(const QByteArrayList &Fields, const QDateTime &Stamp);

class PaymentJournal
{
public:
    using Clock = std::function<QDateTime()>;

    // Root: the folder of the month folders ("<program folder>/logging/").
    PaymentJournal(QString Root, Clock Now);
    // A journal still open is closed: only a crash leaves one open.
    ~PaymentJournal();
    PaymentJournal(const PaymentJournal &) = delete;
    PaymentJournal &operator=(const PaymentJournal &) = delete;

    // When the opening lines have to be on the disk.
    enum class Opening {
        Synced,        // before begin returns: a run's cash and units are reported after a crash
        WithFirstSent, // with the first "sent" line's sync, which takes them along: one payment
                       // leaves nothing to report before it is sent
    };
    // Creates the run's file with its units, every one not sent. False when it cannot be
    // written.
    bool begin(const QByteArray &Cashier, const QByteArray &Point, const QByteArray &Terminal,
               qint64 Cash, const QList<PaymentUnit> &Units, Opening Sync = Opening::Synced);
    // A unit's new state; true once it is in the file (on the disk itself for Sent).
    bool record(int Number, const UnitResult &Result);
    // The run ended: the file is closed for good, its last line on the disk. The zeros laid out
    // ahead are cut off a moment later, away from the payment; readers skip them meanwhile.
    void finish();
    // Returns once the zeros of every journal finished so far are cut off (none are while
    // held).
    static void waitForCuts();
    // Tests: while held, finished journals keep their zeros.
    static void holdCutsForTest(bool Held);
    bool isOpen() const { return m_file != nullptr; }
    QString path() const { return m_path; }

    // --- Reading back ----------------------------------------------------------------------------
    // The month folder of Day under Root.
    static QString monthFolder(const QString &Root, const QDate &Day);
    // Runs whose journal was never closed, oldest first, without the ones open in this process.
    static QList<JournalRun> leftOpen(const QString &Root);
    // Marks a run left open as reported and closes its file.
    static void closeLeftOpen(const JournalRun &Run, const QDateTime &Now);
    // The units of Day's runs that were paid or whose outcome is unknown (sent without an
    // answer included), oldest first; only those of Key when given.
    static QList<JournalUnit> dayUnits(const QString &Root, const QDate &Day,
                                       const std::optional<PaymentUnitKey> &Key = std::nullopt,
                                       const QString &Skip = {});
    // The unit of Day's journals (the one at Skip left out) that stops a payment of Key under
    // Rule, if any.
    static std::optional<JournalUnit> heldToday(const QString &Root, const QDate &Day,
                                                const PaymentUnitKey &Key, SameDayRule Rule,
                                                const QString &Skip = {});
    // The same for this journal's root and today, its own run left out.
    std::optional<JournalUnit> heldToday(const PaymentUnitKey &Key, SameDayRule Rule) const;
    // The latest unit of Day's journals for Customer among Products (any when empty) whose
    // outcome is still unknown: the product's latest payment was sent without an outcome.
    static std::optional<JournalUnit> unknownToday(const QString &Root, const QDate &Day,
                                                   const QByteArray &Customer,
                                                   const QByteArrayList &Products = {});
    // A unit of unknown outcome whose outcome a later check found (Known: paid or refused):
    // this journal, new, holds it with that outcome and is finished, so that the day's
    // journals hold it no longer as unknown. Nothing was sent for it. False when Known is no
    // outcome or the journal cannot be written.
    bool settle(const JournalUnit &Unit, const UnitResult &Known, const QByteArray &Cashier,
                const QByteArray &Point, const QByteArray &Terminal);

private:
    bool writeLine(const QByteArrayList &Fields);
    // Day's units that were sent (the refused too), oldest first.
    static QList<JournalUnit> daySentUnits(const QString &Root, const QDate &Day,
                                           const std::optional<PaymentUnitKey> &Key = std::nullopt,
                                           const QString &Skip = {});

    QString m_root;
    Clock m_now;
    QString m_path;
    std::unique_ptr<QFile> m_file;
    qint64 m_end = 0;      // where the lines end
    qint64 m_reserved = 0; // the file's size: zeros after m_end
};
