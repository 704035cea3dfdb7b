// The three-way outcome of a payment (accepted, refused, unknown) under the acceptance rule a
// screen names, the payment template that a payment spends, and the one text for an unknown
// outcome. A payment that was never sent (no bill, no route, a request that could not be packed)
// says so instead of an outcome.
#pragma once

#include "transaction/hostAnswer.h"

#include <QByteArray>
#include <QByteArrayList>

// Full: MTI "0210", field 3 the request's processing code and field 39 "00"; an approval must
// also repeat the request's amount and customer (RequestEcho). Field39Only: a whole answer with
// field 39 "00", whatever its MTI and field 3.
enum class AcceptanceRule { Full, Field39Only };

// What an approval under the full rule repeats of its request. An answer without field 4, or
// whose field 48 names no customer, is not held to that part.
struct RequestEcho {
    qint64 amount = -1;      // -1: the request does not know the amount (an advice)
    QByteArrayList customers; // any of them; empty: not checked
};

// Why an outcome is unknown, as the screens tell it apart; failure() gives the exchange's kind.
enum class UnknownReason {
    None,
    NoAnswer, // no connection, the host closed, the frame was cut, or the exchange was refused
    Timeout,  // sent, and no answer in time
    Cut,      // an answer that is cut or cannot be read
    // A whole answer whose MTI or field 3 is not the request's, or an approval for another
    // amount or customer (Full rule).
    Mismatch,
};

class PaymentOutcome
{
public:
    enum class Kind {
        Accepted,
        Refused, // a whole, matching answer with field 39 not "00"
        Unknown, // the payment may have gone through: never shown as paid or failed, never resent
        NoBill,  // the template was empty or spent: nothing was sent
        NoRoute, // no entry serves the product: nothing was sent
        // The request could not be packed (a value the wire cannot carry): nothing was sent,
        // no advice is owed, and the template is kept as it was.
        NotPacked,
        // The journal could not take the payment's "sent" line: nothing was sent.
        NotJournaled,
        // The day's journals hold a payment of this customer, paid or of unknown outcome:
        // nothing was sent.
        HeldToday,
    };

    // The outcome of an answer to a payment with that processing code.
    static PaymentOutcome judge(const THostAnswer &Answer, const QByteArray &ProcessingCode,
                                AcceptanceRule Rule, const RequestEcho &Echo = {});
    static PaymentOutcome notSent(Kind Why);
    // HeldToday, with the text that says which payment of the day holds it.
    static PaymentOutcome held(const QByteArray &Text);

    Kind kind() const { return m_kind; }
    bool accepted() const { return m_kind == Kind::Accepted; }
    bool refused() const { return m_kind == Kind::Refused; }
    bool unknown() const { return m_kind == Kind::Unknown; }
    bool sent() const
    {
        return m_kind != Kind::NoBill && m_kind != Kind::NoRoute && m_kind != Kind::NotPacked &&
               m_kind != Kind::NotJournaled && m_kind != Kind::HeldToday;
    }
    UnknownReason reason() const { return m_reason; }
    // Why no answer came (the exchange's kind), None when one came or nothing was sent.
    ExchangeFailure failure() const { return m_answer.failure(); }
    const THostAnswer &answer() const { return m_answer; }
    // Field 39 of a refusal.
    QByteArray code() const { return m_answer.field(39); }
    // Why a HeldToday payment was not sent (heldTodayText); empty for any other outcome.
    const QByteArray &heldText() const { return m_heldText; }

    // The template the payment was built on. A refusal hands it back: the screen keeps it only
    // where the same bill may be paid again. Follow-up sheets are asked on it.
    const QByteArray &templateBytes() const { return m_template; }
    void setTemplateBytes(const QByteArray &Bytes) { m_template = Bytes; }

private:
    Kind m_kind = Kind::NoBill;
    UnknownReason m_reason = UnknownReason::None;
    THostAnswer m_answer;
    QByteArray m_template;
    QByteArray m_heldText;
};

// What of Echo an approval does not repeat, for the log ("4 000000052000, asked 52500"); empty
// when it repeats all of it.
QByteArray echoMismatch(const THostAnswer &Answer, const RequestEcho &Echo);

// The customer ids a field 48 names: its unique numbers, trimmed, blanks left out.
QByteArrayList customerIds(const QByteArray &Data48);

// The text of a payment whose request could not be packed.
inline constexpr char NotPackedText[] =
    "DATA PEMBAYARAN TIDAK DAPAT DIKIRIM KE HOST, TRANSAKSI TIDAK DIKIRIM";

// The text of a payment the journal could not take.
inline constexpr char NotJournaledText[] =
    "JURNAL PEMBAYARAN TIDAK DAPAT DITULIS, TRANSAKSI TIDAK DIKIRIM";

// Where a screen lets the cashier find out what became of a payment of unknown outcome.
enum class OutcomeCheck {
    ReprintMenu,   // the CETAK ULANG menu
    StatusPage,    // the screen's CEK TRANSAKSI page
    ReprintButton, // the screen's own CETAK ULANG button
    NetworkOnly,   // nothing at the counter: the network's staff alone
};

// The one text of an unknown outcome: "STATUS TRANSAKSI BELUM DIKETAHUI, " + Label + ": " + Id,
// then that the customer's money is kept and the bill not paid again, then where to check it
// (Check, or the network's staff). Label names what Id is ("KODE BOOKING" on travel screens).
QByteArray unknownOutcomeText(const QByteArray &Id, const QByteArray &Label = "ID PELANGGAN",
                              OutcomeCheck Check = OutcomeCheck::ReprintMenu);

// The accepted inquiry answer's bytes, which one payment spends. Accepted or unknown: spent for
// good. Refused: handed back through the outcome. An empty or spent template is never sent.
class PaymentTemplate
{
public:
    // An accepted inquiry answer's body (or a built request body); replaces what was kept.
    void keep(const QByteArray &Body) { m_bytes = Body; }
    void drop() { m_bytes.clear(); }
    // True when there is nothing a payment may be built on.
    bool isEmpty() const { return m_bytes.isEmpty(); }
    const QByteArray &bytes() const { return m_bytes; }
    // The bytes, for the one payment that uses them; the template is empty afterwards.
    QByteArray take();

private:
    QByteArray m_bytes;
};
