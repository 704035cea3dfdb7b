#pragma once

// Scripted faults: a fault matches requests (role, entry, MTI, code, product or sub-code, a
// customer in field 48, field values) for a number of times, after letting the first few pass,
// and changes how they are answered. Effects combine; see README.md for the keys.

#include "simDispatch.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

struct SimFault {
    // What it matches; unset parts match anything.
    std::optional<SimRole> role;
    int entry = SimAnyEntry;
    QByteArray mti;
    QByteArray code;
    QByteArray product;  // prefix of the product code, or of field 48 of 08xx (the sub-code)
    QByteArray customer; // text field 48 must hold
    // Field values: the whole value, or with a leading "*" the text the field ends with.
    QMap<int, QByteArray> fields;
    int skip = 0;       // matching requests still to let pass untouched
    int remaining = -1; // requests it still applies to; -1 for every one

    // What it does.
    int delayMs = 0;       // wait before the first byte
    int pieces = 0;        // send the answer in this many pieces...
    int pieceBytes = 0;    // ...or in pieces of this many bytes
    int pauseMs = 0;       // between pieces
    bool noAnswer = false; // close without answering (the request is still handled)
    bool closeUnhandled = false; // close before the request is handled: nothing is booked
    int headerDelta = 0;   // added to the length the header announces
    int cutBytes = 0;      // bytes left off the end; the connection closes after the rest
    std::optional<QByteArray> rawBytes; // sent instead of the answer, as they are
    std::optional<QByteArray> body;     // answer body (config: profile text) instead
    QMap<int, QByteArray> setFields;    // answer fields replaced; 0 is the MTI
    QJsonObject source;

    // False with a reason for unknown keys or values of the wrong kind.
    static bool fromJson(const QJsonObject &json, SimFault *fault, QString *error);
    bool matches(const SimRequest &request) const;
};

class SimFaults
{
public:
    void add(const SimFault &fault) { m_faults.append(fault); }
    // Every fault replaced by those of a world's "faults" list; nothing changes on a bad one.
    bool replaceWith(const QJsonArray &faults, QString *error);
    void clear() { m_faults.clear(); }
    int count() const { return int(m_faults.size()); }
    // The first fault that matches and has nothing left to skip, counted down (and dropped
    // when used up). A fault that lets a request pass leaves it to the faults behind it.
    std::optional<SimFault> take(const SimRequest &request);

private:
    QList<SimFault> m_faults;
};
