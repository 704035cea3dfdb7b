#pragma once

// How the simulator answers a request. Each answer lives in a handler registered for a route:
// the server role, the entry (transaction hosts 1 to 36), the MTI, the code (field 70 of
// network-management messages, field 3 of the others) and the product (the head of field 48:
// the product code of a transaction, the sub-code of a network-management message).
// A route leaves out what it does not care about; the request goes to the most specific route
// that matches it. Handler files register themselves, so a new answer needs no change here:
//
//     SIM_HANDLER(balance, (SimRoute{SimRole::Admin, SimAnyEntry, "0800", "200"}))
//     {
//         SimReply reply = SimReply::answerTo(request);
//         reply.fields[39] = "00";
//         return reply;
//     }
//
// The handler gets the context (world, ports) and the request; it returns the answer's MTI and
// fields, a body, or no answer. Scripted faults are applied afterwards by the server core.

#include "simWorld.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QStringList>

#include <functional>
#include <optional>

enum class SimRole { Config, Admin, Host };

// "config", "admin", "host"; parse gives false for other names.
QByteArray simRoleName(SimRole role);
bool parseSimRole(const QByteArray &name, SimRole *role);

inline constexpr int SimAnyEntry = -1;
inline constexpr int SimEntryCount = 36;

// Where every server listens (0: not running).
struct SimPorts {
    QByteArray listenAddress = "127.0.0.1";
    quint16 config = 0;
    quint16 admin = 0;
    quint16 entries[SimEntryCount + 1] = {}; // index = entry, 0 unused
    quint16 ftp = 0;
    quint16 http = 0;
    quint16 control = 0;

    // The port the connection profile gives for an entry (0 = administration server). The
    // report FTP server of entry 14 takes over that entry once it runs.
    quint16 profilePort(int entry) const;
};

struct SimRequest {
    SimRole role = SimRole::Host;
    int entry = 0; // 0 for the administration and configuration servers
    quint16 port = 0;
    quint16 clientPort = 0;
    quint64 connection = 0; // numbered per simulator run
    QByteArray frame;       // bytes as received, header included
    QByteArray body;        // translated back to ASCII, without header
    QByteArray mti;
    QMap<int, QByteArray> fields; // present fields by number (2 to 128)

    QByteArray field(int n) const { return fields.value(n); }
    // Field 70 for 08xx messages, field 3 for the others.
    QByteArray code() const;
    // The product code at the head of field 48 of transaction messages; empty for 08xx.
    QByteArray product() const;
    // What a route's or fault's product is a prefix of: the product code of a transaction,
    // field 48 of an 08xx message (whose head is the sub-code, "008" of a "510" say).
    QByteArray head() const;
};

struct SimReply {
    enum class Kind { Message, Body, None };
    Kind kind = Kind::None;
    QByteArray mti;               // Message
    QMap<int, QByteArray> fields; // Message
    QByteArray body;              // Body: the answer body (for the configuration server the
                                  // profile text before scrambling)

    // An answer with the request's MTI turned into its response MTI ("0800" -> "0810"),
    // carrying fields 7, 11 and 70 (08xx) or 3, 7, 11 (others) of the request.
    static SimReply answerTo(const SimRequest &request);
    static SimReply withBody(const QByteArray &body);
    static SimReply none() { return {}; }
};

class SimFaults;

class SimContext
{
public:
    SimContext(SimWorld &world, const SimPorts &ports, SimFaults &faults)
        : m_world(world), m_ports(ports), m_faults(faults)
    {
    }
    SimWorld &world() { return m_world; }
    const SimPorts &ports() const { return m_ports; }
    SimFaults &faults() { return m_faults; }

private:
    SimWorld &m_world;
    const SimPorts &m_ports;
    SimFaults &m_faults;
};

// True when the request is on entry (SimAnyEntry: any) with this MTI, code and a head (product
// or sub-code) that starts with product; an empty one matches any. Routes and faults pick
// requests by it.
bool matchesRequest(const SimRequest &request, int entry, const QByteArray &mti,
                    const QByteArray &code, const QByteArray &product);

struct SimRoute {
    SimRole role = SimRole::Host;
    int entry = SimAnyEntry;
    QByteArray mti;     // empty: any
    QByteArray code;    // empty: any
    QByteArray product; // empty: any; else a prefix of the request's head()

    bool matches(const SimRequest &request) const;
    int specificity() const;
};

using SimHandler = std::function<SimReply(SimContext &, const SimRequest &)>;

// Registers a handler (its name for messages); returns true so that it can initialise a static.
bool registerSimHandler(const SimRoute &route, const SimHandler &handler,
                        const char *name = "handler");
// True when some request matches both routes and neither is more specific: which one answers
// would hang on the order of registration. Field 70 of a network-management message has three
// digits and field 3 of the others six, so a code of the other length never meets that MTI.
bool simRoutesClash(const SimRoute &a, const SimRoute &b);
// Every pair of registered handlers whose routes clash, "name and name"; the simulator refuses
// to start while there is one.
QStringList simClashingRoutes();
// Checks that run before any handler (the authentication fields, say): a guard that gives an
// answer stops the request there, and no handler sees it.
using SimGuard = std::function<std::optional<SimReply>(SimContext &, const SimRequest &)>;
bool registerSimGuard(const SimGuard &guard);

// The answer of the most specific matching handler; no answer when none matches.
SimReply dispatchSimRequest(SimContext &context, const SimRequest &request);

// Commands of the control port: {"cmd": NAME, ...} gets the handler's object back (with "ok").
using SimControlHandler = std::function<QJsonObject(SimContext &, const QJsonObject &)>;
bool registerSimControl(const QByteArray &name, const SimControlHandler &handler);
// Unknown commands give {"ok": false, "error": ...}.
QJsonObject runSimControl(SimContext &context, const QJsonObject &command);

// What a handler keeps outside the world (a cache, a child server's files) goes back to the
// start when the control command "reset" restores the world.
bool registerSimReset(const std::function<void()> &reset);
void runSimResets();

#define SIM_HANDLER_CAT2(a, b) a##b
#define SIM_HANDLER_CAT(a, b) SIM_HANDLER_CAT2(a, b)
// Defines and registers a handler body with the parameters `context` and `request`.
#define SIM_HANDLER(name, route)                                                                   \
    static SimReply SIM_HANDLER_CAT(simHandler_, name)(SimContext & context,                       \
                                                       const SimRequest &request);                 \
    [[maybe_unused]] static const bool SIM_HANDLER_CAT(simHandlerRegistered_, name) =              \
        registerSimHandler(route, &SIM_HANDLER_CAT(simHandler_, name), #name);                     \
    static SimReply SIM_HANDLER_CAT(simHandler_, name)([[maybe_unused]] SimContext & context,      \
                                                       [[maybe_unused]] const SimRequest &request)
