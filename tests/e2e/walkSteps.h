#pragma once

// Steps that several walks take on their way (the probe's syntax: windowProbe.cpp).

#include "demoRun.h"

#include "simFixture.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace walks
{

// PLN PREPAID: the meter asked for, the nominal chosen, the cash typed, BAYAR, the confirmation
// and the unsold-token question answered Ya, the done box OK.
inline QStringList tokenPurchase(const QString &meter, const QString &nominal,
                                 const QString &cash)
{
    const QString screen = QStringLiteral("TF_plnprepaidvx/");
    return {"menu actPLNPrepaidVX 1",
            "type " + screen + "txtNoMeterSmart " + meter,
            "key " + screen + "txtNoMeterSmart Enter",
            "wait " + screen + "txtResponseSmart NO METER",
            "choose " + screen + "cmbNominalVoucher " + nominal,
            "type " + screen + "txtBayarPrepaid " + cash,
            "click " + screen + "buBayarSmart",
            "answer Ya",
            "answer Ya",
            "answer OK"};
}

// The requests of Requests that went to entry Entry.
inline QList<QJsonObject> onEntry(const QList<QJsonObject> &Requests, int Entry)
{
    QList<QJsonObject> found;
    for (const QJsonObject &r : Requests) {
        if (r.value("entry").toInt() == Entry)
            found.append(r);
    }
    return found;
}

// Whether the client has sent its logout ("612") to the run's simulator.
inline bool sentLogout(const testsupport::DemoRun &run)
{
    for (const QJsonObject &request : run.requests()) {
        if (SimFixture::field(request, 70) == "612")
            return true;
    }
    return false;
}

} // namespace walks
