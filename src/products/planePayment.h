// The plane payment's exchanges without widgets: the inquiry that asks what a booking costs
// ("380000"), the cancellation of an unpaid booking ("370000" with field 120 "000999999"), each a
// step judged on field 39 alone on the form's last answer, and the ticket payment's request
// ("180000" with the premiums in field 46) for the screens' payment rules.
#pragma once

#include "transaction/transactionCore.h"

#include <QByteArray>

inline constexpr char PlaneCancel120[] = "000999999";

// "Inquiry id." + Code + " pc.307321" is logged, then the inquiry goes on Template (amount
// "0", field 48 planePayment48(Code)).
TStepResult planePaymentInquiry(TransactionPorts &Ports, const QByteArray &Template,
                                const QByteArray &Code);

// "Cancel id." + Code + " pc.307321" is logged, then the cancellation goes on Template.
TStepResult planeCancellation(TransactionPorts &Ports, const QByteArray &Template,
                              const QByteArray &Code);

// The ticket payment of Code: amount Total, field 46 Premiums ("0" for none), the template's
// field 48, to the plane host, judged on field 39 alone. Its log lines: "Payment id." + Code +
// " pc.307321 " + Total before it leaves, and "Payment Resp id." + Code + " 0." MTI " 3." field 3
// " 39." field 39 when an answer came.
TPaymentRequest planePaymentRequest(const QByteArray &Code, qint64 Total, qint64 Premiums);
