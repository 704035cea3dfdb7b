// The main window's own requests to the administration server: the status "501" (servers' date
// and time, product masks, deposit-slip deadline, menu rights), the information text "504", the
// deposit id "500" and the logout "612", which ends the session. Answers are signed for the
// client's checks.

#include "simAuth.h"
#include "simDispatch.h"
#include "simLedger.h"

#include <QJsonArray>

namespace
{

// The world keys read here.
[[maybe_unused]] const bool worldKeysDeclared =
    registerSimWorldKeys(SimWorldScope::PaymentPoint, {"product_masks", "slip_deadline", "menu_rights", "info_text", "slip_due_amount", "deposit_id"});

// Ten rights parts, every item allowed; the multipayment part is a single flag.
constexpr char AllRights[] = "1111111111111,1111111111111,1111111111111,1111111111111,"
                             "1111111111111,1111111111111,1111111111111,1111111111111,1,"
                             "1111111111111";

// A text in the world wins even when empty, so a key can be blanked on purpose. A missing key, or
// a value that is neither text nor number, gives the fallback.
QByteArray text(const QJsonObject &point, const char *key, const QByteArray &fallback)
{
    const QJsonValue value = point.value(QLatin1String(key));
    if (value.isString())
        return value.toString().toLatin1();
    // Converted to a whole number first because formatting the double directly would write 1500000
    // as "1.5e+06". Any fraction is dropped.
    if (value.isDouble())
        return QByteArray::number(qint64(value.toDouble()));
    return fallback;
}

// "product_masks": six masks, a list or one text joined by "#".
QByteArray masks(const QJsonObject &point)
{
    const QJsonValue value = point.value(QLatin1String("product_masks"));
    // The items must be texts, as a number in the list would become an empty mask. ["1","0","1"]
    // gives "1#0#1"; the count is not checked.
    if (value.isArray()) {
        QByteArrayList parts;
        for (const QJsonValue &mask : value.toArray())
            parts.append(mask.toString().toLatin1());
        return parts.join('#');
    }
    return text(point, "product_masks", "1#1#1#1#1#1");
}

// Signing comes last, when the fields are in place. An empty text leaves field 62 out altogether
// instead of sending it blank.
SimReply signedAnswer(SimContext &context, const SimRequest &request, const QByteArray &field62)
{
    SimReply reply = SimReply::answerTo(request);
    reply.fields[39] = "00";
    if (!field62.isEmpty())
        reply.fields[62] = field62;
    simSignAnswer(context, request, reply);
    return reply;
}

} // namespace

SIM_HANDLER(status, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "501", {}}))
{
    SimReply refusal;
    // On failure simCaller has filled the refusal, which goes out as it is.
    const std::optional<SimCaller> caller = simCaller(context, request, &refusal);
    if (!caller)
        return refusal;
    // The clock is read once, so the date, the time and the default deadline agree even around
    // midnight.
    const QDateTime now = simNow(context.world());
    const QJsonObject point = simPointJson(context.world(), *caller->point);
    const QByteArray deadline =
        text(point, "slip_deadline", now.toString(QStringLiteral("ddMMyyyy")).toLatin1());
    // The parts are date, time, masks, deadline and rights, as in
    // "2030-01-05|14:07:09|1#1#1#1#1#1|05012030|" and then the rights. The deadline has its day
    // first, unlike the date.
    return signedAnswer(context, request,
                        now.toString(QStringLiteral("yyyy-MM-dd|HH:mm:ss|")).toLatin1() +
                            masks(point) + '|' + deadline + '|' +
                            text(point, "menu_rights", AllRights));
}

SIM_HANDLER(informationText, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "504", {}}))
{
    SimReply refusal;
    const std::optional<SimCaller> caller = simCaller(context, request, &refusal);
    if (!caller)
        return refusal;
    const QJsonObject point = simPointJson(context.world(), *caller->point);
    // Without an "info_text" the answer is still "00", just with no field 62.
    return signedAnswer(context, request, text(point, "info_text", {}));
}

SIM_HANDLER(depositId, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "500", {}}))
{
    SimReply refusal;
    const std::optional<SimCaller> caller = simCaller(context, request, &refusal);
    if (!caller)
        return refusal;
    const QDateTime now = simNow(context.world());
    const QJsonObject point = simPointJson(context.world(), *caller->point);
    // Same key and fallback as in the status answer, so both name the same deadline.
    const QByteArray deadline =
        text(point, "slip_deadline", now.toString(QStringLiteral("ddMMyyyy")).toLatin1());
    // The parts are point id, amount due, deadline and deposit id. With no deposit id the text
    // ends in a bar, which keeps the count at four.
    return signedAnswer(context, request,
                        caller->point->id + '|' + text(point, "slip_due_amount", "0") + '|' +
                            deadline + '|' + text(point, "deposit_id", {}));
}

SIM_HANDLER(logout, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "612", {}}))
{
    SimReply refusal;
    const std::optional<SimCaller> caller = simCaller(context, request, &refusal);
    if (!caller)
        return refusal;
    // Reached only by a caller that simCaller accepted, so a refused request ends no session.
    simEndSession(context.world(), *caller->point, request.field(35));
    return signedAnswer(context, request, {});
}
