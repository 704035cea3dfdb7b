/*
 * Builds the base request of a plane search and drives its polling: nextFields() tells what the
 * next poll sends, planePoll() sends it and take() works the outcome back into the search. The
 * state carried from poll to poll is the template, fields 48 and 120, the two counters and
 * SearchStop, where zero or less means running. A caller alternates planePoll() and take() until
 * running() is false, and hands each outcome to take() once, since that call counts the poll.
 */
#include "products/planeSearch.h"

#include "products/planeOffer.h"

#include "host/classIsoZUV.h"

namespace
{

constexpr char PlaneMti[] = "0200";

QByteArray stamp(const QDateTime &Now, const char *Format)
{
    return Now.toString(QLatin1String(Format)).toLatin1();
}

// Codes other than "00" that let a search go on even when they come in the first poll. Blanks
// around the code are ignored.
bool goesOn(const QByteArray &Code)
{
    const QByteArray code = Code.trimmed();
    return code == "23" || code == "29" || code == "06";
}

} // namespace

QByteArray BuildPlaneRequest(const TPlaneRequestIdentity &Who, const QByteArray &Payload,
                             const QByteArray &Extra)
{
    TIsoZUV m;
    m.SetBit(2, Who.pan);
    // In Qt's formats MM is the month and mm the minute, so the case of these letters matters.
    m.SetBit(7, stamp(Who.now, "MMddHHmmss"));
    // Day, hour and minute: the 5th at 14:07 gives "051407", and requests built within one minute
    // share the value.
    m.SetBit(11, stamp(Who.now, "ddHHmm"));
    m.SetBit(12, stamp(Who.now, "HHmmss"));
    m.SetBit(13, stamp(Who.now, "MMdd"));
    m.SetBit(14, stamp(Who.now, "yyMM"));
    m.SetBit(15, stamp(Who.now, "MMdd"));
    m.SetBit(18, Who.merchantType);
    m.SetBit(32, Who.partner);
    m.SetBit(35, Who.user);
    m.SetBit(37, "000000000000");
    m.SetBit(41, Who.terminal);
    m.SetBit(42, Who.point);
    m.SetBit(48, QByteArray(PlaneProductCode) + '0' + Payload);
    m.SetBit(61, Who.session);
    m.SetBit(92, "00");
    m.SetBit(127, "002");
    for (const QByteArray &line : Extra.split('\n')) {
        // Only the first tab splits a line, so a value may hold further tabs and keeps its blanks,
        // while the number before it is trimmed.
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0)
            continue;
        bool ok = false;
        const int field = line.left(tab).trimmed().toInt(&ok);
        if (!ok || field < 2 || field > 128)
            continue;
        m.SetBit(field, line.mid(tab + 1));
    }
    PackFault fault;
    // mid(2) cuts off the two-byte length header; an empty result of Pack() stays empty.
    return m.Pack(1, PlaneMti, &fault).mid(2);
}

TPlaneSearch::TPlaneSearch(const QByteArray &Template, const QByteArray &AirlineCode)
    : m_template(Template), m_airline(AirlineCode), m_data120(firstPoll120(AirlineCode))
{
}

PaymentFields TPlaneSearch::nextFields() const
{
    PaymentFields fields;
    fields.amount = "0";
    fields.data48 = m_data48;
    fields.processingCode = PlaneSearchCode;
    fields.data120 = m_data120;
    return fields;
}

void TPlaneSearch::stop()
{
    // No path in take() turns a positive value back to zero or less, so a stop set while a poll is
    // out survives its answer.
    SearchStop = 1;
}

TPlaneTurn TPlaneSearch::take(const TStepResult &Result)
{
    TPlaneTurn turn;
    const THostAnswer &answer = Result.answer;
    // This return comes before any counter or field changes, so the next planePoll() sends the
    // very same poll again.
    if (answer.failure() == ExchangeFailure::Refused) {
        turn.wait = true;
        return turn;
    }
    if (!answer.received() || !answer.whole()) {
        // Nothing usable: one airline is asked for again from the host's next place, all
        // airlines end here.
        if (const std::optional<QByteArray> next = next120AfterNothing(m_data120, m_airline))
            m_data120 = *next;
        else
            SearchStop = 1;
        ++m_failures;
    } else {
        const QByteArray code = answer.field(39);
        m_last39 = code;
        m_data48 = answer.field(48);
        m_data120 = answer.field(120);
        if (code == "00") {
            // The count starts over at each "00", so earlier failures no longer add to later ones.
            m_failures = 0;
            // The next poll is built on this answer; after any other code the previous template
            // stays in use.
            m_template = answer.body();
            if (!answer.field(62).trimmed().isEmpty())
                turn.offer = answer;
            else if (SearchStop <= 0)
                SearchStop = 1;
        } else if (!goesOn(code) && m_polls == 0) {
            // Only a refusal in the first poll gets here. The same code in a later poll gives no
            // message, and the search goes on unless field 120 or a limit ends it.
            const QByteArray text = answer.field(62).trimmed();
            turn.message = text.isEmpty() ? QByteArray(PlaneFailedText) : text;
            SearchStop = 1;
        }
    }
    if (SearchStop == 0) {
        // The marker's own value becomes SearchStop, so a marker of zero or less leaves the search
        // running. A field 120 without a readable marker counts as a failure.
        if (const std::optional<int> marker = endMarker(m_data120)) {
            SearchStop = *marker;
        } else {
            if (m_polls == 0 && turn.message.isEmpty())
                turn.message = PlaneFailedText;
            ++m_failures;
        }
    }
    ++m_polls;
    // m_polls already includes this poll, so the limit of 60 is first passed at 61. A positive
    // stop value set earlier is kept.
    if ((m_failures >= PlaneMaxFailures || m_polls > PlaneMaxPolls) && SearchStop <= 0)
        SearchStop = 1;
    return turn;
}

TStepResult planeStep(TransactionPorts &Ports, const QByteArray &Template,
                      const QByteArray &Data48, const QByteArray &Data120)
{
    PaymentFields fields;
    fields.amount = "0";
    fields.data48 = Data48;
    fields.processingCode = PlaneSearchCode;
    fields.data120 = Data120;
    return judgeStep(Ports.sendPayment(Template, fields), AcceptanceRule::Field39Only,
                     PlaneSearchCode);
}

// Search is only read here: the counters and fields move on when the caller passes the returned
// step to take().
TStepResult planePoll(TransactionPorts &Ports, const TPlaneSearch &Search)
{
    const PaymentFields fields = Search.nextFields();
    return planeStep(Ports, Search.templ(), fields.data48, fields.data120);
}
