// The labour insurance requests without a host: the field-48 layouts of every step and payment
// with the clock fixed, the list files, each step's acceptance, and the payments refused before
// they are sent or sent a second time.

#include "products/labourRequests.h"
#include "transaction/journaledPayment.h"

#include "fakePorts.h"

#include <QTemporaryDir>
#include <QTest>

using namespace labour;

namespace
{

// Sixteen characters, so the expected layouts pad it with four blanks to the 20 of the key item.
const QByteArray Ktp = "3201010101900001";
// Longer than Ktp, so the tests can tell a key cut at 17 from one kept whole and padded to 20.
const QByteArray LongNik = "320101010185000412"; // 18 characters
const QDateTime Birth(QDate(1990, 1, 1), QTime(8, 30, 0));
// The expected programme item with JHT unticked and a period of 06. Its 26 characters are filled
// with blanks to 64, since the items behind it are found by position.
const QByteArray Programme06 = QByteArray("JHT=N:06#JKK=Y:06#JKM=Y:06").leftJustified(64);
// A list item in the form listItems builds: the name, 100 blanks, then the code. The steps take
// the last ten characters, here six blanks and 3201.
const QByteArray JobItem = "KAB BOGOR" + QByteArray(100, ' ') + "3201";

QByteArray blanks(int n) { return QByteArray(n, ' '); }
QByteArray zeros(int n) { return QByteArray(n, '0'); }

// Ports that also keep field 120 of every inquiry.
class Ports : public fake::Ports
{
public:
    // Grows by one with each inquiry, so an index here and in the base class's inquiries means the
    // same exchange.
    QByteArrayList data120;
    HostReply sendInquiry(const QByteArray &payload, const QByteArray &product,
                          const QByteArray &d120, const QByteArray &d121) override
    {
        data120.append(d120);
        return fake::Ports::sendInquiry(payload, product, d120, d121);
    }
};

// A link held in memory. A test fills files with what the host would have written and reads drops
// to see whether a step gave up the connection.
class Link : public LabourLink
{
public:
    QMap<QByteArray, QByteArray> files;
    int drops = 0;
    // An unknown name gives nullopt and not an empty array, so a file that cannot be fetched stays
    // distinct from one that has no text.
    std::optional<QByteArray> reportFile(const QByteArray &Name) override
    {
        if (!files.contains(Name))
            return std::nullopt;
        return files.value(Name);
    }
    void dropConnection() override { ++drops; }
    // Packs a real message from the processing code, the amount and field 48, so the tests can
    // unpack a payment template and read it field by field. Pack puts two bytes ahead of the
    // message, and they are cut off here.
    QByteArray requestEnvelope(const QByteArray &Mti, const QByteArray &ProcessingCode,
                               const QByteArray &Amount, const QByteArray &Data48) override
    {
        TIsoZUV m;
        m.SetBit(3, ProcessingCode);
        m.SetBit(4, Amount);
        m.SetBit(48, Data48);
        return m.Pack(0, Mti).mid(2);
    }
};

// The requests' payments journaled as a screen's are, in a folder of their own.
struct Journaled {
    // The initialisers rely on the order in which the members are declared: dir must exist before
    // its path is read, and core before payment takes it. Ports is captured by reference, so it
    // has to outlive this object.
    Journaled(TransactionPorts &Ports, LabourRequests &Requests)
        : core(Ports), payment(core, dir.path() + "/", [&Ports] { return Ports.now(); })
    {
        // The callback keeps this, so the object must stay in place and alive for as long as
        // Requests may pay. That is why each test holds it in a named local and not in a
        // temporary.
        Requests.setPayment([this](PaymentTemplate &Template, const TPaymentRequest &Request) {
            return payment.pay(Template, Request, labour::paymentRules(), {});
        });
    }
    // Declared first, so it is destroyed last: the folder is still there while payment is being
    // torn down.
    QTemporaryDir dir;
    TransactionCore core;
    SinglePayment payment;
};

HostReply reply(const QByteArray &mti, const QMap<int, QByteArray> &fields)
{
    return {fake::answer(mti, fields)};
}

// Fields 3 and 39 are set as the strict steps demand. Inserting a map replaces the values of keys
// both maps have, so a test may override either of them through more.
HostReply accepted(const QMap<int, QByteArray> &more = {})
{
    QMap<int, QByteArray> fields{{3, "380000"}, {39, "00"}};
    fields.insert(more);
    return reply("0210", fields);
}

// A calculation as if the host had accepted it, for payment tests that need no inquiry first. The
// first three amounts add up to 142500; with 2500 and 5000 they make the last one, 150000.
Calculation acceptedCalculation()
{
    Calculation calc;
    calc.step.kind = StepResult::Kind::Accepted;
    calc.amounts = {100000, 30000, 12500, 2500, 5000, 150000};
    calc.record = "IUR0403-2024|3201010101900001|150000";
    return calc;
}

// A complete set of entries that passes the checks before sending; refusedBeforeSending spoils one
// item of it at a time.
RegistrationEntries registration()
{
    RegistrationEntries e;
    e.ktp = Ktp;
    e.name = "BUDI SANTOSO";
    e.mobile = "081234567890";
    e.birth = Birth.date();
    e.period = "12";
    e.jht = true;
    // The office's name and address are parted by a hash, with the code after the blanks. The
    // payment uses the code in field 120, and the code with the name alone in field 121.
    e.officeItem = "KANTOR CABANG BOGOR#JL PAJAJARAN NO 1" + blanks(100) + "K320101";
    e.jobType = "PEDAGANG";
    e.jobLocationItem = JobItem;
    e.hoursFrom = QTime(8, 0);
    e.hoursTo = QTime(17, 0);
    e.city = "KOTA BOGOR";
    e.address = "JL MAWAR NO 5";
    e.district = "BOGOR TENGAH";
    e.village = "PABATON";
    e.postalCode = "16111";
    return e;
}

// jht is left unset here, unlike in registration(), which is why the contribution's field 63
// starts at JKK.
ContributionEntries contribution()
{
    ContributionEntries e;
    e.nik = LongNik;
    e.memberName = "AHMAD FAUZI";
    e.period = "03";
    e.jobType = "OJEK";
    e.jobLocationItem = JobItem;
    e.hoursFrom = QTime(7, 30);
    e.hoursTo = QTime(15, 45);
    return e;
}

// Reads one field back out of a packed template. Number 0 gives the message type.
QByteArray templateField(const QByteArray &templ, int n)
{
    TIsoZUV m;
    m.Unpack(templ);
    return m.GetBit(n);
}

} // namespace

// Each slot builds its own ports, link and requests, so no journal or scripted reply carries over.
// Replies are used up in the order listed, and a request beyond the last one gets no answer. A
// slot ending in _data supplies the rows of the slot named before it.
class TestLabourRequests : public QObject
{
    Q_OBJECT

private slots:
    void provinceList()
    {
        // The qualification is needed: inside this class the plain name means the test slot
        // itself.
        const QList<QByteArray> &list = labour::provinceList();
        QCOMPARE(list.size(), 34);
        QCOMPARE(list.first().left(4), QByteArray("BALI"));
        // The code comes back ten characters wide, with blanks on the left, which is the form
        // field 120 carries.
        QCOMPARE(itemCode(list.first()), blanks(8) + "51");
        // PAPUA BARAT stands twice, with two codes.
        QCOMPARE(itemCode(list[23]), blanks(8) + "89");
        // The two entries share their first 11 characters, so a name does not identify a province;
        // only the code tells them apart. The order counts too, since field48 picks entry 8 for
        // code 32.
        QCOMPARE(itemCode(list[24]), blanks(8) + "92");
        QCOMPARE(list[23].left(11), list[24].left(11));
        QCOMPARE(itemCode(list.last()), blanks(8) + "12");
    }

    // kind selects the call in field48's switch, so a new row needs a new case there. The expected
    // text is six characters of product, a 0, the key at 20, the two-digit step, and for the long
    // layouts another 142 characters.
    void field48_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QByteArray>("data120");

        QTest::newRow("09 regencies") << 0 << "9999910" + Ktp + blanks(4) + "09" << blanks(8) + "32";
        QTest::newRow("03 offices") << 1 << "9999910" + Ktp + blanks(4) + "03" << QByteArray("      3201");
        // The payment page's NIK is cut at 20 in "01" and "06".
        QTest::newRow("01 by NIK") << 2 << "9999910" + LongNik + blanks(2) + "01" << blanks(8) + "32";
        // The test types 22 digits and the last two are lost, so the step number still stands at
        // position 27.
        QTest::newRow("06 cut at 20") << 3 << "9999910" + QByteArray("12345678901234567890") + "06"
                                      << QByteArray();
        // Steps 07 and 08 have the same short layout and differ in the product: 999991 for the
        // copy, 999981 for the open contribution.
        QTest::newRow("07 copy") << 4 << "9999910" + QByteArray("800101") + blanks(14) + "07"
                                 << QByteArray();
        QTest::newRow("08 open") << 5 << "9999810" + QByteArray("800202") + blanks(14) + "08"
                                 << QByteArray();
        // The birth goes as day, month, year and time: 1 January 1990 at 08:30:00 becomes
        // 01011990083000. The items behind the key are 14 + 30 + 24 + 64 + 10 = 142 characters,
        // which with the first 29 make 171.
        QTest::newRow("00 identity")
            << 6
            << "9999910" + Ktp + blanks(4) + "00" + "01011990083000" +
                   QByteArray("BUDI SANTOSO").leftJustified(30) + zeros(24) +
                   QByteArray("081234567890").leftJustified(64) + zeros(10)
            << QByteArray("BUDI SANTOSO");
        // The income of 2000000 fills 12 digits, with 12 zeros behind it. Name and birth come from
        // the entries, which sets this form apart from the other two.
        QTest::newRow("04 registration, JHT unticked, 06")
            << 7
            << "9999910" + Ktp + blanks(4) + "04" + "01011990083000" +
                   QByteArray("BUDI SANTOSO").leftJustified(30) + "000002000000" + zeros(12) +
                   Programme06 + "      3201"
            << QByteArray();
        // The member form goes under product 999981 with 17 characters of the NIK. In place of the
        // birth stands the ports' clock, 15 March 2024 at 10:20:30, and the name is blank.
        QTest::newRow("04 member, NIK cut to 17")
            << 8
            << "9999810" + LongNik.left(17) + blanks(3) + "04" + "15032024102030" + blanks(30) +
                   "000002000000" + zeros(12) + Programme06 + "      3201"
            << QByteArray();
        // Like the member form in its date and blank name, but under product 999991 and with all
        // 18 characters of the NIK.
        QTest::newRow("04 collective")
            << 9
            << "9999910" + LongNik + blanks(2) + "04" + "15032024102030" + blanks(30) +
                   "000002000000" + zeros(12) + Programme06 + "      3201"
            << QByteArray();
    }

    void field48()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, expected);
        QFETCH(QByteArray, data120);
        Ports ports;
        Link link;
        LabourRequests requests(ports, link);
        const Journaled journaled(ports, requests);
        // Shared by the three calculation cases, which add only their form, key and, for a
        // registration, the birth and name.
        CalculationEntries calc;
        calc.income = 2000000;
        calc.jht = false;
        // The screen's wording is reduced to its number, which shows up as the :06 of each
        // programme in Programme06.
        calc.period = periodOf("06 BULAN");
        calc.jobLocationItem = JobItem;
        // There is no default: a kind without a case sends nothing and fails at the count below.
        switch (kind) {
        case 0: requests.list(StepRegencies, Ktp, labour::provinceList()[8]); break;
        case 1: requests.list(StepOffices, Ktp, JobItem); break;
        case 2: requests.list(StepJobLocations, LongNik, labour::provinceList()[8]); break;
        case 3: requests.memberCheck("1234567890123456789012"); break;
        case 4: requests.receiptCopy("800101"); break;
        case 5: requests.InquireOpenContribution("800202"); break;
        case 6: requests.identity(Ktp, Birth, "BUDI SANTOSO", "081234567890"); break;
        case 7:
            calc.form = CalculationForm::Registration;
            calc.key = Ktp;
            calc.birth = Birth;
            calc.name = "BUDI SANTOSO";
            requests.calculate(calc);
            break;
        case 8:
            calc.form = CalculationForm::Member;
            calc.key = LongNik;
            requests.calculate(calc);
            break;
        case 9:
            calc.form = CalculationForm::Collective;
            calc.key = LongNik;
            requests.calculate(calc);
            break;
        }
        // A failed comparison leaves the function, so the count must come before anything reads
        // the first inquiry.
        QCOMPARE(ports.inquiries.size(), 1);
        QCOMPARE(ports.inquiries[0].entry, Entry);
        // The port gets the product apart from the payload. Putting them together again with the 0
        // between gives field 48 as the rows spell it.
        const QByteArray sent = ports.inquiries[0].product + "0" + ports.inquiries[0].inquiryPayload;
        QCOMPARE(sent, expected);
        // Guards the expected texts themselves: 29 characters for the short steps, 171 for those
        // with a record.
        QVERIFY(sent.size() == 29 || sent.size() == 171);
        QCOMPARE(ports.data120.value(0), data120);
    }

    // Total 150.000, admin fee 2.500 and registration fee 5.000: contribution 142.500 and fees
    // 7.500 in field 48, the amount as plain digits.
    void registrationPayment()
    {
        Ports ports;
        Link link;
        LabourRequests requests(ports, link);
        const Journaled journaled(ports, requests);
        // The receipt later takes its text from field 62 and its two numbers from fields 11 and 37
        // of this reply.
        ports.replies = {reply("0210", {{3, "180000"}, {39, "00"}, {11, "000012"},
                                        {37, "700000000009"}, {62, "STRUK|"}})};
        Calculation calc = acceptedCalculation();
        const PaymentResult paid = requests.payRegistration(calc, registration());
        QVERIFY(paid.outcome.accepted());
        QCOMPARE(ports.payments.size(), 1);
        const fake::Exchange &p = ports.payments[0];
        // The port's amount has no leading zeros, while the template holds the same amount at 12
        // digits, as contributionPayment checks.
        QCOMPARE(p.fields.amount, QByteArray("150000"));
        QCOMPARE(p.fields.processingCode, QByteArray("180000"));
        // Fields 48 and 46 are not handed over separately; field 48 travels inside the template,
        // checked below.
        QVERIFY(p.fields.data48.isEmpty());
        QVERIFY(p.fields.data46.isEmpty());
        // The bars part the items and the hashes part the five pieces of the address. The
        // calculation's record is added at the end as it came, bars included, so it must stay
        // last.
        QCOMPARE(p.fields.data120,
                 QByteArray("081234567890|BUDI SANTOSO|01-01-1990|K320101|PEDAGANG|3201|08:00|"
                            "17:00|KOTA BOGOR#JL MAWAR NO 5#BOGOR TENGAH#PABATON#16111|"
                            "IUR0403-2024|3201010101900001|150000"));
        QCOMPARE(templateField(p.templ, 0), QByteArray("0200"));
        // The period entry 12, filled with zeros to six; a contribution with period 03 has 000003.
        // That the reply's field 11 reads the same is chance, for the template is packed before
        // any reply.
        QCOMPARE(templateField(p.templ, 11), QByteArray("000012"));
        QCOMPARE(templateField(p.templ, 37), zeros(12));
        // All three programmes are named because registration() ticks JHT.
        QCOMPARE(templateField(p.templ, 63), QByteArray("JHT2030000#JKK2030000#JKM2030000"));
        QCOMPARE(templateField(p.templ, 92), QByteArray("00"));
        QCOMPARE(templateField(p.templ, 127), QByteArray("002"));
        QCOMPARE(templateField(p.templ, 121),
                 QByteArray("K320101 - KANTOR CABANG BOGOR"));
        // 142500 is 150000 less the fees of 2500 and 5000, and 7500 is those fees together. Each
        // fee then follows alone at 16 digits, and the whole is again 171 characters.
        QCOMPARE(templateField(p.templ, 48),
                 "9999910" + Ktp + blanks(4) + "01" + "15032024102030" +
                     QByteArray("BUDI SANTOSO").leftJustified(30) + "000000142500" +
                     "000000007500" + QByteArray("081234567890").leftJustified(32) +
                     "0000000000002500" + "0000000000005000" + zeros(10));

        // Printing works from the outcome alone, so the reply's text and numbers must still be in
        // it after the payment.
        QVERIFY(requests.printPaymentReceipt(paid.outcome));
        QCOMPARE(ports.prints[0].text, QByteArray("STRUK|"));
        QCOMPARE(ports.prints[0].copyName, QByteArray("ASLI"));
        QCOMPARE(ports.prints[0].stan, QByteArray("000012"));
        QCOMPARE(ports.prints[0].rrn, QByteArray("700000000009"));
        QCOMPARE(ports.prints[0].flag, false);
    }

    void contributionPayment()
    {
        Ports ports;
        Link link;
        LabourRequests requests(ports, link);
        const Journaled journaled(ports, requests);
        Calculation calc = acceptedCalculation();
        // Not const, since the last part pays for another NIK with the same entries.
        ContributionEntries e = contribution();
        const PaymentResult paid = requests.payContribution(calc, e);
        QVERIFY(paid.outcome.unknown()); // no reply scripted: sent, no answer
        QCOMPARE(ports.payments.size(), 1);
        const fake::Exchange &p = ports.payments[0];
        // The total the payment page shows: a member pays no registration fee.
        QCOMPARE(p.fields.amount, QByteArray("145000"));
        // 150000 less the registration fee of 5000, which leaves the contribution of 142500 and
        // the admin fee of 2500.
        QCOMPARE(templateField(p.templ, 4), QByteArray("000000145000"));
        QCOMPARE(p.fields.data120,
                 QByteArray("3201|AHMAD FAUZI|OJEK|07:30|15:45|IUR0403-2024|3201010101900001|150000"));
        QCOMPARE(templateField(p.templ, 11), QByteArray("000003"));
        QCOMPARE(templateField(p.templ, 63), QByteArray("JKK2030000#JKM2030000"));
        QVERIFY(templateField(p.templ, 121).isEmpty());
        // The same widths as in a registration, filled otherwise: the NIK is cut to 17, the
        // contribution is zeros, only the admin fee is given, and the month stands twice, once
        // with blanks behind it and once with zeros before it. 32 + 42 takes the room of the
        // registration's 32 + 16 + 16 + 10.
        QCOMPARE(templateField(p.templ, 48),
                 "9999810" + LongNik.left(17) + blanks(3) + "02" + "15032024102030" + blanks(30) +
                     zeros(12) + "000000002500" + QByteArray("03-2024").leftJustified(32) +
                     QByteArray("03-2024").rightJustified(42, '0'));

        // The calculation was spent: no second payment, whatever the first one's outcome.
        const PaymentResult again = requests.payContribution(calc, e);
        // The refusal comes from the calculation, which the first payment emptied, and not from
        // the journal.
        QCOMPARE(again.fault, BuildFault::NotCalculated);
        QVERIFY(!again.outcome.sent());
        QCOMPARE(ports.payments.size(), 1);

        // Nor on a new calculation that day: the first one's outcome is unknown.
        Calculation next = acceptedCalculation();
        // A fresh calculation passes that first check, so here it is the journal that stops the
        // payment, by the same NIK on the same day.
        const PaymentResult held = requests.payContribution(next, e);
        QCOMPARE(held.outcome.kind(), PaymentOutcome::Kind::HeldToday);
        // The message names the NIK with all 18 characters, although field 48 carried 17, and the
        // amount that was really sent.
        QVERIFY2(held.text.contains(LongNik + " HARI INI SUDAH DIKIRIM DAN STATUSNYA BELUM "
                                              "DIKETAHUI (Rp. 145.000)"),
                 held.text.constData());
        QCOMPARE(ports.payments.size(), 1);

        // Without a known name the item is empty.
        Calculation other = acceptedCalculation();
        // Another NIK is not held by the journal, so this payment goes out as the second one.
        e.nik = Ktp;
        e.memberName.clear();
        requests.payContribution(other, e);
        // The empty name keeps its bar, so the items behind it do not move up a place.
        QVERIFY(ports.payments[1].fields.data120.startsWith("3201||OJEK|"));
    }

    // A bar ends an entry, and what follows the last bar is not an entry. That one rule explains
    // the rows without a bar, with a trailing CR LF and with the last piece dropped.
    void listFiles_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArrayList>("items");
        // The file's [] stands for 100 blanks, and letters become capitals: both A[]11 and a[]11
        // give this item.
        const QByteArray a = "A" + blanks(100) + "11";
        const QByteArray b = "B" + blanks(100) + "12";
        QTest::newRow("no bar") << QByteArray("A[]11") << QByteArrayList{};
        QTest::newRow("empty") << QByteArray() << QByteArrayList{};
        QTest::newRow("two entries") << QByteArray("A[]11|B[]12|") << QByteArrayList{a, b};
        QTest::newRow("lower case") << QByteArray("a[]11|b[]12|") << QByteArrayList{a, b};
        QTest::newRow("trailing CR LF") << QByteArray("A[]11|B[]12|\r\n") << QByteArrayList{a, b};
        QTest::newRow("last piece dropped") << QByteArray("A[]11|B[]12") << QByteArrayList{a};
    }

    void listFiles()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArrayList, items);
        QCOMPARE(listItems(text), items);
        // A two-digit code must have eight blanks before it; a line break left on an item would
        // shift the code and fail here.
        for (const QByteArray &item : listItems(text))
            QCOMPARE(itemCode(item).left(8), blanks(8));
    }

    void listFetched()
    {
        Ports ports;
        Link link;
        LabourRequests requests(ports, link);
        const Journaled journaled(ports, requests);
        link.files.insert("L.txt", "A[]11|B[]12|\r\n");
        // Field 62 names the file and the link supplies its text. The first reply has MTI 0810 and
        // no field 3, which a list step accepts.
        ports.replies = {reply("0810", {{39, "00"}, {62, "L.txt"}}), reply("0210", {{39, "00"}, {62, "GONE.txt"}})};
        QCOMPARE(requests.list(StepOffices, Ktp, JobItem).items.size(), 2);
        // A file that cannot be fetched gives an empty list.
        const ListResult gone = requests.list(StepOffices, Ktp, JobItem);
        // The step stays accepted although the file is missing, so a caller must look at items and
        // not at the step alone.
        QVERIFY(gone.step.accepted());
        QVERIFY(gone.items.isEmpty());
    }

    // text is what the step reports: empty when accepted, otherwise the host's field 62 with each
    // bar made a line break, or a fixed text if the host gave none.
    void acceptance_data()
    {
        QTest::addColumn<QByteArray>("step");
        QTest::addColumn<QByteArray>("mti");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("rc");
        QTest::addColumn<QByteArray>("field62");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QByteArray>("text");
        // The list steps go by field 39 and look at neither the MTI nor field 3.
        for (const char *step : {"09", "03", "01"}) {
            QTest::addRow("%s any MTI, field 3", step)
                << QByteArray(step) << QByteArray("0810") << QByteArray("999999") << QByteArray("00")
                << QByteArray("F.txt") << true << QByteArray();
        }
        // These steps want all three: MTI 0210, processing code 380000 and 00 in field 39. The two
        // failing rows each break one of them.
        for (const char *step : {"06", "07", "08"}) {
            QTest::addRow("%s full", step) << QByteArray(step) << QByteArray("0210")
                                           << QByteArray("380000") << QByteArray("00")
                                           << QByteArray("1|2|3|4") << true << QByteArray();
            QTest::addRow("%s wrong MTI", step) << QByteArray(step) << QByteArray("0810")
                                                << QByteArray("380000") << QByteArray("00")
                                                << QByteArray("X|Y") << false << QByteArray("X\r\nY");
            QTest::addRow("%s wrong field 3", step) << QByteArray(step) << QByteArray("0210")
                                                    << QByteArray("180000") << QByteArray("00")
                                                    << QByteArray() << false
                                                    << QByteArray(RefusedEmptyText);
        }
        // The calculation also ignores the MTI and field 3, but it reads the six amounts in field
        // 62 strictly, as the next rows show.
        QTest::newRow("04 on field 39 alone")
            << QByteArray("04") << QByteArray("0810") << QByteArray("999999") << QByteArray("00")
            << QByteArray("100#30#12#2500#5000#150000") << true << QByteArray();
        // Field 39 says 00, yet one amount is missing, so the step counts as refused and reports
        // the fixed text instead of the raw amounts.
        QTest::newRow("04 five amounts")
            << QByteArray("04") << QByteArray("0210") << QByteArray("380000") << QByteArray("00")
            << QByteArray("100#30#12#2500#5000") << false << QByteArray(RefusedEmptyText);
        // 100 less the fees of 5000 and 5000 is -9900, and a contribution below zero is refused.
        QTest::newRow("04 negative contribution")
            << QByteArray("04") << QByteArray("0210") << QByteArray("380000") << QByteArray("00")
            << QByteArray("1#1#1#5000#5000#100") << false << QByteArray(RefusedEmptyText);
        // A thousands dot makes 2.500 no plain number, so the answer is refused and not read as 2
        // or 2500.
        QTest::newRow("04 amount not a number")
            << QByteArray("04") << QByteArray("0210") << QByteArray("380000") << QByteArray("00")
            << QByteArray("1#1#1#2.500#5000#150000") << false << QByteArray(RefusedEmptyText);
        QTest::newRow("04 refused keeps the record")
            << QByteArray("04") << QByteArray("0210") << QByteArray("380000") << QByteArray("13")
            << QByteArray("PENGHASILAN|KURANG") << false << QByteArray("PENGHASILAN\r\nKURANG");
    }

    void acceptance()
    {
        QFETCH(QByteArray, step);
        QFETCH(QByteArray, mti);
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, rc);
        QFETCH(QByteArray, field62);
        QFETCH(bool, accepted);
        QFETCH(QByteArray, text);
        Ports ports;
        Link link;
        // The file the accepted list rows name in field 62.
        link.files.insert("F.txt", "A[]11|");
        LabourRequests requests(ports, link);
        const Journaled journaled(ports, requests);
        // One set of fields serves all steps: the calculation takes its record from field 63, and
        // the others leave it unused in these checks.
        QMap<int, QByteArray> fields{{3, code}, {39, rc}, {4, "000000150000"}, {63, "IUR0403-2024|K"}};
        // A row with empty text leaves field 62 out of the reply altogether.
        if (!field62.isEmpty())
            fields.insert(62, field62);
        ports.replies = {reply(mti, fields)};

        StepResult result;
        if (step == "04") {
            CalculationEntries e;
            e.form = CalculationForm::Member;
            e.key = LongNik;
            e.income = 2000000;
            e.period = "01";
            e.jobLocationItem = JobItem;
            Calculation calc = requests.calculate(e);
            result = calc.step;
            // The record is kept whatever field 39 says; a payment only on an accepted one.
            QCOMPARE(calc.record, QByteArray("IUR0403-2024|K"));
            QCOMPARE(billingMonth(calc.record), QByteArray("03-2024"));
            const PaymentResult paid = requests.payContribution(calc, contribution());
            // No reply is scripted for the payment, so an accepted one ends unknown, which still
            // counts as sent. A refused calculation stops before the port.
            QCOMPARE(paid.outcome.sent(), accepted);
            QCOMPARE(ports.payments.size(), accepted ? 1 : 0);
        } else if (step == "06") {
            result = requests.memberCheck(LongNik).step;
        } else if (step == "07") {
            result = requests.receiptCopy("800101");
            // The copy is printed by the step itself, and only from an accepted answer.
            QCOMPARE(ports.prints.size(), accepted ? 1 : 0);
        } else if (step == "08") {
            OpenContribution open = requests.InquireOpenContribution("800202");
            result = open.step;
            // Without a template nothing can be paid, so a refused inquiry must not leave one
            // behind.
            QCOMPARE(open.paymentTemplate.isEmpty(), !accepted);
        } else {
            result = requests.list(step, Ktp, JobItem).step;
        }
        QCOMPARE(result.accepted(), accepted);
        QCOMPARE(result.text, text);
        // A refusal by the host drops the connection once. For step 04 this also covers the
        // payment tried above, which adds no drop of its own.
        QCOMPARE(link.drops, accepted ? 0 : 1);
    }

    void memberItems()
    {
        Ports ports;
        Link link;
        LabourRequests requests(ports, link);
        const Journaled journaled(ports, requests);
        // The first answer has two of the four items, the second has all four with a code that is
        // not digits.
        ports.replies = {accepted({{62, "800101|LUNAS"}}), accepted({{62, "800101|LUNAS|80X2|B"}})};
        // Missing items read as empty.
        const MemberStatus member = requests.memberCheck(LongNik);
        QCOMPARE(member.codeA, QByteArray("800101"));
        QVERIFY(member.codeB.isEmpty());
        QVERIFY(!member.codeBValue());
        // A code B that is not plain digits is not a number, never 0.
        QVERIFY(!requests.memberCheck(LongNik).codeBValue().has_value());
    }

    // In the rows that are not cut no reply is scripted, so the answer is empty. The list step has
    // a text of its own; identity and member check share one.
    void noAnswer_data()
    {
        QTest::addColumn<QByteArray>("step");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("00 empty") << QByteArray("00") << false << QByteArray(RegistrationNoAnswerText);
        QTest::newRow("01 empty") << QByteArray("01") << false << QByteArray(InquiryNoAnswerText);
        QTest::newRow("06 empty") << QByteArray("06") << false << QByteArray(RegistrationNoAnswerText);
        QTest::newRow("00 cut") << QByteArray("00") << true << QByteArray(RegistrationNoAnswerText);
        QTest::newRow("06 cut") << QByteArray("06") << true << QByteArray(RegistrationNoAnswerText);
    }

    // An empty or cut answer is never judged: the step's no-answer text, nothing used.
    void noAnswer()
    {
        QFETCH(QByteArray, step);
        QFETCH(bool, cut);
        QFETCH(QByteArray, text);
        Ports ports;
        Link link;
        LabourRequests requests(ports, link);
        const Journaled journaled(ports, requests);
        if (cut) {
            // The reply would be accepted if whole. Taking five bytes off its end leaves fields 3
            // and 39 readable, so a step that judged by those alone would wrongly go on.
            const QByteArray whole = accepted({{62, "800101|LUNAS|0|-"}, {48, QByteArray(171, '9')}}).answer;
            ports.replies = {{whole.left(whole.size() - 5)}};
        }
        StepResult result;
        if (step == "00") {
            const Identity id = requests.identity(Ktp, Birth, "BUDI", "0812");
            result = id.step;
            QVERIFY(id.name.isEmpty());
        } else if (step == "01") {
            result = requests.list(StepJobLocations, Ktp, JobItem).step;
        } else {
            const MemberStatus m = requests.memberCheck(LongNik);
            result = m.step;
            QVERIFY(m.codeA.isEmpty());
        }
        QCOMPARE(result.kind, StepResult::Kind::NoAnswer);
        QCOMPARE(result.text, text);
        // The inquiry is not repeated, and unlike a refusal a missing answer leaves the connection
        // alone.
        QCOMPARE(ports.inquiries.size(), 1);
        QCOMPARE(link.drops, 0);
        if (cut) {
            // The core's exchange-failure line, then the step's own.
            QCOMPARE(ports.log.size(), 2);
            QVERIFY(ports.log[0].startsWith("[Conn S/W] Answer cut short at element "));
            // The identity step writes the KTP into its log line; the member check writes none.
            QVERIFY(ports.log[1].startsWith(step == "00" ? "Errornya " + Ktp + ":" : "Errornya "));
        }
    }

    // The bar and the hash part the items of field 120, so either one typed into an entry would
    // shift what the host reads. The field's length has three digits, hence the limit of 999.
    void refusedBeforeSending_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QByteArray>("jobType");
        QTest::addColumn<int>("fault");
        QTest::newRow("bar in the address") << QByteArray("JL MAWAR | 5") << QByteArray("OJEK")
                                           << int(BuildFault::Separator);
        QTest::newRow("hash in the job type") << QByteArray("JL MAWAR") << QByteArray("OJEK#SUPIR")
                                             << int(BuildFault::Separator);
        QTest::newRow("detail over 999") << QByteArray(1000, 'A') << QByteArray("OJEK")
                                         << int(BuildFault::TooLong);
    }

    void refusedBeforeSending()
    {
        QFETCH(QByteArray, address);
        QFETCH(QByteArray, jobType);
        QFETCH(int, fault);
        Ports ports;
        Link link;
        LabourRequests requests(ports, link);
        const Journaled journaled(ports, requests);
        // Starts from valid entries, so the fault can only come from the address or job type set
        // here.
        RegistrationEntries e = registration();
        e.address = address;
        e.jobType = jobType;
        Calculation calc = acceptedCalculation();
        const PaymentResult result = requests.payRegistration(calc, e);
        QCOMPARE(int(result.fault), fault);
        QVERIFY(!result.outcome.sent());
        QVERIFY(ports.payments.isEmpty());
        // Nothing left: the cashier may mend the entry and pay on the same calculation.
        QVERIFY(calc.accepted());
    }

    void openContributionOnce()
    {
        Ports ports;
        Link link;
        LabourRequests requests(ports, link);
        const Journaled journaled(ports, requests);
        // The inquiry's answer is itself the base of the payment, so it carries the fields that
        // must be replaced: its type is 0210 and its field 92 is 11. The second reply refuses the
        // payment.
        ports.replies = {accepted({{4, "000000150000"}, {11, "000001"}, {48, "9999810800202"},
                                   {62, "NIK : 1|TOTAL : Rp 150.000"}, {92, "11"}}),
                         reply("0210", {{3, "180000"}, {39, "88"}, {62, "IURAN SUDAH TERBAYAR"}})};
        OpenContribution open = requests.InquireOpenContribution("800202");
        QVERIFY(open.step.accepted());
        QCOMPARE(open.amount, std::optional<qint64>(150000));
        QCOMPARE(open.text, QByteArray("NIK : 1\r\nTOTAL : Rp 150.000"));
        const PaymentResult paid = requests.payOpenContribution(open);
        QVERIFY(paid.outcome.refused());
        QCOMPARE(paid.text, QByteArray("IURAN SUDAH TERBAYAR"));
        QCOMPARE(ports.payments.size(), 1);
        const fake::Exchange &p = ports.payments[0];
        QCOMPARE(p.fields.amount, QByteArray("150000"));
        QVERIFY(p.fields.data120.isEmpty());
        // The payment went out as 0200 with 00 in field 92 and 002 in field 127, so the answer was
        // changed before it was sent and not passed on as received.
        QCOMPARE(templateField(p.templ, 0), QByteArray("0200"));
        QCOMPARE(templateField(p.templ, 92), QByteArray("00"));
        QCOMPARE(templateField(p.templ, 127), QByteArray("002"));
        // The template was used up: the same answer never goes twice.
        QCOMPARE(requests.payOpenContribution(open).fault, BuildFault::NotCalculated);
        QCOMPARE(ports.payments.size(), 1);
    }

    // Digits alone make a number, and leading zeros are allowed. Nothing else is skipped or
    // trimmed, so an empty text, a dot, a sign or a blank gives no value instead of 0 or a part of
    // the number.
    void plainNumbers()
    {
        QCOMPARE(plainNumber("000150000"), std::optional<qint64>(150000));
        QVERIFY(!plainNumber("").has_value());
        QVERIFY(!plainNumber("150.000").has_value());
        QVERIFY(!plainNumber("-5").has_value());
        QVERIFY(!plainNumber(" 5").has_value());
    }
};

// Runs the slots under an application object without a GUI. The moc output has to be included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLabourRequests)
#include "tst_labourRequests.moc"
