// The labour insurance requests against loket-sim's labour host on entry 21 with the demo
// world: every step and the three payments exchanged, the requests as the host decoded them,
// the host's refusals, and each step's no-answer text when the host keeps silent (sent once).

#include "prepaidFixture.h"

#include "products/labourRequests.h"

#include "shell/dmPorts.h"
#include "shell/paymentRunScreen.h"
#include "platform/uProgramClock.h"
#include "transaction/journaledPayment.h"

#include "common/uConnectionState.h"

using namespace prepaid;
using namespace labour;

namespace
{

// Identities and members of the demo world (sim/README.md).
const QByteArray Budi = "3201010101900001"; // not yet a member
// Used in the silent-host rows alone, where the sim's fault is keyed to her number and no answer
// about her is read.
const QByteArray Rina = "3201010101900002";
const QByteArray Siti = "3201010101850003"; // member, codes 800101 and 800202 (150.000 open)
// Two characters longer than the usual 16, so the cut to 17 shows: requests carry
// 32010101018500041 and the final 2 is lost.
const QByteArray Ahmad = "320101010185000412"; // member, 18 characters
// The time of day is deliberately not midnight, because steps 00 and 04 send it too: the value
// appears in field 48 as 01011990083000.
const QDateTime Birth(QDate(1990, 1, 1), QTime(8, 30, 0));

QByteArray blanks(int n) { return QByteArray(n, ' '); }
QByteArray zeros(int n) { return QByteArray(n, '0'); }

// Gives the first item that starts with the name, or an empty array when none does; the comparison
// of the item's code or of the request built from it then fails in the caller.
QByteArray itemNamed(const QList<QByteArray> &items, const QByteArray &name)
{
    for (const QByteArray &item : items) {
        if (item.startsWith(name))
            return item;
    }
    return {};
}

// Birth and name stay unset here. The request then carries the program clock's 15032024102030 and
// thirty blanks in their places, which the expected field 48 values rely on.
CalculationEntries memberCalculation(const QByteArray &nik, qint64 income)
{
    CalculationEntries e;
    e.form = CalculationForm::Member;
    e.key = nik;
    e.income = income;
    e.jht = true;
    e.period = "01";
    // List items keep their code behind the visible name, pushed far to the right by blanks. The
    // code reaches field 48 as ten characters, here six blanks and 3201.
    e.jobLocationItem = "KAB BOGOR" + blanks(100) + "3201";
    return e;
}

// Period and job location repeat those of memberCalculation, so a contribution is paid for the
// same choice it was calculated for. The NIK is passed whole; cutting it is left to the request.
ContributionEntries contributionOf(const QByteArray &nik)
{
    ContributionEntries e;
    e.nik = nik;
    e.memberName = "AHMAD FAUZI";
    e.period = "01";
    e.jht = true;
    e.jobType = "OJEK";
    e.jobLocationItem = "KAB BOGOR" + blanks(100) + "3201";
    e.hoursFrom = QTime(7, 0);
    e.hoursTo = QTime(15, 0);
    return e;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so each starts
// with fresh request and payment objects. A test takes a mark, performs one step, then reads back
// what the sim decoded since that mark. Lookups and calculations travel as processing code 380000,
// payments as 180000.
class TestLabourSim : public QObject
{
    Q_OBJECT

private:
    Fixture fx;
    std::unique_ptr<LabourRequests> requests;
    // The requests' payments, journaled as the screen's are.
    std::unique_ptr<TransactionCore> core;
    // Built on *core, so it is created after core and reset before it.
    std::unique_ptr<SinglePayment> payment;

    // The host's requests with the processing code since a mark.
    QList<QJsonObject> sent(const QByteArray &code, int since) const
    {
        return fx.transactions(code, since);
    }
    // An empty result stands for "nothing was sent", so a missing request shows up as a failed
    // comparison instead of a call to last() on an empty list.
    QByteArray lastData48(const QByteArray &code, int since) const
    {
        const QList<QJsonObject> found = sent(code, since);
        return found.isEmpty() ? QByteArray() : SimFixture::field(found.last(), 48);
    }

private slots:
    void initTestCase() { QVERIFY(fx.setUpOnce(this)); }

    void init()
    {
        QVERIFY(fx.start(5, ServiceEntry::LabourInsurance));
        // The endpoint comes from the running sim, so the global table can be filled in only after
        // fx.start() has succeeded. Entry 14 needs the same order, as its port is read from the
        // sim's ready report.
        ServiceEndpoints[ServiceEntry::LabourInsurance] =
            fx.sim->endpoint(ServiceEntry::LabourInsurance, 5);
        ServiceEndpoints[14] =
            "127.0.0.1:" + QByteArray::number(fx.sim->ready().value("ftp").toInt()) + ":30";
        requests = std::make_unique<LabourRequests>(dmPorts(), dmLabourLink());
        core = std::make_unique<TransactionCore>(dmPorts());
        // The clock is handed over as a function, so the time is taken whenever a payment asks for
        // it and not once at construction.
        payment = std::make_unique<SinglePayment>(*core, paymentJournalRoot(),
                                                  [] { return ProgramNow(); });
        // The lambda captures this and goes through the payment member at the moment of paying.
        // That object therefore has to exist for as long as requests can still be asked to pay.
        requests->setPayment([this](PaymentTemplate &Template, const TPaymentRequest &Request) {
            return payment->pay(Template, Request, labour::paymentRules(), {});
        });
    }

    void cleanup()
    {
        // Reverse order of use: requests goes first because its payment function reaches into
        // payment, then payment, which was built on core, then core. The sim is stopped last, when
        // nothing is left that could talk to it.
        requests.reset();
        payment.reset();
        core.reset();
        fx.finish();
    }

    // A new member from the identity lookup to the registration payment and its receipt.
    void registration()
    {
        int mark = fx.mark();
        const Identity id = requests->identity(Budi, Birth, "BUDI SANTOSO", "081234567890");
        QVERIFY2(id.step.accepted(), id.step.text);
        // The layout shared by these steps: seven characters of product prefix, the customer
        // padded to 20, the step in two digits, 14 digits of date and time, 30 of name, two
        // twelve-digit amounts, 64 characters of text and a ten-character code. Step 00 has no
        // amounts and no code, hence 24 and 10 zeros.
        QCOMPARE(lastData48("380000", mark),
                 "9999910" + Budi + blanks(4) + "00" + "01011990083000" +
                     QByteArray("BUDI SANTOSO").leftJustified(30) + zeros(24) +
                     QByteArray("081234567890").leftJustified(64) + zeros(10));
        // The name travels twice: padded to 30 in field 48, and unpadded here.
        QCOMPARE(SimFixture::field(sent("380000", mark).last(), 120), QByteArray("BUDI SANTOSO"));
        QCOMPARE(id.name, QByteArray("BUDI SANTOSO"));
        QCOMPARE(id.district, QByteArray("BOGOR TENGAH"));
        QCOMPARE(id.village, QByteArray("PABATON"));
        QCOMPARE(id.birthplace, QByteArray("BOGOR"));
        QCOMPARE(id.postalCode, QByteArray("16111"));
        QCOMPARE(id.city, QByteArray("KOTA BOGOR"));
        QCOMPARE(id.email, QByteArray("budi@contoh.id"));
        QCOMPARE(id.address, QByteArray("JL MAWAR NO 5"));
        QCOMPARE(id.smsCode, QByteArray("482913"));

        // The lists: regencies of an office province, offices of a regency, job locations.
        const QByteArray jawaBarat = labour::provinceList()[8];
        mark = fx.mark();
        // The parent item is given as listed, and the request takes the code from it: the province
        // goes out in field 120 as ten characters, eight blanks and 32. Field 48 ends after the
        // step number.
        const ListResult regencies = requests->list(StepRegencies, id.ktp, jawaBarat);
        QVERIFY2(regencies.step.accepted(), regencies.step.text);
        QCOMPARE(lastData48("380000", mark), "9999910" + Budi + blanks(4) + "09");
        QCOMPARE(SimFixture::field(sent("380000", mark).last(), 120), blanks(8) + "32");
        QCOMPARE(regencies.items.size(), 2);
        const QByteArray bogor = itemNamed(regencies.items, "KABUPATEN BOGOR");
        QCOMPARE(itemCode(bogor), QByteArray("      3201"));

        const ListResult offices = requests->list(StepOffices, id.ktp, bogor);
        QCOMPARE(offices.items.size(), 2);
        // QCOMPARE leaves the test on a mismatch, so first() is reached only with two offices in
        // the list.
        const QByteArray office = offices.items.first();
        QCOMPARE(officeField(office), QByteArray("K320101 - KANTOR CABANG BOGOR"));

        // Job locations are asked by province, whereas offices were asked by the regency picked
        // above.
        const ListResult jobs = requests->list(StepJobLocations, id.ktp, jawaBarat);
        QCOMPARE(jobs.items.size(), 2);
        const QByteArray job = itemNamed(jobs.items, "KAB BOGOR");

        // The calculation: 2.000.000 a month, every programme, twelve months.
        CalculationEntries calcEntries;
        calcEntries.key = id.ktp;
        calcEntries.birth = Birth;
        calcEntries.name = id.name;
        calcEntries.income = 2000000;
        calcEntries.jht = true;
        // The period comes back in two shapes: as :12 behind each programme in the calculation,
        // and as 000012 in field 11 of the payment.
        calcEntries.period = periodOf("12 BULAN");
        calcEntries.jobLocationItem = job;
        mark = fx.mark();
        Calculation calc = requests->calculate(calcEntries);
        QVERIFY2(calc.accepted(), calc.step.text);
        // The entries set jht alone, yet JKK and JKM also go out as Y. The income 2000000 fills
        // the first twelve-digit amount, and the job location's code takes the ten places that
        // were zeros in step 00.
        QCOMPARE(lastData48("380000", mark),
                 "9999910" + Budi + blanks(4) + "04" + "01011990083000" +
                     QByteArray("BUDI SANTOSO").leftJustified(30) + "000002000000" + zeros(12) +
                     QByteArray("JHT=Y:12#JKK=Y:12#JKM=Y:12").leftJustified(64) + "      3201");
        // Twelve months of 40000, 4800 and 6800 give 619200; the fees of 2500 and 5000 bring the
        // total to 626700.
        QCOMPARE(calc.amounts.total, 480000 + 57600 + 81600 + 2500 + 5000);
        QCOMPARE(billingMonth(calc.record), QByteArray("03-2024"));

        RegistrationEntries e;
        e.ktp = id.ktp;
        e.name = id.name;
        e.mobile = "081234567890";
        e.birth = Birth.date();
        e.period = calcEntries.period;
        e.jht = true;
        e.officeItem = office;
        e.jobType = "PEDAGANG";
        e.jobLocationItem = job;
        e.hoursFrom = QTime(8, 0);
        e.hoursTo = QTime(17, 0);
        e.city = id.city;
        e.address = id.address;
        e.district = id.district;
        e.village = id.village;
        e.postalCode = id.postalCode;
        mark = fx.mark();
        const PaymentResult paid = requests->payRegistration(calc, e);
        QVERIFY2(paid.outcome.accepted(), paid.text);
        // value(0) yields an empty object when nothing was sent, so the field comparisons below
        // fail rather than the access itself.
        const QJsonObject request = sent("180000", mark).value(0);
        QCOMPARE(SimFixture::field(request, 4).toLongLong(), calc.amounts.total);
        QCOMPARE(SimFixture::field(request, 11), QByteArray("000012"));
        QCOMPARE(SimFixture::field(request, 63), QByteArray("JHT2030000#JKK2030000#JKM2030000"));
        QCOMPARE(SimFixture::field(request, 92), QByteArray("00"));
        QCOMPARE(SimFixture::field(request, 121), QByteArray("K320101 - KANTOR CABANG BOGOR"));
        QCOMPARE(SimFixture::field(request, 127), QByteArray("002"));
        // Dates and hours are written out, office and job location are reduced to their bare
        // codes, and the address parts are joined with # inside one | column. The calculation's
        // record closes the field, so it must still be in calc after the payment.
        QCOMPARE(SimFixture::field(request, 120),
                 "081234567890|BUDI SANTOSO|01-01-1990|K320101|PEDAGANG|3201|08:00|17:00|"
                 "KOTA BOGOR#JL MAWAR NO 5#BOGOR TENGAH#PABATON#16111|" + calc.record);
        // Field 4 holds the whole 626700, while here it is split into 000000619200 and
        // 000000007500, with the two fees repeated in sixteen digits each. The date is the program
        // clock's, not the birth date sent in steps 00 and 04.
        QCOMPARE(SimFixture::field(request, 48),
                 "9999910" + Budi + blanks(4) + "01" + "15032024102030" +
                     QByteArray("BUDI SANTOSO").leftJustified(30) +
                     QByteArray::number(calc.amounts.total - 7500).rightJustified(12, '0') +
                     "000000007500" + QByteArray("081234567890").leftJustified(32) +
                     "0000000000002500" + "0000000000005000" + zeros(10));
        QVERIFY(paid.outcome.answer().field(62).contains("REGISTRASI PESERTA BARU"));
        QVERIFY(requests->printPaymentReceipt(paid.outcome));

        // Now a member; a second registration is refused by the host.
        const MemberStatus member = requests->memberCheck(Budi);
        QVERIFY2(member.step.accepted(), member.step.text);
        QVERIFY(member.codeA.size() > 0);
        // A fresh calculation is made so that the refusal comes from the host; a calculation that
        // has already paid may be turned down before anything is sent, as contribution() shows.
        Calculation again = requests->calculate(calcEntries);
        QVERIFY(again.accepted());
        const PaymentResult second = requests->payRegistration(again, e);
        QVERIFY(second.outcome.refused());
        QCOMPARE(second.outcome.code(), QByteArray("88"));
        QCOMPARE(second.text, QByteArray("NIK SUDAH TERDAFTAR SEBAGAI PESERTA"));
    }

    // A member's contribution: the NIK cut to 17 in "04" and "02", paid once per calculation.
    void contribution()
    {
        int mark = fx.mark();
        Calculation calc = requests->calculate(memberCalculation(Ahmad, 3000000));
        QVERIFY2(calc.accepted(), calc.step.text);
        // The member form uses the prefix 9999810 and pads the 17 characters kept of the NIK with
        // three blanks to fill the 20 places.
        QCOMPARE(lastData48("380000", mark),
                 "9999810" + Ahmad.left(17) + blanks(3) + "04" + "15032024102030" + blanks(30) +
                     "000003000000" + zeros(12) +
                     QByteArray("JHT=Y:01#JKK=Y:01#JKM=Y:01").leftJustified(64) + "      3201");
        QCOMPARE(calc.amounts.registrationFee, 0);

        // The collective screens' form: product 999991, the NIK cut at 20, now, no name.
        CalculationEntries collective = memberCalculation(Siti, 3000000);
        // The form alone changes the request: with the same entries the prefix becomes 9999910.
        // Siti's 16 characters fit, so the cut at 20 leaves her number whole.
        collective.form = CalculationForm::Collective;
        mark = fx.mark();
        const Calculation forSiti = requests->calculate(collective);
        QVERIFY2(forSiti.accepted(), forSiti.step.text);
        QCOMPARE(lastData48("380000", mark),
                 "9999910" + Siti + blanks(4) + "04" + "15032024102030" + blanks(30) +
                     "000003000000" + zeros(12) +
                     QByteArray("JHT=Y:01#JKK=Y:01#JKM=Y:01").leftJustified(64) + "      3201");
        QCOMPARE(forSiti.amounts.registrationFee, 0);

        mark = fx.mark();
        // Siti's calculation was made in between, yet calc can still be paid: a later calculation
        // does not use up an earlier one.
        const PaymentResult paid = requests->payContribution(calc, contributionOf(Ahmad));
        QVERIFY2(paid.outcome.accepted(), paid.text);
        const QJsonObject request = sent("180000", mark).value(0);
        // The admin fee of 2500 stands in the second amount and the first is zero. The billing
        // month follows twice, once padded with blanks to 32 and once filled on the left with 35
        // zeros to 42.
        QCOMPARE(SimFixture::field(request, 48),
                 "9999810" + Ahmad.left(17) + blanks(3) + "02" + "15032024102030" + blanks(30) +
                     zeros(12) + "000000002500" + QByteArray("03-2024").leftJustified(32) +
                     QByteArray("03-2024").rightJustified(42, '0'));
        QCOMPARE(SimFixture::field(request, 11), QByteArray("000001"));
        QCOMPARE(SimFixture::field(request, 63), QByteArray("JHT2030000#JKK2030000#JKM2030000"));
        // No office belongs to a contribution, so field 121, which named it at registration, stays
        // empty.
        QVERIFY(SimFixture::field(request, 121).isEmpty());
        QCOMPARE(SimFixture::field(request, 120),
                 "3201|AHMAD FAUZI|OJEK|07:00|15:00|" + calc.record);

        // The same calculation pays no second time: nothing more is sent.
        mark = fx.mark();
        QCOMPARE(requests->payContribution(calc, contributionOf(Ahmad)).fault,
                 BuildFault::NotCalculated);
        // NotCalculated is decided before sending, which is why the sim has seen no 180000 since
        // the mark.
        QVERIFY(sent("180000", mark).isEmpty());

        // A new calculation for the month paid already: the host refuses it.
        Calculation next = requests->calculate(memberCalculation(Ahmad, 3000000));
        const PaymentResult second = requests->payContribution(next, contributionOf(Ahmad));
        QVERIFY(second.outcome.refused());
        QCOMPARE(second.outcome.code(), QByteArray("88"));
    }

    // Member check, receipt copy, open contribution and its payment.
    void openContribution()
    {
        int mark = fx.mark();
        const MemberStatus member = requests->memberCheck(Siti);
        QVERIFY2(member.step.accepted(), member.step.text);
        QCOMPARE(lastData48("380000", mark), "9999910" + Siti + blanks(4) + "06");
        QCOMPARE(member.codeA, QByteArray("800101"));
        QCOMPARE(member.statusA, QByteArray("LUNAS"));
        QCOMPARE(member.codeB, QByteArray("800202"));
        QCOMPARE(member.codeBValue(), std::optional<qint64>(800202));

        mark = fx.mark();
        // The copy is asked by the payment code, not the NIK, padded to the same 20 places. This
        // step prints on its own: no print call stands between it and the look into the printer
        // file.
        QVERIFY(requests->receiptCopy(member.codeA).accepted());
        QCOMPARE(lastData48("380000", mark), "9999910" + member.codeA + blanks(14) + "07");
        QFile printed(fx.printerFile());
        QVERIFY(printed.open(QIODevice::ReadOnly));
        QVERIFY(printed.readAll().contains("COPY"));

        mark = fx.mark();
        OpenContribution open = requests->InquireOpenContribution(member.codeB);
        QVERIFY2(open.step.accepted(), open.step.text);
        // The inquiry goes out with the prefix 9999810, unlike steps 06 and 07 for the same
        // member, which use 9999910.
        QCOMPARE(lastData48("380000", mark), "9999810" + member.codeB + blanks(14) + "08");
        // The amount is kept as a number for the payment, and separately as grouped text for the
        // cashier.
        QCOMPARE(open.amount, std::optional<qint64>(150000));
        QVERIFY(open.text.contains("\r\nTOTAL : Rp 150.000"));
        QCOMPARE(open.step.answer.field(119), QByteArray("BLTH : 03-2024"));
        QVERIFY(open.step.answer.field(48).contains("SITI AMINAH"));

        mark = fx.mark();
        const PaymentResult paid = requests->payOpenContribution(open);
        QVERIFY2(paid.outcome.accepted(), paid.text);
        const QJsonObject request = sent("180000", mark).value(0);
        QCOMPARE(request.value("mti").toString(), QString("0200"));
        QCOMPARE(SimFixture::field(request, 4).toLongLong(), 150000);
        QCOMPARE(SimFixture::field(request, 92), QByteArray("00"));
        QCOMPARE(SimFixture::field(request, 127), QByteArray("002"));
        QVERIFY(SimFixture::field(request, 120).isEmpty());
        // The mark still lies before the first payment, so the count of one below covers both
        // attempts and proves the second sent nothing.
        QVERIFY(requests->payOpenContribution(open).fault == BuildFault::NotCalculated);
        QCOMPARE(sent("180000", mark).size(), 1);

        // Paid: code B is cleared, and asking for it again is refused.
        QCOMPARE(requests->memberCheck(Siti).codeB, QByteArray("0"));
        const OpenContribution again = requests->InquireOpenContribution("800202");
        QCOMPARE(again.step.kind, StepResult::Kind::Refused);
        QCOMPARE(again.step.text, QByteArray("IURAN SUDAH TERBAYAR"));
    }

    // Both refusals arrive as host answers with their own text, in contrast to NotCalculated,
    // which is raised locally without a request.
    void refusals()
    {
        const Identity unknown = requests->identity("9999999999999999", Birth, "X", "0812");
        QCOMPARE(unknown.step.kind, StepResult::Kind::Refused);
        QCOMPARE(unknown.step.text, QByteArray("NIK TIDAK TERDAFTAR\r\nPERIKSA KEMBALI NOMOR KTP"));

        // An income below the minimum: refused, and the record still replaces the kept one.
        Calculation low = requests->calculate(memberCalculation(Ahmad, 500000));
        QCOMPARE(low.step.kind, StepResult::Kind::Refused);
        QCOMPARE(low.step.text, QByteArray("PENGHASILAN DI BAWAH UPAH MINIMUM"));
        QCOMPARE(billingMonth(low.record), QByteArray("03-2024"));
        const int mark = fx.mark();
        // A filled record is not enough to pay: the calculation must also have been accepted, or
        // the payment is turned down before it is sent.
        QCOMPARE(requests->payContribution(low, contributionOf(Ahmad)).fault,
                 BuildFault::NotCalculated);
        QVERIFY(sent("180000", mark).isEmpty());
    }

    // The customer column must be the text as it stands in the request, since the fault is matched
    // on it. Row 04 therefore uses the NIK cut to 17, and rows 07 and 08 use payment codes.
    void silentHost_data()
    {
        QTest::addColumn<QByteArray>("step");
        QTest::addColumn<QByteArray>("customer");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("00") << QByteArray("00") << Rina << QByteArray(RegistrationNoAnswerText);
        QTest::newRow("09") << QByteArray("09") << Rina << QByteArray(RegistrationNoAnswerText);
        QTest::newRow("03") << QByteArray("03") << Rina << QByteArray(RegistrationNoAnswerText);
        // The one row with the inquiry text. As a 380000 step, 01 is a list; the registration
        // payment uses the same number under 180000.
        QTest::newRow("01") << QByteArray("01") << Rina << QByteArray(InquiryNoAnswerText);
        QTest::newRow("04") << QByteArray("04") << Ahmad.left(17) << QByteArray(RegistrationNoAnswerText);
        QTest::newRow("06") << QByteArray("06") << Siti << QByteArray(RegistrationNoAnswerText);
        QTest::newRow("07") << QByteArray("07") << QByteArray("800101") << QByteArray(RegistrationNoAnswerText);
        QTest::newRow("08") << QByteArray("08") << QByteArray("800202") << QByteArray(RegistrationNoAnswerText);
    }

    // With the host silent, each step gives its no-answer text after one request.
    void silentHost()
    {
        QFETCH(QByteArray, step);
        QFETCH(QByteArray, customer);
        QFETCH(QByteArray, text);
        QVERIFY(fx.sim->addFault({{"entry", ServiceEntry::LabourInsurance},
                                  {"customer", QString::fromLatin1(customer)},
                                  {"no_answer", true}}));
        // The answer is queued beforehand because the test cannot act while the step below is
        // running.
        MessageScript::queue(MessageButton::OK);
        const int mark = fx.mark();
        StepResult result;
        const QByteArray province = labour::provinceList()[8];
        // Steps 09, 03 and 01 fall through to list() at the end. Step 04 passes Ahmad's whole
        // number and ignores the customer column, so the cut is made by the request itself.
        if (step == "00")
            result = requests->identity(customer, Birth, "RINA LESTARI", "0812").step;
        else if (step == "04")
            result = requests->calculate(memberCalculation(Ahmad, 3000000)).step;
        else if (step == "06")
            result = requests->memberCheck(customer).step;
        else if (step == "07")
            result = requests->receiptCopy(customer);
        else if (step == "08")
            result = requests->InquireOpenContribution(customer).step;
        else
            result = requests->list(step, customer, province).step;
        QCOMPARE(result.kind, StepResult::Kind::NoAnswer);
        QCOMPARE(result.text, text);
        // Waits until the sim has logged the request; counting straight away could run ahead of
        // the log.
        QVERIFY(fx.sim->waitForRequests(mark + 1));
        QCOMPARE(sent("380000", mark).size(), 1);
        // Drops an answer that was not used, so it cannot be taken up by the next row.
        MessageScript::clear();
    }

    // An unanswered payment: its outcome is unknown, it was booked, and it is not sent again.
    void silentPayment()
    {
        Calculation calc = requests->calculate(memberCalculation(Ahmad, 3000000));
        QVERIFY(calc.accepted());
        // Keyed to the payment's processing code, so the fault leaves lookups and calculations
        // alone.
        QVERIFY(fx.sim->addFault({{"code", "180000"}, {"no_answer", true}}));
        MessageScript::queue(MessageButton::OK);
        const int mark = fx.mark();
        const PaymentResult paid = requests->payContribution(calc, contributionOf(Ahmad));
        QVERIFY(paid.outcome.unknown());
        // Silence uses up the calculation just as an accepted payment does. The customer may have
        // been charged, so a repeat is stopped here before it reaches the host.
        QCOMPARE(requests->payContribution(calc, contributionOf(Ahmad)).fault,
                 BuildFault::NotCalculated);
        QVERIFY(fx.sim->waitForRequests(mark + 1));
        // Counted from before the first attempt, so the single request covers both calls.
        QCOMPARE(sent("180000", mark).size(), 1);
        MessageScript::clear();
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in this .cpp and not in
// a header.
QTEST_MAIN(TestLabourSim)
#include "tst_labourSim.moc"
