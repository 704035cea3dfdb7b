#pragma once

// The labour social insurance host of entry 21 (products 999991 and 999981): the world's
// "labour" object (identities, members, list files, fees), the step code of a request, the
// host's checks of field 48 and the booking of its payments. Handlers: simLabourRegistration.cpp
// (999991) and simLabourMember.cpp (999981).

#include "simAnswer.h"
#include "simLedger.h"

#include <QByteArray>
#include <QJsonObject>

#include <optional>

inline constexpr char SimLabourRegistration[] = "999991";
inline constexpr char SimLabourMember[] = "999981";
inline constexpr int SimLabourEntry = 21;

// Field 48 positions 28-29.
QByteArray simLabourStep(const SimRequest &request);
// Field 48 positions 8-27, trimmed.
QByteArray simLabourKey(const SimRequest &request);
// "30" unless field 48 has the length its step asks (29 for a key and step, 171 for a record)
// and digits where the record has digits.
std::optional<SimReply> simLabourLayoutFault(const SimRequest &request, int length);

QJsonObject simLabour(const SimWorld &world);
void simSetLabour(SimWorld &world, const QJsonObject &labour);
qint64 simLabourNumber(const QJsonObject &labour, const char *key, qint64 fallback);

// An identity ("identities") by KTP, a member ("members") by NIK (the first 17 characters
// compared when cut), code A or code B. Index into the list, -1 when none.
int simLabourIdentity(const QJsonObject &labour, const QByteArray &ktp);
int simLabourMemberBy(const QJsonObject &labour, const char *key, const QByteArray &value);
QJsonObject simLabourMemberAt(const QJsonObject &labour, int index);
void simLabourSetMember(SimWorld &world, int index, const QJsonObject &member);
void simLabourAddMember(SimWorld &world, const QJsonObject &member);

// The list file of a step and item code ("lists"."01"."32"), answered with its name in 62;
// "14" when none.
SimReply simLabourListAnswer(SimContext &context, const SimRequest &request);
// Step "04": the amounts of the rule in sim/README.md, field 63 the record.
SimReply simLabourCalculation(SimContext &context, const SimRequest &request, bool registration);

// Books a payment of field 4 for the customer through simBook; the answer carries the receipt
// in 62 with 11 and 37. Refused: nullopt, *refusal the answer.
std::optional<SimBooking> simLabourBook(SimContext &context, const SimRequest &request,
                                        const QByteArray &product, const QByteArray &customer,
                                        const QByteArray &name, SimReply *refusal);
// The receipt answer of a booking.
SimReply simLabourReceipt(SimWorld &world, const SimRequest &request, const SimBooking &booking,
                          const QByteArray &receipt);
// "0" + a counter: a new contribution code.
QByteArray simLabourNewCode(SimWorld &world);
