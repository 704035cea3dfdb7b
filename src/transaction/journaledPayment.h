// The journaled payment: the one way a payment leaves, for single payments and runs alike (a
// single payment is a run of one unit).
//
//   PaymentRunHeader   who took the cash and how much (0 on screens without a cash field)
//   PaymentUnit        paymentRunList.h: number, key (product, customer), customer's name,
//                      amount and template; one payment
//   UnitPayer          how a screen pays a unit; inside pay() it sends through send(), which
//                      puts the unit's "sent" line on the disk before the bytes leave
//   JournaledPayment   one journal's units: begin(header, units) writes them not sent;
//                      pay(unit, payer) holds a unit the day's journals stop under the payer's
//                      same-day rule (paid, or of unknown outcome), else pays it and journals its
//                      outcome; record(number, result) journals what its receipts printed;
//                      finish() closes the journal. A journal still open at the next start was
//                      left by a crash: leftOpenNotice (paymentRunSummary.h) tells its units.
//   PaymentRun         paymentRun.h: a list's units one by one through one JournaledPayment
//   SinglePayment      below: a screen's one payment, a run of one unit in a journal of its own;
//                      units journaled after it (a ticket's policies) go on in that journal once
//                      it is accepted (takeJournal, then a PaymentRun on the open journal)
//
// Every payment is judged by the full acceptance rule, and the same-day rule is the payment
// rules' (PaymentRules); nothing else sets them. Nothing outside this layer reaches the sends (paymentSend.h).
#pragma once

#include "transaction/paymentJournal.h"
#include "transaction/paymentRules.h"
#include "transaction/paymentRunList.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct PaymentRunHeader {
    QByteArray cashier;
    QByteArray point;
    QByteArray terminal;
    qint64 cash = 0; // the cash taken (0 on screens without a cash field)
};

// How one unit is paid: the screen's payment rules on the transaction core.
class UnitPayer
{
public:
    virtual ~UnitPayer() = default;
    // Sends the unit's payment (through send()) and gives the outcome of its answer. NotSent
    // when nothing left (no bill to pay on).
    virtual UnitResult pay(const PaymentUnit &Unit) = 0;
    // After an accepted payment: the receipt and the follow-up sheets. Progress runs after each
    // sheet's answer with the result as it stands.
    virtual void complete(const PaymentUnit &Unit, UnitResult &Result,
                          const std::function<void(const UnitResult &)> &Progress) = 0;
    // After a payment that was not accepted, once its outcome is on disk: the screen tells the
    // cashier.
    virtual void notPaid(const PaymentUnit &, const UnitResult &) {}
    // True for a payer that asks the host again before it pays (a fresh inquiry): the unit's
    // "sent" line then waits for the payment itself, just before it leaves. Otherwise it is
    // written before pay().
    virtual bool asksBeforePaying() const { return false; }
    // What the day's journals hold against a unit: its payment rules' same-day rule.
    virtual SameDayRule sameDay() const { return SameDayRule::Once; }

    // While pay() runs: sends the unit's payment on Template under Payment's rules, the unit's
    // "sent" line (once) on the disk first. When that line cannot be written, or outside pay(),
    // nothing is sent (NotJournaled) and Template is kept.
    PaymentOutcome send(const PaymentByRules &Payment, PaymentTemplate &Template,
                        TPaymentRequest Request) const;

    // Set by the journaled payment while pay() runs: writes the unit's "sent" line (once); false
    // when it cannot be written, and then nothing may be sent.
    std::function<bool()> sending;
};

// What became of one unit that a journaled payment was given.
struct UnitPaid {
    UnitResult result;
    bool held = false;          // the day's journals stop it: not paid, result.text says why
    bool journalFailed = false; // its "sent" line could not be written: nothing was sent
};

class JournaledPayment
{
public:
    explicit JournaledPayment(PaymentJournal &Journal) : m_journal(Journal) {}

    // Creates the journal with Units, every one not sent; false when it cannot be written.
    bool begin(const PaymentRunHeader &Header, const QList<PaymentUnit> &Units,
               PaymentJournal::Opening Sync = PaymentJournal::Opening::Synced);
    // The day's payment that stops a payment of Key under Rule (this journal's own left out).
    std::optional<JournalUnit> held(const PaymentUnitKey &Key, SameDayRule Rule) const;
    // Pays Unit through Payer, its outcome journaled and given. A unit the day's journals hold
    // is not paid (held, NotSent with the held text). Noted hears every state as it is
    // journaled, the "sent" one first. When a "sent" line cannot be written nothing is sent and
    // the unit stands not sent, its outcome unjournaled.
    UnitPaid pay(const PaymentUnit &Unit, UnitPayer &Payer,
                 const std::function<void(const UnitResult &)> &Noted = {});
    // A unit's later state (its receipts printing); true once it is in the file.
    bool record(int Number, const UnitResult &Result) { return m_journal.record(Number, Result); }
    // The journal is closed for good.
    void finish() { m_journal.finish(); }

private:
    PaymentJournal &m_journal;
};

// A screen's one payment: a run of one unit (the request's product, customer and amount) in a
// journal of its own under Root.
class SinglePayment
{
public:
    SinglePayment(TransactionCore &Core, QString Root, PaymentJournal::Clock Now);
    ~SinglePayment();
    SinglePayment(const SinglePayment &) = delete;
    SinglePayment &operator=(const SinglePayment &) = delete;

    // Pays on Template (which it spends) under Rules, Header naming the cash taken. An empty
    // template sends nothing and journals nothing (NoBill). A customer the day's journals hold
    // under the rules' same-day rule is not sent (HeldToday, with its text), nor is anything
    // when the journal cannot be written (NotJournaled). An accepted payment's journal stays
    // open for its receipts (printed), a later pay or close. Following: units journaled after
    // the payment's own (numbered from 2), never sent by it; a crash before they are paid leaves
    // them in its journal.
    PaymentOutcome pay(PaymentTemplate &Template, const TPaymentRequest &Request,
                       const PaymentRules &Rules, const PaymentRunHeader &Header,
                       const QList<PaymentUnit> &Following = {});
    // What the accepted payment's receipts printed so far, journaled: a crash notice says what
    // to print again.
    void printed(const PaymentOutcome &Outcome, const PrintedReceipts &Printed);
    // The payment is done: its journal closed, unless units were journaled after it.
    void close();
    // After an accepted payment with units journaled after it: its journal, still open, for
    // them; null otherwise.
    std::unique_ptr<PaymentJournal> takeJournal();

private:
    TransactionCore &m_core;
    QString m_root;
    PaymentJournal::Clock m_now;
    std::unique_ptr<PaymentJournal> m_journal; // open from the payment to its receipts
    bool m_keep = false; // the journal waits for the units journaled after the payment
};
