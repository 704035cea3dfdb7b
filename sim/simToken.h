#pragma once

// The electricity products of the prepaid screen: tokens (100302), their manual advice and the
// non-bill charges (100311). Shared by simToken.cpp, simAdvice.cpp and simNonBill.cpp.

#include "simAnswer.h"
#include "simDispatch.h"
#include "simLedger.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

#include <optional>

inline constexpr char SimTokenProduct[] = "100302";
inline constexpr char SimNonBillProduct[] = "100311";

// Field 62 of an inquiry answer: "00", the lines joined by "|", then "|00".
QByteArray simInfoText(const QList<QByteArray> &lines);

// A bill's own object of the world file, and writing it back.
QJsonObject simBillJson(const SimWorld &world, const SimBill &bill);
void simSetBillJson(SimWorld &world, const SimBill &bill, const QJsonObject &object);

// A token purchase as the host booked it: what the advice gives back when its answer was lost.
struct SimTokenPurchase {
    QByteArray receipt; // field 62
    QByteArray stub;    // field 63
    QByteArray rrn;
    qint64 amount = 0;
};
std::optional<SimTokenPurchase> simLastTokenPurchase(const SimWorld &world, const SimBill &bill);
void simStoreTokenPurchase(SimWorld &world, const SimBill &bill, const SimTokenPurchase &purchase);

// The manual advice of a token purchase (simAdvice.cpp): the payment handler of product 100302
// hands every request whose buy flag and pay kind are "3P" over to it.
SimReply simTokenAdvice(SimContext &context, const SimRequest &request);
