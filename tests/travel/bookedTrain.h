// The train host's step requests, and a booking of the newer train flow made at loket-sim as the search and the booking form leave
// it: GMR-GAMBIR to BD-BANDUNG on ARGO PARAHYANGAN (021, and 022 back), on 17 and 18 March
// 2024, the orderer BUDI SANTOSO and 1 to 4 adults, its seats read back into KeretaApi.
#pragma once

#include "cashierFixture.h"

#include "travel/uKeretaApi.h"

#include "shell/dmPorts.h"

#include "common/uLoginState.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace testsupport
{

// The train host's step requests ("380000" of 307331 ending in Step) since a mark.
inline QList<QJsonObject> trainSteps(const CashierFixture &Fx, int Since, const char *Step)
{
    QList<QJsonObject> found;
    for (const QJsonObject &r : Fx.transactions("380000", Since)) {
        if (SimFixture::field(r, 48).startsWith("307331") &&
            SimFixture::field(r, 48).endsWith(Step))
            found.append(r);
    }
    return found;
}

// False with why when the host did not book it.
inline bool bookTrainAtSimulator(bool RoundTrip, int Adults, QString *Why)
{
    ResetTrainBooking();
    KeretaApi.Origin = QByteArray("GMR-GAMBIR");
    KeretaApi.Destination = QByteArray("BD-BANDUNG");
    KeretaApi.RoundTrip = RoundTrip;
    KeretaApi.DepartDate = QDateTime(QDate(2024, 3, 17), QTime(0, 0));
    KeretaApi.ReturnDate = QDateTime(QDate(2024, 3, 18), QTime(0, 0));
    KeretaApi.Adults = Adults;
    KeretaApi.OutboundKey = QByteArray("KA-20240317-GMRBD-021-E-A");
    KeretaApi.OutboundTrainNo = QByteArray("021");
    KeretaApi.OutboundSubclass = QByteArray("A");
    KeretaApi.OutboundClass = QByteArray("EKSEKUTIF");
    KeretaApi.OutboundTrain = QByteArray("ARGO PARAHYANGAN");
    KeretaApi.OutboundDeparture = QByteArray("08:00");
    if (RoundTrip) {
        KeretaApi.ReturnKey = QByteArray("KA-20240318-BDGMR-022-E-A");
        KeretaApi.ReturnTrainNo = QByteArray("022");
        KeretaApi.ReturnSubclass = QByteArray("A");
        KeretaApi.ReturnClass = QByteArray("EKSEKUTIF");
        KeretaApi.ReturnTrain = QByteArray("ARGO PARAHYANGAN");
    }
    TKeretaPenumpang &orderer = KeretaApi.Passengers[0];
    orderer.Title = QByteArray("MR");
    orderer.Name = QByteArray("BUDI SANTOSO");
    orderer.Email = QByteArray("budi@contoh.id");
    orderer.Phone = QByteArray("0812345678");
    orderer.BirthDate = QDateTime(QDate(1990, 5, 1), QTime(0, 0));
    const QList<QByteArray> names{"BUDI SANTOSO", "SITI AMINAH", "DEDI", "RINA"};
    for (int i = 1; i <= Adults; ++i) {
        TKeretaPenumpang &p = KeretaApi.Passengers[i];
        p.Title = QByteArray("MR");
        p.Name = names.value(i - 1);
        p.IdNumber = "32010101019000" + QByteArray::number(i).rightJustified(2, '0');
        p.BirthDate = QDateTime(QDate(1990, 5, i), QTime(0, 0));
        p.Phone = QByteArray("0812345678");
        p.Kind = 1;
    }
    TransactionCore core(dmPorts());
    const TStepResult result = TrainBookingSteps(core).book(PaymentPointId, KeretaApi);
    const std::optional<TBookingAnswer> answer =
        result.accepted() ? readBookingAnswer(result.answer.field(62)) : std::nullopt;
    if (!answer) {
        *Why = QStringLiteral("the host did not book: ") + QString::fromLatin1(result.text);
        return false;
    }
    applyBookingAnswer(KeretaApi, *answer);
    return true;
}

} // namespace testsupport
