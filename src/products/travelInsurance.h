// The travel insurance sold with train and plane tickets, without widgets: who may be insured,
// when a flow offers it, the entry of one passenger in InsuredPassengers, and the three ticket
// flows as data (their label, template amount, acceptance rule and message code). The offer and
// the purchases are the travel screens' (travel/u_asuransiConfirm.h); the purchase record is
// products/insuranceRecord.h.
#pragma once

#include "transaction/paymentOutcome.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>

// Born after TravelDate - 69 years and before TravelDate - 1 year, both strict. An invalid date
// is never insurable.
bool insurable(const QDate &Birth, const QDate &TravelDate);

// The departure, DepartDate's "yyyyMMdd" and the departure's four digits ("hh:mm" or "hhmm") as
// one number, is later than Now + 1 day written the same way ("yyyyMMddHHmm"). A departure
// that is not four digits is never far enough.
bool departsAfterOneDay(const QDate &DepartDate, const QByteArray &Departure, const QDateTime &Now);

// The positions of InsuranceMask, from 1.
enum class InsuranceMaskPosition { Plane = 2, OlderTrain = 3, NewerTrain = 4 };

// Position of Mask is "1".
bool insuranceEnabled(const QByteArray &Mask, InsuranceMaskPosition Position);

// One passenger to insure.
struct InsuredPerson {
    QByteArray name;
    QByteArray idNumber; // empty for infants
    QDate birth;
    QDate travelDate;
    QByteArray phone; // empty for infants
    QByteArray destination;
    QByteArray departure; // "hh:mm" or "hhmm"; the ":" is dropped
};

// Name # identity # birth ddMMyyyy # travel date ddMMyyyy # phone # destination # departure
// hhmm, joined by " # ", ended by "|".
QByteArray insuranceEntry(const InsuredPerson &Person);

// The entries of InsuredPassengers without their "|": every piece before the last "|" (the
// piece after it is none).
QList<QByteArray> insuredEntries(const QByteArray &InsuredPassengers);

// Part N (from 1) of an entry split at "#", as it stands (blanks kept); empty past its end.
QByteArray entryPart(const QByteArray &Entry, int N);

// A ticket flow's insurance purchase.
struct TravelInsuranceFlow {
    const char *label;             // reference 2 of the record, and the flow's name
    bool premiumInTemplate;        // the template's amount: the premium, or "0"
    const char *messageCode;       // the box of a purchase not made
};

inline constexpr TravelInsuranceFlow OlderTrainInsurance{"KERETA API", true, "F21:I-TR"};
inline constexpr TravelInsuranceFlow NewerTrainInsurance{"KERETA API II", false, "U02:I-TR"};
inline constexpr TravelInsuranceFlow PlaneInsurance{"PESAWAT TERBANG", false, "U02:I-TR"};

// The box of a purchase that was not sent.
inline constexpr char InsurancePurchaseFailedText[] = "TERJADI KENDALA SAAT PEMBELIAN ASURANSI";

// The box of a purchase without a usable answer: InsurancePurchaseFailedText, the passenger's
// name and the premium (the policy may have been bought: it is held as unknown, never bought
// again by itself).
QByteArray policyUnknownText(const QByteArray &Name, qint64 Premium);

// A purchase's customer: the booking code, "/" and the entry's number from 1.
QByteArray insurancePurchaseCustomer(const QByteArray &BookingCode, int Number);
