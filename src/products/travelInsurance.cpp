/*
 * Pure checks and text building for the insurance of train and plane passengers; nothing here
 * keeps state or sends anything. The caller passes in the dates, the clock and the mask. Text
 * written by insuranceEntry is taken apart in two steps, insuredEntries at "|" and then entryPart
 * at "#".
 */
#include "products/travelInsurance.h"

#include "vkunit/vkStrings.h"
#include "vkunit/vkUtility.h"

#include <QString>

bool insurable(const QDate &Birth, const QDate &TravelDate)
{
    if (!Birth.isValid() || !TravelDate.isValid())
        return false;
    // For travel on 10 June 2024, births from 11 June 1955 to 9 June 2023 pass.
    return Birth > TravelDate.addYears(-69) && Birth < TravelDate.addYears(-1);
}

bool departsAfterOneDay(const QDate &DepartDate, const QByteArray &Departure, const QDateTime &Now)
{
    QByteArray time = Departure;
    time.replace(':', QByteArray());
    if (!DepartDate.isValid() || time.size() != 4 || !IsAllDigits(time))
        return false;
    // Year first and fixed width make number order time order: at 10:00 on 1 May 2024 the limit is
    // 202405021000, so 10:00 on 2 May fails and 10:01 passes.
    const qint64 departs =
        (DepartDate.toString(QStringLiteral("yyyyMMdd")).toLatin1() + time).toLongLong();
    const qint64 dayAhead =
        Now.addDays(1).toString(QStringLiteral("yyyyMMddHHmm")).toLatin1().toLongLong();
    return departs > dayAhead;
}

bool insuranceEnabled(const QByteArray &Mask, InsuranceMaskPosition Position)
{
    const int index = int(Position) - 1;
    return index < Mask.size() && Mask.at(index) == '1';
}

QByteArray insuranceEntry(const InsuredPerson &Person)
{
    const auto day = [](const QDate &Date) {
        return Date.toString(QStringLiteral("ddMMyyyy")).toLatin1();
    };
    QByteArray departure = Person.departure;
    departure.replace(':', QByteArray());
    return Person.name + " # " + Person.idNumber + " # " + day(Person.birth) + " # " +
           day(Person.travelDate) + " # " + Person.phone + " # " + Person.destination + " # " +
           departure + '|';
}

QList<QByteArray> insuredEntries(const QByteArray &InsuredPassengers)
{
    QList<QByteArray> entries = InsuredPassengers.split('|');
    // split gives one piece even for empty text, so there is always a last one to remove.
    entries.removeLast();
    return entries;
}

QByteArray entryPart(const QByteArray &Entry, int N)
{
    return Entry.split('#').value(N - 1);
}

QByteArray policyUnknownText(const QByteArray &Name, qint64 Premium)
{
    return QByteArray(InsurancePurchaseFailedText) + "\r\nPENUMPANG: " + Name.trimmed() +
           "\r\nPREMI: Rp. " + GroupThousands(QByteArray::number(Premium));
}

QByteArray insurancePurchaseCustomer(const QByteArray &BookingCode, int Number)
{
    return BookingCode + '/' + QByteArray::number(Number);
}
