#pragma once

// The parts every product host builds its answers from: the payments' shared prologue, the
// fields it hands back, the private-data record and the texts of field 62.

#include "simDispatch.h"
#include "simLedger.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

#include <initializer_list>
#include <optional>

// "Rp 1.250.000" (negative amounts read as 0).
QByteArray simRupiahText(qint64 rupiah);

// Field 62 of an inquiry answer: "00", the lines joined by "|", then "|00".
QByteArray simInfoText(const QList<QByteArray> &lines);

// How many unique numbers the product's record has: its code's last digit (at least 1).
int simUniqueCount(const QByteArray &product);

// The items of a payment's private-data record (field 48), as cut.
struct SimPaymentRecord {
    QList<QByteArray> uniqueNumbers;
    QByteArray buyFlag;
    QByteArray payKind;
    QByteArray amount;
    QByteArray adminFee;
};
SimPaymentRecord simPaymentRecord(const QByteArray &product, const QByteArray &field48);

// What every payment handler starts with: the product has bills ("12" otherwise), the caller
// (simCaller's refusals), the bill the record of field 48 names ("14" with unknownText) and not
// paid yet unless repeatable ("88").
struct SimPayment {
    SimCaller caller;
    SimBill bill;
    SimPaymentRecord record;
};
std::optional<SimPayment> simPaymentPrologue(SimContext &context, const SimRequest &request,
                                             const QByteArray &product,
                                             const QByteArray &unknownText, SimReply *refusal);

// The private-data record of an answer, every item fitted to its width (unique numbers in
// blocks of 20, amounts zero-padded to 12). The product's last digit tells how many unique
// numbers the layout has.
QByteArray simPrivateDataRecord(const QByteArray &product, const QList<QByteArray> &uniqueNumbers,
                                const SimBill &bill, qint64 amount, const QDateTime &now);

// Copies the request's fields with these numbers, where it has them, into the reply.
void simEchoFields(SimReply &reply, const SimRequest &request, std::initializer_list<int> numbers);

// An approved inquiry answer: the fields the host hands back, the total in field 4, a new
// reference in field 37 and "00"; fields 48 and 62 are the product's own.
SimReply simInquiryAnswer(SimWorld &world, const SimRequest &request, qint64 total);

// The inquiry "380000" of a product with bills: the bill the payload's blocks of 20 name, its
// private-data record in field 48 and its inquiry text in field 62; "12" for a product without
// bills, "14" unknown, "88" paid. Found: the bill answered, when one was.
SimReply simBillInquiry(SimContext &context, const SimRequest &request,
                        std::optional<SimBill> *found = nullptr);

// The payment "180000" of a product with bills: the bill the record of field 48 names booked
// once (simBook) and answered with its receipt (field 62, the stub in 63).
SimReply simBillPayment(SimContext &context, const SimRequest &request);

// A payment answer with the fields the host hands back, the reference in field 37 and the
// code in field 39; the receipt (62, 63) is the product's own.
SimReply simPaymentAnswer(const SimRequest &request, const QByteArray &rrn,
                          const QByteArray &code = "00");
