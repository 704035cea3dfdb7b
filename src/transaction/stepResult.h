// The result of one step of a flow of several exchanges (a search, a registration's checks, a
// booking's stages): TransactionCore::step sends one request through the ports and ends in one
// of these. The screen gives the step's log lines (TStepRequest) and renders the result in its
// own texts; what a step reads from an accepted answer (a list file, amounts, a record) stays
// with the screen's unit in src/products. Administration answers read the same way
// (shell/adminStep.h).
//
//   TStepRequest step;
//   step.inquiry = {product, payload, data120, {}, Route::forProduct(product)};
//   step.rule = AcceptanceRule::Field39Only;
//   const TStepResult r = core.step(step);
//   if (r.accepted())      ... r.answer.field(62)
//   else if (r.refused())  ... r.code, r.text (field 62 as it came)
//   else                   ... r.why: nothing usable came back
#pragma once

#include "transaction/hostAnswer.h"
#include "transaction/paymentOutcome.h"
#include "transaction/transactionPorts.h"

#include <QByteArray>

#include <functional>

// Why a step has no answer it can use.
enum class StepFailure {
    None,
    NoAnswer,    // nothing came: no connection, a failed exchange, or nothing could be sent
    TimedOut,    // sent, and no answer in time
    Cut,         // fewer bytes than the answer's header or bitmap names, or no MTI
    Closed,      // the connection closed without a word: the exchange characters, no body
    Mismatched,  // whole, but its MTI or field 3 is not the request's (Full rule)
    CheckFailed, // a "00" whose field 42 or 45 is not addressed to this point and cashier
};

struct TStepResult {
    enum class Kind {
        Accepted,    // field 39 "00" under the step's rule
        Refused,     // a whole answer with field 39 not "00": code and text
        NoAnswer,    // why says what came instead
        CheckFailed, // shown as a refusal: code "99", text ReplyCheckFailedText
    };
    Kind kind = Kind::NoAnswer;
    StepFailure why = StepFailure::NoAnswer;
    THostAnswer answer; // whatever came, also when it cannot count
    QByteArray code;    // field 39 of a refusal; "99" when the checks failed
    QByteArray text;    // field 62 of a refusal as it came; ReplyCheckFailedText

    bool accepted() const { return kind == Kind::Accepted; }
    bool refused() const { return kind == Kind::Refused; }
    bool noAnswer() const { return kind == Kind::NoAnswer; }
    bool checkFailed() const { return kind == Kind::CheckFailed; }
};

// The result of Reply to a request with that processing code: no answer (with its why), cut,
// mismatched (Full rule only), accepted on field 39 "00", or refused.
TStepResult judgeStep(const HostReply &Reply, AcceptanceRule Rule,
                      const QByteArray &ProcessingCode = "380000");

// The same answer made to read as failed because its fields 42 or 45 did not pass.
TStepResult checkFailedStep(const THostAnswer &Answer);
