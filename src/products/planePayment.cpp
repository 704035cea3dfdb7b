/*
 * Builds the inquiry and the cancellation for the plane host, logs each one, sends it through the
 * ports and judges the reply, while the ticket payment is only described as a request for its
 * caller to send. Both exchanges run through one helper, which fills the changed fields over the
 * template it is given. No state is kept here, so template and booking code come in with each
 * call.
 */
#include "products/planePayment.h"

#include "products/planeBooking.h"
#include "products/planeOffer.h"
#include "products/planeSearch.h"

#include "host/serviceEntries.h"

namespace
{

TStepResult planeStepOf(TransactionPorts &Ports, const QByteArray &Template,
                        const QByteArray &Code, const QByteArray &ProcessingCode,
                        const QByteArray &Data120)
{
    PaymentFields fields;
    fields.amount = "0";
    fields.data48 = planePayment48(Code);
    fields.processingCode = ProcessingCode;
    fields.data120 = Data120;
    // The processing code is used twice, in the fields sent and in judging the reply, so both must
    // come from the same argument.
    return judgeStep(Ports.sendPayment(Template, fields), AcceptanceRule::Field39Only,
                     ProcessingCode);
}

} // namespace

TStepResult planePaymentInquiry(TransactionPorts &Ports, const QByteArray &Template,
                                const QByteArray &Code)
{
    Ports.logLine("Inquiry id." + Code + " pc." + PlaneProductCode);
    // With an empty field 120 the template's own stays in the request.
    return planeStepOf(Ports, Template, Code, "380000", {});
}

TStepResult planeCancellation(TransactionPorts &Ports, const QByteArray &Template,
                              const QByteArray &Code)
{
    Ports.logLine("Cancel id." + Code + " pc." + PlaneProductCode);
    // The search polls use this same processing code; the cancellation adds its own constant in
    // field 120.
    return planeStepOf(Ports, Template, Code, PlaneSearchCode, PlaneCancel120);
}

TPaymentRequest planePaymentRequest(const QByteArray &Code, qint64 Total, qint64 Premiums)
{
    TPaymentRequest request;
    request.product = PlaneProductCode;
    request.customer = Code;
    request.route = Route{ServiceEntry::Plane};
    request.fields.amount = QByteArray::number(Total);
    request.fields.data46 = QByteArray::number(Premiums);
    request.logBefore =
        "Payment id." + Code + " pc." + PlaneProductCode + " " + request.fields.amount;
    // Code is captured by value because the callback runs after this function has returned, when
    // the caller's reference may be gone.
    request.logAfter = [Code](const THostAnswer &Answer) -> QByteArray {
        if (!Answer.received())
            return {};
        return "Payment Resp id." + Code + " 0." + Answer.mti() + " 3." + Answer.field(3) +
               " 39." + Answer.field(39);
    };
    return request;
}
