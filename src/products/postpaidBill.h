// One postpaid bill as an accepted inquiry answer gives it: the electricity list and detail
// screens, the telecom list and the batch multipayment screen read it alike.
#pragma once

#include "transaction/hostAnswer.h"

#include <QByteArray>

#include <optional>

inline constexpr char PostpaidProduct[] = "100301";

struct PostpaidBill {
    QByteArray id;
    QByteArray name;
    QByteArray periods; // field 62
    QByteArray tariff;  // the pieces of Reference2; a missing piece stays empty
    QByteArray power;
    QByteArray sheets;
    QByteArray marker; // the fourth piece of exactly four, trimmed ("JPA")
    QByteArray reference1; // trimmed
    qint64 adminFee = 0;
    qint64 amount = 0; // field 4
    qint64 bill() const { return amount - adminFee; }
};

// The bill of an accepted answer, or the text that tells why it cannot be used (a record
// shorter than its layout, no customer in it, field 4 not a whole positive amount or below the
// admin fee). Number: what the cashier typed, for the text.
std::optional<PostpaidBill> readPostpaidBill(const THostAnswer &Answer, const QByteArray &Number,
                                             QByteArray *Why);

// "\r\nID PELANGGAN : " + Number + "\r\nSilahkan ulangi lagi !", the tail of those texts.
QByteArray billRefusalTail(const QByteArray &Number);

// The whole length of a private-data record with one unique number.
int privateRecordLength();

// An amount text of an answer: its value when it is digits only, else 0.
qint64 digitsAmount(const QByteArray &Text);
