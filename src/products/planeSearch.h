// One plane search's polling without widgets. The host answers a search one offer per poll, so
// the client asks again and again: each poll is a step ("370000" on the last accepted answer,
// or on the built request at first) judged on field 39 alone, and TPlaneSearch keeps the
// counters, the template and the fields 48 and 120 that the next poll sends back. The screen
// runs one poll per turn of its event loop and renders each turn's outcome:
//
//   TPlaneSearch search(BuildPlaneRequest(...), airlineCode);
//   while (search.running()) {
//       const TPlaneTurn turn = search.take(planePoll(ports, search));
//       if (turn.wait) ... another exchange ran: the same poll again later
//       if (turn.offer) ... ParseOffer(turn.offer->field(62))
//       if (!turn.message.isEmpty()) ... shown once
//   }
//   search.closingTexts()   "JADWAL TIDAK TERSEDIA!" / "PENCARIAN SELESAI!" unless "28" ended it
#pragma once

#include "transaction/stepResult.h"
#include "transaction/transactionPorts.h"

#include <QByteArray>
#include <QDateTime>

#include <optional>

inline constexpr char PlaneFailedText[] = "GAGAL MEMPROSES RESPON MESSAGE";
inline constexpr int PlaneMaxFailures = 3;
// Polls beyond the first: at most 61 requests go out.
inline constexpr int PlaneMaxPolls = 60;

// Who sends a plane request and when: the login state and the program clock, given by the
// screen (this layer reads no shared state).
struct TPlaneRequestIdentity {
    QByteArray pan;
    QByteArray merchantType;
    QByteArray partner;
    QByteArray user;
    QByteArray terminal;
    QByteArray point;
    QByteArray session;
    QDateTime now;
};

// The base request of the plane screens, MTI "0200" without its length header and without
// fields 3 and 4 (SendPayment adds them): the identity fields, the times of Who.now, field 48
// the product code + "0" + Payload, 37 zeros, 92 "00" and 127 "002". Extra, lines of "number,
// tab, value", sets further fields; a line without a tab or with no field number from 2 to 128
// is skipped. Empty when the message cannot be packed.
QByteArray BuildPlaneRequest(const TPlaneRequestIdentity &Who, const QByteArray &Payload,
                             const QByteArray &Extra = {});

// What one turn of the polling gives the screen.
struct TPlaneTurn {
    bool wait = false;                // another exchange held the line: nothing counted
    std::optional<THostAnswer> offer; // an accepted answer with an offer in field 62
    QByteArray message;               // a text to show once (a refusal in the first poll)
};

class TPlaneSearch
{
public:
    TPlaneSearch(const QByteArray &Template, const QByteArray &AirlineCode);

    // What the next poll changes in templ(): amount "0", the last answer's field 48 (none
    // before the first answer, so the template's own goes), "370000" and field 120.
    PaymentFields nextFields() const;
    const QByteArray &templ() const { return m_template; }

    // The outcome of one poll.
    TPlaneTurn take(const TStepResult &Result);

    // True until an end: the host's end marker, a blank offer, a refusal in the first poll,
    // nothing back with all airlines asked for, three failures, 61 polls, or stop().
    bool running() const { return SearchStop <= 0; }
    // The cashier's stop: nothing more is sent; a poll in flight is still taken.
    void stop();

    int polls() const { return m_polls; }
    int failures() const { return m_failures; }
    const QByteArray &data120() const { return m_data120; }
    // False when the last answer that came had field 39 "28": the search ends without a word.
    bool closingTexts() const { return m_last39 != "28"; }

private:
    QByteArray m_template;
    QByteArray m_airline;
    QByteArray m_data48;
    QByteArray m_data120;
    QByteArray m_last39;
    int m_polls = 0;
    int m_failures = 0;
    int SearchStop = 0;
};

// One "370000" step of the plane host on Template (amount "0"; an empty Data48 or Data120 leaves
// the template's), judged on field 39 alone: the polls and the booking.
TStepResult planeStep(TransactionPorts &Ports, const QByteArray &Template,
                      const QByteArray &Data48 = {}, const QByteArray &Data120 = {});

// One poll of Search through Ports.
TStepResult planePoll(TransactionPorts &Ports, const TPlaneSearch &Search);
