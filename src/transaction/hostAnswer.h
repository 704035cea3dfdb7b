// One answer of a transaction host, read once: its body (the payment template when accepted),
// whether it came whole, its fields, and why none came. An empty answer (no exchange) reads
// every field empty.
#pragma once

#include "host/classIsoZUV.h"
#include "host/exchangeFailure.h"

#include <QByteArray>

class THostAnswer
{
public:
    THostAnswer() = default;
    // Answer as the request builders give it: "XX" + body, or empty after a failed exchange;
    // Failure as the exchange gave it.
    explicit THostAnswer(const QByteArray &Answer, ExchangeFailure Failure = ExchangeFailure::None);

    // The answer without its two exchange characters (the payment template); empty when none.
    const QByteArray &body() const { return m_body; }
    // False for an empty (or blank) answer: every field then reads empty.
    bool received() const { return !m_body.isEmpty(); }
    // Received and readable as a whole message (MTI and every field the bitmap names).
    bool whole() const { return m_whole; }
    // The first element that ran past the end of a cut answer; -1 when none did.
    int cutField() const { return m_cutField; }
    // Why no answer came: the exchange's kind; Closed for "XX" alone whatever the exchange
    // said; None when an answer came or nobody said why.
    ExchangeFailure failure() const { return m_failure; }
    // "MTI <mti>, 3 <field 3>, 39 <field 39>", for the log.
    QByteArray describe() const;
    QByteArray field(int N) const;
    QByteArray mti() const { return field(0); }

    // Whole, field 39 "00", MTI "0210" and field 3 equal to the request's processing code.
    bool acceptedFor(const QByteArray &ProcessingCode) const;

private:
    QByteArray m_body;
    bool m_whole = false;
    int m_cutField = -1;
    ExchangeFailure m_failure = ExchangeFailure::None;
    TIsoZUV m_message;
};
