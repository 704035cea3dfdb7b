// An administration answer read as a step (transaction/stepResult.h): nothing or the exchange
// characters alone are no answer, a "00" of a code whose answers are checked
// (adminAnswerChecked) that fails the checks of fields 42 and 45 is check failed ("99",
// ReplyCheckFailedText), any other code refused; a cut answer counts as none.
#pragma once

#include "host/exchangeFailure.h"
#include "products/registration.h"
#include "transaction/stepResult.h"

#include <QByteArray>

// Answer: "XX" + body, as the exchanges give it, of a request with field 70 Code and, for the
// codes that have one, SubCode; Failure as the exchange gave it, so that a result without an
// answer keeps why (TimedOut, Closed, ...).
TStepResult adminStep(const QByteArray &Answer, const QByteArray &Code,
                      const QByteArray &SubCode = QByteArray(),
                      ExchangeFailure Failure = ExchangeFailure::None);

// Whether Result came without an answer from an exchange that has shown its box for it
// (TDM::AdminFailureShown): the one box of that failure, so the caller shows none of its own.
bool adminFailureShown(const TStepResult &Result);

// The text of a failed step's own box: the server's text, or where it gave none a text naming
// the refusal's code, or the missing answer.
QByteArray adminFailureText(const TStepResult &Result);

// The administration server through the data module (TDM::SendAdminRequest, busy window up).
class DmAdminLink : public AdminLink
{
public:
    HostReply send(const QByteArray &Data48, const QByteArray &Code) override;
};
DmAdminLink &dmAdminLink();
