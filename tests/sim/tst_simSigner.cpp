// The one signer of checked administration answers (fields 42 and 45) against the client's own
// check of them: what the simulator signs for a cashier on its day, the client accepts for
// that cashier, point and day, and only then.

#include "simAuth.h"
#include "simDispatch.h"
#include "simFaults.h"
#include "simWorld.h"

#include "host/classIsoZUV.h"
#include "host/uHostAuth.h"

#include "common/uLoginState.h"

#include "platform/uProgramClock.h"

#include <QJsonArray>
#include <QTest>

namespace
{

// The clock stands thirty seconds before midnight, so the rows can tell a check by day from a
// check by elapsed time: 08:00 of the same day is almost sixteen hours away and accepted, 00:00:10
// of the next day is forty seconds away and refused.
const QJsonObject World{
    {"clock", "2024-03-15T23:59:30"},
    {"payment_points",
     QJsonArray{QJsonObject{
         {"id", "LKT00001"},
         {"partner_code", "MITRA7"},
         {"balance", 0},
         {"cashiers", QJsonArray{QJsonObject{{"id", "KASIR01"}, {"password", "kasir123"}}}}}}}};

} // namespace

// Signer and check meet here in one process, with no connection between them: simSignAnswer fills
// the reply, its fields are copied into the client's message class, and checkAdminReply judges
// them by the client's global login state and program clock.
class TestSimSigner : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every data row, also a failed one, so a clock set for one row does not reach the
    // next. The login globals need no reset, as a row sets all three before its check.
    void cleanup() { ResetProgramClock(); }

    void clientCheck_data()
    {
        QTest::addColumn<QByteArray>("sentPoint");   // field 42 of the request
        QTest::addColumn<QByteArray>("sentPartner"); // field 32 of the request
        QTest::addColumn<QByteArray>("clientPoint");
        QTest::addColumn<QByteArray>("clientPartner");
        QTest::addColumn<QByteArray>("clientUser");
        QTest::addColumn<QString>("clientNow");
        QTest::addColumn<bool>("accepted");

        const QString sameDay = "2024-03-15T08:00:00";
        QTest::newRow("known point")
            << QByteArray("LKT00001") << QByteArray("MITRA7") << QByteArray("LKT00001")
            << QByteArray("MITRA7") << QByteArray("KASIR01") << sameDay << true;
        // The request names no partner, yet the client expects "MITRA7": the signer has to find
        // the point in spite of case and trailing spaces and take the partner from the world.
        QTest::newRow("point sent in lower case and padded")
            << QByteArray("lkt00001       ") << QByteArray() << QByteArray("LKT00001")
            << QByteArray("MITRA7") << QByteArray("KASIR01") << sameDay << true;
        // This point is not in the world, so there is no partner to look up. The signer falls back
        // on the request, with field 42 stripped of its padding and the partner of field 32.
        QTest::newRow("unknown point: its own id and partner")
            << QByteArray("LKT00099 ") << QByteArray("MITRA9") << QByteArray("LKT00099")
            << QByteArray("MITRA9") << QByteArray("KASIR01") << sameDay << true;
        QTest::newRow("client on the next day")
            << QByteArray("LKT00001") << QByteArray() << QByteArray("LKT00001")
            << QByteArray("MITRA7") << QByteArray("KASIR01") << QString("2024-03-16T00:00:10")
            << false;
        // From here on one client value at a time departs from what was signed, so a refusal can
        // be put down to that value.
        QTest::newRow("another cashier")
            << QByteArray("LKT00001") << QByteArray() << QByteArray("LKT00001")
            << QByteArray("MITRA7") << QByteArray("KASIR02") << sameDay << false;
        QTest::newRow("another partner")
            << QByteArray("LKT00001") << QByteArray("MITRA7") << QByteArray("LKT00001")
            << QByteArray("MITRA8") << QByteArray("KASIR01") << sameDay << false;
        QTest::newRow("another point")
            << QByteArray("LKT00001") << QByteArray() << QByteArray("LKT00002")
            << QByteArray("MITRA7") << QByteArray("KASIR01") << sameDay << false;
    }

    void clientCheck()
    {
        QFETCH(QByteArray, sentPoint);
        QFETCH(QByteArray, sentPartner);
        QFETCH(QByteArray, clientPoint);
        QFETCH(QByteArray, clientPartner);
        QFETCH(QByteArray, clientUser);
        QFETCH(QString, clientNow);
        QFETCH(bool, accepted);

        SimWorld world;
        QString error;
        QVERIFY2(world.loadJson(World, &error), qPrintable(error));
        SimPorts ports;
        SimFaults faults;
        SimContext context(world, ports, faults);
        SimRequest request;
        request.role = SimRole::Admin;
        request.mti = "0800";
        // The cashier in field 35 is the same in all rows; what varies there is the user the
        // client believes to be logged in.
        request.fields = {{32, sentPartner}, {35, "KASIR01"}, {42, sentPoint}, {70, "503"}};
        SimReply reply = SimReply::answerTo(request);
        // The answer goes in as an approval, so that a refusal by the client shows as a change of
        // this field.
        reply.fields[39] = "00";
        simSignAnswer(context, request, reply);

        TIsoZUV answer;
        // Copies the signed reply field by field, including the two fields that simSignAnswer
        // added.
        for (auto it = reply.fields.constBegin(); it != reply.fields.constEnd(); ++it)
            answer.SetBit(it.key(), it.value());
        // checkAdminReply gets only the message as an argument; the point, partner and cashier it
        // compares with come from these globals, so they must be set before the call.
        PaymentPointId = clientPoint;
        PartnerCode = clientPartner;
        UserId = clientUser;
        SetProgramClockForTest(QDateTime::fromString(clientNow, Qt::ISODate));
        // Has to run before field 39 is read: on a refusal the check itself turns the "00" in the
        // message into "99", so later code sees a failed answer.
        QCOMPARE(checkAdminReply(answer), accepted);
        QCOMPARE(answer.GetBit(39), QByteArray(accepted ? "00" : "99"));
    }
};

QTEST_GUILESS_MAIN(TestSimSigner)
#include "tst_simSigner.moc"
