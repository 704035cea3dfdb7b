// The electricity token purchase without its screen: the nominal list, the unsold-token offer,
// field 48 of the purchase and of its manual advice, and when a purchase needs that advice.
#pragma once

#include "transaction/paymentOutcome.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDateTime>

inline constexpr char TokenProduct[] = "100302";

// The nominal list's entries, in list order.
inline constexpr const char *NominalVoucherItems[] = {"20.000",    "50.000",     "100.000",
                                                      "200.000",   "500.000",    "1.000.000",
                                                      "5.000.000", "10.000.000", "50.000.000"};

// A nominal text of the list ("20.000") as rupiah.
qint64 nominalOfText(const QByteArray &Text);

// "1" when one of the info lines offers an unsold token of this nominal, else "0".
char unsoldTokenBuyFlag(const QByteArrayList &InfoLines, qint64 Nominal);

// Field 48 of the token payment (191 characters), built on the inquiry answer in Template:
// a number of exactly 12 characters is an IDPEL (positions 8-27), any other a meter number
// (28-47).
QByteArray tokenPaymentData48(const QByteArray &Template, const QByteArray &Number, char BuyFlag,
                              char PayKind, qint64 Nominal, qint64 AdminFee);

// Field 48 of the manual advice (191 characters) for a meter number or IDPEL at Now.
QByteArray manualAdviceData48(const QByteArray &Number, const QDateTime &Now);

// Whether a purchase must be followed by its manual advice: no answer, or one that cannot
// count, may have bought the token; a refusal "16" whose text asks for an advice says so.
bool tokenAdviceNeeded(const PaymentOutcome &Outcome);
