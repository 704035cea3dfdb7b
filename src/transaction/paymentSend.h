// The sends behind a journaled payment, for the transaction layer itself (and its tests): a
// payment's bytes leave only through these, and only a journaled payment (journaledPayment.h)
// calls them, with its "sent" line as the request's beforeSend. No other folder includes this
// header; the include-direction test holds to that.
#pragma once

#include "transaction/paymentRules.h"
#include "transaction/transactionCore.h"

// Sends the payment on Template, which it spends; an empty template or an unroutable request
// sends nothing (NoBill, NoRoute). Under the full rule an approval must also repeat the amount
// sent and a customer of the field 48 sent (Request.customer when that names none). A request
// the port could not pack went nowhere (NotPacked): Template gets its bytes back and the
// answer's log line is not written.
PaymentOutcome sendPayment(TransactionCore &Core, PaymentTemplate &Template,
                           const TPaymentRequest &Request, AcceptanceRule Rule);

// sendPayment under the full rule, the template packed anew first where the rules say so. A template that cannot be packed, or a payment that went nowhere, leaves Template as it
// was.
PaymentOutcome sendByRules(const PaymentByRules &Payment, PaymentTemplate &Template,
                           const TPaymentRequest &Request);
