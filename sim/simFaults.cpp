// Scripted faults, for every screen's tests: what a fault matches and how it changes an answer.

#include "simFaults.h"

#include <QJsonArray>
#include <QSet>

namespace
{

// Reads faults from JSON, tests them against requests and hands out the one to apply. Parsing
// fills a local fault, and a whole list is read before it replaces the old one, so an error leaves
// the earlier state in place. Matching shares matchesRequest with the routes and adds the customer
// and field values. The order of the list matters, since take returns the first fault that is due
// and changes its counters as it goes.
bool readInt(const QJsonObject &json, const char *key, int *out, QString *error)
{
    const QJsonValue v = json.value(QLatin1String(key));
    // A missing key counts as success and leaves *out at the default the caller put there.
    if (v.isUndefined())
        return true;
    if (!v.isDouble() || v.toDouble() < 0) {
        *error = QStringLiteral("fault key '%1' needs a number of 0 or more").arg(key);
        return false;
    }
    *out = v.toInt();
    return true;
}

bool readText(const QJsonObject &json, const char *key, QByteArray *out, QString *error)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined())
        return true;
    // A number is taken as its plain digits, so a value with leading zeros has to be given as
    // text: 800 becomes "800", not "0800".
    if (v.isDouble()) {
        *out = QByteArray::number(v.toInt());
        return true;
    }
    if (!v.isString()) {
        *error = QStringLiteral("fault key '%1' needs a text").arg(key);
        return false;
    }
    *out = v.toString().toLatin1();
    return true;
}

} // namespace

bool SimFault::fromJson(const QJsonObject &json, SimFault *fault, QString *error)
{
    // An unknown key rejects the whole fault, so a misspelt condition cannot quietly widen what it
    // matches. A new key must be added here as well as read below. The key "note" is accepted but
    // not read; it stays only in source.
    static const QSet<QString> known = {
        "role",         "entry",     "mti",      "code",   "product",     "customer", "fields",
        "skip",         "count",     "delay_ms", "pieces", "piece_bytes", "pause_ms", "no_answer",
        "close_unhandled", "header_delta", "cut_bytes", "raw_hex",  "body",   "set_fields",  "note"};
    QString reason;
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        if (!known.contains(it.key())) {
            *error = QStringLiteral("unknown fault key '%1'").arg(it.key());
            return false;
        }
    }
    SimFault f;
    f.source = json;
    if (json.contains(QLatin1String("role"))) {
        SimRole role;
        if (!parseSimRole(json.value(QLatin1String("role")).toString().toLatin1(), &role)) {
            *error = QStringLiteral("fault role must be config, admin or host");
            return false;
        }
        f.role = role;
    }
    int count = 0;
    // The chain stops at the first bad key, so reason names that one.
    if (!readInt(json, "entry", &f.entry, &reason) || !readText(json, "mti", &f.mti, &reason) ||
        !readText(json, "code", &f.code, &reason) ||
        !readText(json, "product", &f.product, &reason) ||
        !readText(json, "customer", &f.customer, &reason) ||
        !readInt(json, "skip", &f.skip, &reason) || !readInt(json, "count", &count, &reason) ||
        !readInt(json, "delay_ms", &f.delayMs, &reason) ||
        !readInt(json, "pieces", &f.pieces, &reason) ||
        !readInt(json, "piece_bytes", &f.pieceBytes, &reason) ||
        !readInt(json, "pause_ms", &f.pauseMs, &reason) ||
        !readInt(json, "cut_bytes", &f.cutBytes, &reason)) {
        *error = reason;
        return false;
    }
    if (!json.contains(QLatin1String("entry")))
        f.entry = SimAnyEntry;
    // A count of 0 and a missing count both mean no limit, stored as -1; a count of 3 is stored as
    // 3.
    f.remaining = count > 0 ? count : -1;

    const QJsonValue delta = json.value(QLatin1String("header_delta"));
    // Read apart from the other numbers because it may be negative: -2 makes the header announce
    // two bytes fewer.
    if (!delta.isUndefined()) {
        if (!delta.isDouble()) {
            *error = QStringLiteral("fault key 'header_delta' needs a number");
            return false;
        }
        f.headerDelta = delta.toInt();
    }
    f.noAnswer = json.value(QLatin1String("no_answer")).toBool(false);
    f.closeUnhandled = json.value(QLatin1String("close_unhandled")).toBool(false);
    // Presence is tested apart from the value, so an empty text sets rawBytes to no bytes, which
    // is not the same as leaving it unset. The same holds for body below.
    if (json.contains(QLatin1String("raw_hex"))) {
        QByteArray hex;
        if (!readText(json, "raw_hex", &hex, &reason)) {
            *error = reason;
            return false;
        }
        // Spaces may separate the byte pairs: "30 38" gives two bytes.
        hex.replace(' ', QByteArray());
        f.rawBytes = QByteArray::fromHex(hex);
    }
    if (json.contains(QLatin1String("body"))) {
        QByteArray body;
        if (!readText(json, "body", &body, &reason)) {
            *error = reason;
            return false;
        }
        f.body = body;
    }
    const QJsonValue match = json.value(QLatin1String("fields"));
    if (!match.isUndefined() && !match.isObject()) {
        *error = QStringLiteral("fault key 'fields' needs an object");
        return false;
    }
    const QJsonObject wanted = match.toObject();
    for (auto it = wanted.constBegin(); it != wanted.constEnd(); ++it) {
        bool ok = false;
        const int n = it.key().toInt(&ok);
        QByteArray value;
        // Keys are texts in JSON and must convert to a number from 2 to 128. "3" and "03" both
        // mean field 3, and the one read later wins.
        if (!ok || n < 2 || n > 128 ||
            !readText(wanted, it.key().toLatin1().constData(), &value, &reason)) {
            *error =
                QStringLiteral("fields key '%1' is not a field number with a text").arg(it.key());
            return false;
        }
        f.fields[n] = value;
    }
    const QJsonObject set = json.value(QLatin1String("set_fields")).toObject();
    for (auto it = set.constBegin(); it != set.constEnd(); ++it) {
        bool ok = false;
        const int n = it.key().toInt(&ok);
        // Unlike the fields to match, 0 is allowed here because it stands for the MTI; 1 is
        // refused in both.
        if (!ok || n < 0 || n > 128 || n == 1) {
            *error = QStringLiteral("set_fields key '%1' is not a field number").arg(it.key());
            return false;
        }
        f.setFields[n] = it.value().toString().toLatin1();
    }
    *fault = f;
    return true;
}

bool SimFault::matches(const SimRequest &request) const
{
    if ((role && *role != request.role) || !matchesRequest(request, entry, mti, code, product))
        return false;
    // The customer may stand anywhere in field 48, not only at its head.
    if (!customer.isEmpty() && !request.field(48).contains(customer))
        return false;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        // A wanted field must be present, even when the wanted value is empty.
        if (!request.fields.contains(it.key()))
            return false;
        const QByteArray &value = request.fields[it.key()];
        const bool suffix = it.value().startsWith('*');
        // "*45" matches "12345", while "45" matches only "45". A lone "*" leaves an empty ending
        // and so matches whatever the present field holds.
        if (suffix ? !value.endsWith(it.value().mid(1)) : value != it.value())
            return false;
    }
    return true;
}

bool SimFaults::replaceWith(const QJsonArray &faults, QString *error)
{
    QList<SimFault> read;
    for (const QJsonValue &value : faults) {
        SimFault fault;
        QString reason;
        if (!SimFault::fromJson(value.toObject(), &fault, &reason)) {
            *error = QStringLiteral("world fault: %1").arg(reason);
            return false;
        }
        read.append(fault);
    }
    // Reached only once every fault was read, so one bad fault keeps the whole old list.
    m_faults = read;
    return true;
}

std::optional<SimFault> SimFaults::take(const SimRequest &request)
{
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        if (!m_faults[i].matches(request))
            continue;
        // With skip 2 and remaining 1, two matching requests pass, the third gets the fault, and
        // the fault is then dropped. A request let through here can still use up a skip or a turn
        // of a later fault.
        if (m_faults[i].skip > 0) {
            --m_faults[i].skip;
            continue;
        }
        // The copy is taken before the countdown, because removeAt may destroy the element. Its
        // remaining therefore still counts the current use.
        SimFault used = m_faults[i];
        // The test for more than 0 keeps an unlimited fault at -1. Returning right after the
        // removal means the shifted index is not used again.
        if (m_faults[i].remaining > 0 && --m_faults[i].remaining == 0)
            m_faults.removeAt(i);
        return used;
    }
    return std::nullopt;
}
