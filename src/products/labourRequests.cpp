/*
 * Builds the fixed-column and separator-joined messages of the labour insurance host, sends them,
 * and turns the answers into values a screen can show. An inquiry builds a payload, passes it
 * through exchange() and reads its result from the answer's fields. A payment needs an earlier
 * result: calculate() gives the amounts and record that payBuilt() works from, and
 * InquireOpenContribution() gives the template that payOpenContribution() sends back. Both ways
 * end in pay(), which hands the message to the path set with setPayment(). The spent flag and the
 * taken template keep one result from paying twice.
 */
#include "products/labourRequests.h"

#include "host/classColZuv.h"
#include "host/classIsoZUV.h"

#include "common/typedTextRules.h"
#include "common/uLoginState.h"
#include "common/uSettingsState.h"

#include "vkunit/vkStrings.h"

namespace labour
{

namespace
{

// Column widths, in bytes, of the field-48 layouts. Those columns have no separators, so a changed
// width moves every column behind it.
constexpr int KeyWidth = 20;
constexpr int NameWidth = 30;
constexpr int AmountWidth = 12;
constexpr int ProgrammeWidth = 64;
constexpr int CodeWidth = 10;

QByteArray zeros(int n)
{
    return QByteArray(n, '0');
}

// Digits longer than Width come back uncut, so the caller must keep the value within its column:
// 2500 at width 12 gives "000000002500", but a 13-digit number stays 13 long.
QByteArray zeroPadded(const QByteArray &Digits, int Width)
{
    return Digits.rightJustified(Width, '0');
}

// Fills 14 columns, day first. When must be valid: an invalid date gives an empty text, and the
// columns behind it would move forward.
QByteArray stamp(const QDateTime &When)
{
    return When.toString(QStringLiteral("ddMMyyyyHHmmss")).toLatin1();
}

QByteArray lineBreaks(QByteArray Text)
{
    return Text.replace("|", "\r\n");
}

QByteArray refusalText(const THostAnswer &Answer)
{
    const QByteArray text = Answer.field(62);
    return text.isEmpty() ? QByteArray(RefusedEmptyText) : lineBreaks(text);
}

// QByteArray compares the characters here, not the pointers. The job-location step alone speaks of
// an inquiry; the other steps share the registration text.
QByteArray noAnswerText(const QByteArray &Step)
{
    return Step == StepJobLocations ? QByteArray(InquiryNoAnswerText)
                                    : QByteArray(RegistrationNoAnswerText);
}

// N counts from 1, so item 1 is index 0. value() gives an empty text for a missing item, so a
// short field 62 leaves blanks instead of reading past the end.
QByteArray item(const QList<QByteArray> &Items, int N)
{
    return Items.value(N - 1).trimmed();
}

// Judged only when the whole message was there: MTI, bitmap and every field it names.
bool wholeAnswer(const THostAnswer &Answer)
{
    // A scratch message: the fields it unpacks are thrown away, and just the success of Unpack()
    // counts.
    TIsoZUV m;
    return Answer.received() && Answer.whole() && m.Unpack(Answer.body());
}

Route labourRoute()
{
    Route route;
    route.entry = Entry;
    return route;
}

// "HH:NN"
QByteArray hours(const QTime &Time)
{
    // An invalid time gives an empty text. In the joined detail texts it still keeps its place
    // between two separators.
    return Time.toString(QStringLiteral("HH:mm")).toLatin1();
}

// The six amounts of a step-"04" field 62; nullopt unless each is plain digits and the
// contribution is not negative.
std::optional<Amounts> readAmounts(const QByteArray &Field62)
{
    const QList<QByteArray> parts = Field62.split('#');
    // Fewer than six parts is a failure, while parts after the sixth are ignored.
    if (parts.size() < 6)
        return std::nullopt;
    qint64 values[6];
    for (int i = 0; i < 6; ++i) {
        const std::optional<qint64> value = plainNumber(parts[i].trimmed());
        if (!value)
            return std::nullopt;
        values[i] = *value;
    }
    // The host's order is the member order of Amounts. "10000#2000#3000#2500#1000#18500" gives an
    // admin fee of 2500, a registration fee of 1000 and a total of 18500, so contribution() is
    // 18500 - 2500 - 1000 = 15000.
    Amounts amounts{values[0], values[1], values[2], values[3], values[4], values[5]};
    // The registration payment writes the contribution into a zero-padded column, where a minus
    // sign would end up among the digits.
    if (amounts.contribution() < 0)
        return std::nullopt;
    return amounts;
}

QByteArray digits(qint64 Value)
{
    return QByteArray::number(Value);
}

// The 0200 that a registration or contribution payment sends, packed and without its length.
QByteArray builtPayment(const QDateTime &Now, qint64 Total, const QByteArray &Period,
                        const QByteArray &Data48, const QByteArray &Tokens,
                        const QByteArray &Office)
{
    TIsoZUV m;
    m.SetBit(3, "180000");
    m.SetBit(4, zeroPadded(digits(Total), AmountWidth));
    // This and the other date and time fields come from the one Now handed in, so they agree with
    // each other and with the stamp in field 48.
    m.SetBit(7, Now.toString(QStringLiteral("MMddHHmmss")).toLatin1());
    // The host reads the programme period here, not a trace number.
    m.SetBit(11, zeroPadded(Period, 6));
    m.SetBit(12, Now.toString(QStringLiteral("HHmmss")).toLatin1());
    m.SetBit(13, Now.toString(QStringLiteral("MMdd")).toLatin1());
    m.SetBit(14, Now.toString(QStringLiteral("yyMM")).toLatin1());
    m.SetBit(15, Now.toString(QStringLiteral("MMdd")).toLatin1());
    m.SetBit(18, MerchantType);
    m.SetBit(32, PartnerCode);
    m.SetBit(35, UserId);
    m.SetBit(37, zeros(12));
    m.SetBit(41, TerminalId);
    m.SetBit(42, PaymentPointId);
    m.SetBit(48, Data48);
    m.SetBit(61, SessionText);
    m.SetBit(63, Tokens);
    m.SetBit(92, "00");
    // The registration payment passes an office. The member contribution passes none, and field
    // 121 then stays out of the message.
    if (!Office.isEmpty())
        m.SetBit(121, Office);
    m.SetBit(127, "002");
    const QByteArray packed = m.Pack(1);
    // Pack() puts two length bytes in front, which are cut off here. Two bytes or fewer means
    // there is no body, and the empty result becomes NotPacked in payBuilt().
    return packed.size() > 2 ? packed.mid(2) : QByteArray();
}

// The collective contribution of a pay-all run: the request envelope of every built payment
// (its own reference in field 37, field 90, no fields 14 and 15), with the period in field 11
// and the programme tokens in field 63; packed as 0200, without its length.
QByteArray collectivePayment(LabourLink &Link, qint64 Amount, const QByteArray &Period,
                             const QByteArray &Data48, const QByteArray &Tokens)
{
    TIsoZUV m;
    // The envelope comes as a packed body, so it is taken apart to set two more fields and then
    // packed again. An envelope that cannot be unpacked gives an empty result, and nothing is
    // sent.
    if (!m.Unpack(Link.requestEnvelope("0200", "180000", zeroPadded(digits(Amount), AmountWidth),
                                       Data48)))
        return {};
    m.SetBit(11, zeroPadded(Period, 6));
    m.SetBit(63, Tokens);
    const QByteArray packed = m.Pack(1, "0200");
    return packed.size() > 2 ? packed.mid(2) : QByteArray();
}

} // namespace

// --- Values ---------------------------------------------------------------------------------

const QList<QByteArray> &provinceList()
{
    // Built at the first call and kept, so the returned reference stays valid while the program
    // runs. itemCode() of the first item gives eight blanks and "51".
    static const QList<QByteArray> list = [] {
        static const struct {
            const char *name;
            const char *code;
        } provinces[] = {
            {"BALI", "51"},
            {"BANTEN", "87"},
            {"BENGKULU", "17"},
            {"DI ACEH", "11"},
            {"DI YOGYAKARTA", "34"},
            {"DKI JAKARTA", "31"},
            {"GORONTALO", "70"},
            {"JAMBI", "15"},
            {"JAWA BARAT", "32"},
            {"JAWA TENGAH", "33"},
            {"JAWA TIMUR", "35"},
            {"KALIMANTAN BARAT", "61"},
            {"KALIMANTAN SELATAN", "63"},
            {"KALIMANTAN TENGAH", "62"},
            {"KALIMANTAN TIMUR", "64"},
            {"KEPULAUAN BANGKA BELITUNG", "88"},
            {"KEPULAUAN RIAU", "91"},
            {"LAMPUNG", "18"},
            {"MALUKU", "81"},
            {"MALUKU UTARA", "86"},
            {"NUSA TENGGARA BARAT", "52"},
            {"NUSA TENGGARA TIMUR", "53"},
            {"PAPUA", "82"},
            {"PAPUA BARAT", "89"},
            {"PAPUA BARAT", "92"},
            {"RIAU", "14"},
            {"SULAWESI BARAT", "76"},
            {"SULAWESI SELATAN", "73"},
            {"SULAWESI TENGAH", "72"},
            {"SULAWESI TENGGARA", "74"},
            {"SULAWESI UTARA", "71"},
            {"SUMATERA BARAT", "13"},
            {"SUMATERA SELATAN", "16"},
            {"SUMATERA UTARA", "12"},
        };
        QList<QByteArray> items;
        // The same shape as a list file's items: name, 100 blanks, code.
        for (const auto &p : provinces)
            items.append(QByteArray(p.name) + QByteArray(100, ' ') + p.code);
        return items;
    }();
    return list;
}

// The blanks in front of a short code belong to the result: fixed columns take them as they are,
// and the joined detail texts trim them. An item shorter than 10 characters comes back whole.
QByteArray itemCode(const QByteArray &Item)
{
    return Item.right(CodeWidth);
}

QList<QByteArray> listItems(const QByteArray &FileText)
{
    // split() gives at least one piece even for an empty text, so removeLast() has something to
    // remove. "A[]1|B[]2|" splits into two items and an empty rest, and the rest is dropped. Text
    // after the last "|" is dropped in the same way.
    QList<QByteArray> pieces = FileText.split('|');
    pieces.removeLast();
    QList<QByteArray> items;
    for (QByteArray piece : pieces) {
        // In a file with one item to a line, the line break after a "|" lands at the start of the
        // next piece and would become part of its name.
        piece.replace("\r", "").replace("\n", "");
        items.append(piece.toUpper().replace("[]", QByteArray(100, ' ')));
    }
    return items;
}

QByteArray periodOf(const QByteArray &PeriodItem)
{
    return PeriodItem.left(2).trimmed();
}

QByteArray programmeList(bool Jht, bool Jkk, const QByteArray &Period)
{
    // JKM has no argument because it is sent as "Y" in every calculation. With a two-digit period
    // the text is 26 characters, and 38 blanks fill the column.
    const QByteArray list = "JHT=" + QByteArray(Jht ? "Y" : "N") + ":" + Period + "#JKK=" +
                            QByteArray(Jkk ? "Y" : "N") + ":" + Period + "#JKM=Y:" + Period;
    return PadRight(list, ProgrammeWidth);
}

QByteArray programmeTokens(bool Jht, bool Jkk, bool Jkm, const QTime &Now)
{
    // Minutes, seconds and milliseconds without the hour: at 10:05:07.123 all three programmes
    // give "JHT0507123#JKK0507123#JKM0507123".
    const QByteArray time = Now.toString(QStringLiteral("mmsszzz")).toLatin1();
    QByteArray tokens;
    if (Jht)
        tokens += "JHT" + time + "#";
    if (Jkk)
        tokens += "JKK" + time + "#";
    if (Jkm)
        tokens += "JKM" + time;
    return tokens;
}

// A record shorter than 12 characters gives a shorter or empty month. contributionPaymentData48()
// pads it, so its columns keep their places.
QByteArray billingMonth(const QByteArray &Record)
{
    return Record.mid(5, 7);
}

std::optional<qint64> plainNumber(const QByteArray &Text)
{
    // Any 18-digit number fits a qint64, so the conversion below cannot overflow; some 19-digit
    // numbers would not fit. Blanks and signs are refused too, which is why callers trim first.
    if (Text.isEmpty() || Text.size() > 18)
        return std::nullopt;
    for (char c : Text) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    return Text.toLongLong();
}

QByteArray stepKey(const QByteArray &Key)
{
    return PadRight(Key, KeyWidth);
}

QByteArray memberKey(const QByteArray &Nik)
{
    // The last 3 of the 20 columns are blank however long the NIK is, unlike in stepKey(), which
    // keeps all 20.
    return PadRight(Nik.left(17), KeyWidth);
}

bool detailItemAllowed(const QByteArray &Item)
{
    // Latin-1 turns each byte into one character, so no byte is lost before the check. A negative
    // position means that no refused character was found.
    return refusedCharacterAt(QString::fromLatin1(Item), LayoutSeparators) < 0;
}

// --- Payloads -------------------------------------------------------------------------------

QByteArray listPayload(const QByteArray &Key, const QByteArray &Step)
{
    return stepKey(Key) + Step;
}

QByteArray identityPayload(const QByteArray &Ktp, const QDateTime &Birth, const QByteArray &Name,
                           const QByteArray &Mobile)
{
    // 20 + 2 + 14 + 30 + 24 + 64 + 10 = 164 characters, the same length as the calculation
    // payload.
    return stepKey(Ktp) + StepIdentity + stamp(Birth) + PadRight(Name, NameWidth) + zeros(24) +
           PadRight(Mobile, 64) + zeros(10);
}

QByteArray calculationProduct(CalculationForm Form)
{
    // The collective form is calculated under the registration product, although its payment goes
    // out under the member product.
    return Form == CalculationForm::Member ? QByteArray(MemberProduct)
                                           : QByteArray(RegistrationProduct);
}

QByteArray calculationPayload(const CalculationEntries &Entries, const QDateTime &Now)
{
    const QByteArray income = digits(Entries.income);
    // zeroPadded() does not cut, so the length is tested here. 999999999999 is the largest income
    // that passes; one more gives an empty payload, and calculate() then sends nothing.
    if (Entries.income < 0 || income.size() > AmountWidth)
        return {};
    QByteArray head;
    // Each head is 66 characters: key 20, step 2, stamp 14, name 30. The forms without a birth
    // date and name fill those columns with the current time and blanks, so the rest stays in
    // place.
    switch (Entries.form) {
    case CalculationForm::Registration:
        head = stepKey(Entries.key) + StepCalculation + stamp(Entries.birth) +
               PadRight(Entries.name, NameWidth);
        break;
    case CalculationForm::Member:
        head = memberKey(Entries.key) + StepCalculation + stamp(Now) + QByteArray(NameWidth, ' ');
        break;
    case CalculationForm::Collective:
        head = stepKey(Entries.key) + StepCalculation + stamp(Now) + QByteArray(NameWidth, ' ');
        break;
    }
    // 66 + 12 + 12 + 64 + 10 = 164. The job-location code keeps its leading blanks here.
    return head + zeroPadded(income, AmountWidth) + zeros(AmountWidth) +
           programmeList(Entries.jht, Entries.jkk, Entries.period) +
           PadRight(itemCode(Entries.jobLocationItem), CodeWidth);
}

QByteArray officeField(const QByteArray &OfficeItem)
{
    // An item "JAKARTA#X" followed by 100 blanks and "J01" gives "J01 - JAKARTA".
    return itemCode(OfficeItem).trimmed() + " - " + OfficeItem.split('#').first();
}

QByteArray registrationDetail(const RegistrationEntries &E, const QByteArray &Record)
{
    // Five "#" parts travel as one "|" item, city first. payRegistration() refuses "#" and "|" in
    // these parts beforehand, since either would shift what follows.
    const QByteArray address =
        E.city + "#" + E.address + "#" + E.district + "#" + E.village + "#" + E.postalCode;
    // The record comes last, so a "|" inside it moves none of the items before it.
    return QByteArrayList{E.mobile,
                          E.name,
                          E.birth.toString(QStringLiteral("dd-MM-yyyy")).toLatin1(),
                          itemCode(E.officeItem).trimmed(),
                          E.jobType,
                          itemCode(E.jobLocationItem).trimmed(),
                          hours(E.hoursFrom),
                          hours(E.hoursTo),
                          address,
                          Record}
        .join('|');
}

QByteArray contributionDetail(const ContributionEntries &E, const QByteArray &Record)
{
    return QByteArrayList{itemCode(E.jobLocationItem).trimmed(), E.memberName, E.jobType,
                          hours(E.hoursFrom), hours(E.hoursTo), Record}
        .join('|');
}

QByteArray registrationPaymentData48(const RegistrationEntries &E, const Amounts &A,
                                     const QDateTime &Now)
{
    // With a total of 18500, an admin fee of 2500 and a registration fee of 1000, the amount
    // columns hold 15000 and 3500, and later 2500 and 1000 again on their own. The widths add up
    // to 171.
    return QByteArray(RegistrationProduct) + "0" + stepKey(E.ktp) + StepRegistrationPayment +
           stamp(Now) + PadRight(E.name, NameWidth) +
           zeroPadded(digits(A.contribution()), AmountWidth) +
           zeroPadded(digits(A.adminFee + A.registrationFee), AmountWidth) + PadRight(E.mobile, 32) +
           zeroPadded(digits(A.adminFee), 16) + zeroPadded(digits(A.registrationFee), 16) +
           zeros(10);
}

QByteArray contributionPaymentData48(const ContributionEntries &E, const Amounts &A,
                                     const QByteArray &Record, const QDateTime &Now)
{
    const QByteArray month = billingMonth(Record);
    // The month is written twice: blank-padded on the right to 32, then zero-padded on the left to
    // 42, so seven characters get 35 zeros in front. The contribution column holds zeros, and the
    // admin fee is the one amount given.
    return QByteArray(MemberProduct) + "0" + memberKey(E.nik) + StepContributionPayment +
           stamp(Now) + QByteArray(NameWidth, ' ') + zeros(AmountWidth) +
           zeroPadded(digits(A.adminFee), AmountWidth) + PadRight(month, 32) +
           month.rightJustified(42, '0', true);
}

std::optional<CollectiveMember> collectiveMember(const QByteArray &StoredRow)
{
    // A row with a "|" inside a value splits into more than 11 parts and is refused whole, so no
    // value is read from the wrong column. The first part is not used.
    const QList<QByteArray> f = StoredRow.split('|');
    if (f.size() != 11)
        return std::nullopt;
    CollectiveMember m;
    m.nik = f[1].trimmed();
    m.name = f[2].trimmed();
    // Upper or lower case does not matter, and any other text counts as not ticked.
    m.jht = f[3].trimmed().toUpper() == "TRUE";
    const std::optional<qint64> period = plainNumber(f[4].trimmed());
    const std::optional<qint64> income = plainNumber(f[5].trimmed());
    m.province = f[6].trimmed();
    m.jobLocation = f[7].trimmed();
    m.hoursFrom = f[8].trimmed(); // jam_akhir holds the start
    m.hoursTo = f[9].trimmed();
    m.jobType = f[10].trimmed();
    // The period must fit two digits, because zeroPadded() would leave 100 three characters long;
    // 6 becomes "06". The name, job and hours may be empty and do not refuse the row.
    if (m.nik.isEmpty() || !period || *period <= 0 || *period > 99 || !income || *income <= 0)
        return std::nullopt;
    m.period = zeroPadded(QByteArray::number(*period), 2);
    m.income = *income;
    return m;
}

CalculationEntries collectiveCalculation(const CollectiveMember &M)
{
    CalculationEntries e;
    e.form = CalculationForm::Collective;
    e.key = M.nik;
    e.income = M.income;
    e.jht = M.jht;
    // The stored row has no JKK column, so it is always ticked, as it is in the payment's tokens.
    e.jkk = true;
    e.period = M.period;
    // The job-location code in its 10-character form, as the list items end.
    e.jobLocationItem = M.jobLocation.right(CodeWidth).rightJustified(CodeWidth, ' ');
    return e;
}

QByteArray collectivePaymentData48(const QByteArray &Nik, const Amounts &A, const QDateTime &Now)
{
    // The key is cut at 20 as in the collective calculation, not at 17. The 74 blanks take the
    // place of the two month columns of the member payment (32 + 42), so the length is again 171.
    return QByteArray(MemberProduct) + "0" + stepKey(Nik) + StepContributionPayment + stamp(Now) +
           QByteArray(NameWidth, ' ') + zeros(AmountWidth) +
           zeroPadded(digits(A.adminFee), AmountWidth) + QByteArray(74, ' ');
}

QByteArray collectiveDetail(const CollectiveMember &M, const QByteArray &Record)
{
    return QByteArrayList{M.jobLocation, M.name, M.jobType, M.hoursFrom, M.hoursTo, Record}.join('|');
}

// --- Exchanges ------------------------------------------------------------------------------

LabourRequests::LabourRequests(TransactionPorts &Ports, LabourLink &Link)
    : m_core(Ports), m_link(Link)
{
}

StepResult LabourRequests::exchange(const QByteArray &Step, const QByteArray &Product,
                                    const QByteArray &Payload, const QByteArray &Data120,
                                    AcceptanceRule Rule, const QByteArray &LogKey)
{
    TStepRequest request;
    request.inquiry.product = Product;
    request.inquiry.payload = Payload;
    request.inquiry.data120 = Data120;
    request.inquiry.route = labourRoute();
    request.rule = Rule;
    // Inside the lambda, Step is the core's result and hides the step code of the same name.
    // LogKey is held by reference, so the lambda must not be kept after this call ends.
    request.logResult = [&LogKey](const TStepResult &Step) -> QByteArray {
        // A cut answer is never judged: the step ends as if none came.
        if (Step.why != StepFailure::Cut)
            return {};
        const QByteArray what =
            "answer cut, " + QByteArray::number(Step.answer.body().size()) + " bytes read";
        return "Errornya " + (LogKey.isEmpty() ? what : LogKey + ":" + what);
    };
    const TStepResult step = m_core.step(request);
    StepResult result;
    // The answer is kept whatever the verdict: calculate() still reads the record from a refused
    // one.
    result.answer = step.answer;
    if (step.accepted()) {
        result.kind = StepResult::Kind::Accepted;
        return result;
    }
    // Under the full rule an answer to another request is refused like any answer not "00".
    if (step.refused() || step.why == StepFailure::Mismatched) {
        result.kind = StepResult::Kind::Refused;
        result.text = refusalText(step.answer);
        // Callers need not drop the connection themselves, except where they turn an accepted
        // answer into a refusal, as calculate() does.
        m_link.dropConnection();
        return result;
    }
    // The kind is still its default, NoAnswer, and the connection is left as it is.
    result.text = noAnswerText(Step);
    return result;
}

Identity LabourRequests::identity(const QByteArray &Ktp, const QDateTime &Birth,
                                  const QByteArray &Name, const QByteArray &Mobile)
{
    Identity id;
    // The name goes out twice: cut to 30 in the payload, and in full as field 120.
    id.step = exchange(StepIdentity, RegistrationProduct, identityPayload(Ktp, Birth, Name, Mobile),
                       Name, AcceptanceRule::Full, Ktp);
    if (!id.step.accepted())
        return id;
    TColZUV record(1);
    record.ParsePrivateData(id.step.answer.field(48));
    // value(0) gives an empty text when the parsed field 48 holds no number.
    id.ktp = record.UniqueNumbers.value(0).trimmed();
    id.name = record.CustomerName.trimmed();
    id.district = record.Reference1.trimmed();
    id.village = record.Reference2.trimmed();
    // The order of the six items is fixed by the host. Missing ones at the end come out empty and
    // do not fail the step.
    const QList<QByteArray> items = id.step.answer.field(62).split('|');
    id.birthplace = item(items, 1);
    id.postalCode = item(items, 2);
    id.city = item(items, 3);
    id.email = item(items, 4);
    id.address = item(items, 5);
    id.smsCode = item(items, 6);
    return id;
}

ListResult LabourRequests::list(const QByteArray &Step, const QByteArray &Key,
                                const QByteArray &ChosenItem)
{
    ListResult result;
    result.step = exchange(Step, RegistrationProduct, listPayload(Key, Step), itemCode(ChosenItem),
                           AcceptanceRule::Field39Only);
    if (!result.step.accepted())
        return result;
    // Field 62 holds the name of a report file here, not the list itself, so a list takes two
    // fetches.
    const QByteArray name = result.step.answer.field(62).trimmed();
    const std::optional<QByteArray> text = m_link.reportFile(name);
    // The step stays accepted although the file could not be fetched. The caller must look at the
    // items as well, because an empty list is the one sign of it.
    if (!text)
        return result;
    result.items = listItems(*text);
    return result;
}

Calculation LabourRequests::calculate(const CalculationEntries &Entries)
{
    Calculation calc;
    const QByteArray payload = calculationPayload(Entries, m_core.ports().now());
    // An income that does not fit its column ends here. Nothing is sent, and the result reads as a
    // step without an answer.
    if (payload.isEmpty()) {
        calc.step.text = RegistrationNoAnswerText;
        return calc;
    }
    calc.step = exchange(StepCalculation, calculationProduct(Entries.form), payload, {},
                         AcceptanceRule::Field39Only);
    // A cut or unreadable answer gives neither record nor amounts.
    if (!wholeAnswer(calc.step.answer))
        return calc;
    // Kept whatever field 39 says: the screen shows its billing month.
    calc.record = calc.step.answer.field(63);
    if (!calc.step.accepted())
        return calc;
    const std::optional<Amounts> amounts = readAmounts(calc.step.answer.field(62));
    if (!amounts) {
        // Amounts no payment can be built on count as a refusal.
        calc.step.kind = StepResult::Kind::Refused;
        calc.step.text = RefusedEmptyText;
        m_link.dropConnection();
        return calc;
    }
    calc.amounts = *amounts;
    return calc;
}

MemberStatus LabourRequests::memberCheck(const QByteArray &Nik)
{
    MemberStatus member;
    member.step = exchange(StepMemberCheck, RegistrationProduct, listPayload(Nik, StepMemberCheck),
                           {}, AcceptanceRule::Full);
    if (!member.step.accepted())
        return member;
    // Two pairs of a code and its status. The codes are the keys of later steps: A for
    // receiptCopy(), B for InquireOpenContribution().
    const QList<QByteArray> items = member.step.answer.field(62).split('|');
    member.codeA = item(items, 1);
    member.statusA = item(items, 2);
    member.codeB = item(items, 3);
    member.statusB = item(items, 4);
    return member;
}

StepResult LabourRequests::receiptCopy(const QByteArray &CodeA)
{
    StepResult result = exchange(StepReceiptCopy, RegistrationProduct,
                                 listPayload(CodeA, StepReceiptCopy), {}, AcceptanceRule::Full);
    // The returned result speaks of the exchange alone, not of whether the copy was printed.
    if (result.accepted()) {
        m_core.ports().printReceipt(result.answer.field(62), "COPY", result.answer.field(11),
                                    result.answer.field(37), true);
    }
    return result;
}

OpenContribution LabourRequests::InquireOpenContribution(const QByteArray &CodeB)
{
    OpenContribution open;
    open.step = exchange(StepOpenContribution, MemberProduct,
                         listPayload(CodeB, StepOpenContribution), {}, AcceptanceRule::Full);
    if (!open.step.accepted())
        return open;
    open.amountText = open.step.answer.field(4);
    // The text keeps the field as it came, while the number needs plain digits: "000000017500"
    // gives 17500.
    open.amount = plainNumber(open.amountText.trimmed());
    open.text = lineBreaks(open.step.answer.field(62));
    // Without a readable amount no template is kept, so payOpenContribution() refuses to pay.
    if (open.amount)
        open.paymentTemplate.keep(open.step.answer.body());
    return open;
}

PaymentResult LabourRequests::pay(const QByteArray &Templ, const PaymentFields &Fields,
                                  const QByteArray &Product, const QByteArray &Customer)
{
    PaymentResult result;
    // The path gets a template of its own, filled for this one call.
    PaymentTemplate once;
    once.keep(Templ);
    TPaymentRequest request;
    request.fields = Fields;
    request.product = Product;
    request.customer = Customer;
    request.route = labourRoute();
    // With no path set, the payment is reported as not journaled and does not leave.
    result.outcome = m_path ? m_path(once, request)
                            : PaymentOutcome::notSent(PaymentOutcome::Kind::NotJournaled);
    // An accepted payment matches none of these branches and leaves the text empty. An unknown
    // outcome is told apart from a refusal because the money may have been taken; only the refusal
    // drops the connection.
    if (result.outcome.unknown()) {
        result.text = unknownOutcomeText(Customer);
    } else if (result.outcome.refused()) {
        result.text = refusalText(result.outcome.answer());
        m_link.dropConnection();
    } else if (result.outcome.kind() == PaymentOutcome::Kind::HeldToday) {
        result.text = result.outcome.heldText();
    } else if (result.outcome.kind() == PaymentOutcome::Kind::NotJournaled) {
        result.text = NotJournaledText;
    }
    return result;
}

PaymentRules paymentRules()
{
    PaymentRules rules;
    rules.sameDay = SameDayRule::AfterKnown;
    return rules;
}

PaymentResult LabourRequests::payBuilt(Calculation &Calc, const QByteArray &Product,
                                       const QByteArray &Customer,
                                       const std::function<QByteArray(qint64)> &Build,
                                       const QByteArray &Detail, std::optional<qint64> Amount)
{
    // Without an Amount the full total is paid, registration fee included. This is the
    // registration's case.
    const qint64 amount = Amount.value_or(Calc.amounts.total);
    PaymentResult result;
    // A detail of exactly 999 bytes still goes. This test and the packing come before the
    // calculation is marked spent, so after either fault it can still be used for a corrected
    // payment.
    if (Detail.size() > MaxField120) {
        result.fault = BuildFault::TooLong;
        return result;
    }
    const QByteArray templ = Build(amount);
    if (templ.isEmpty()) {
        result.fault = BuildFault::NotPacked;
        return result;
    }
    PaymentFields fields;
    // Plain digits here, while field 4 of the message carries the same amount padded to 12.
    fields.amount = digits(amount);
    fields.processingCode = "180000";
    fields.data120 = Detail;
    // Spent before it leaves: whatever comes back, this calculation pays no second time.
    Calc.spent = true;
    return pay(templ, fields, Product, Customer);
}

PaymentResult LabourRequests::payRegistration(Calculation &Calc, const RegistrationEntries &E)
{
    PaymentResult result;
    if (!Calc.accepted()) {
        result.fault = BuildFault::NotCalculated;
        return result;
    }
    // These values end up between "|" and "#" in field 120, so they are checked before anything is
    // built.
    for (const QByteArray &typed : {E.mobile, E.name, E.jobType, E.city, E.address, E.district,
                                    E.village, E.postalCode, itemCode(E.officeItem).trimmed()}) {
        if (!detailItemAllowed(typed)) {
            result.fault = BuildFault::Separator;
            return result;
        }
    }
    // Read once, so the stamp in field 48, the message's time fields and the programme tokens show
    // the same moment.
    const QDateTime now = m_core.ports().now();
    const QByteArray data48 = registrationPaymentData48(E, Calc.amounts, now);
    // The lambda holds local values by reference, which works because payBuilt() calls it before
    // returning and does not keep it.
    return payBuilt(
        Calc, RegistrationProduct, E.ktp,
        [&](qint64 Amount) {
            return builtPayment(now, Amount, E.period, data48,
                                programmeTokens(E.jht, E.jkk, E.jkm, now.time()),
                                officeField(E.officeItem));
        },
        registrationDetail(E, Calc.record));
}

PaymentResult LabourRequests::payContribution(Calculation &Calc, const ContributionEntries &E)
{
    PaymentResult result;
    if (!Calc.accepted()) {
        result.fault = BuildFault::NotCalculated;
        return result;
    }
    for (const QByteArray &typed : {E.memberName, E.jobType}) {
        if (!detailItemAllowed(typed)) {
            result.fault = BuildFault::Separator;
            return result;
        }
    }
    const QDateTime now = m_core.ports().now();
    const QByteArray data48 = contributionPaymentData48(E, Calc.amounts, Calc.record, now);
    // The amount leaves out the registration fee: a total of 18500 with a fee of 1000 pays 17500,
    // which is the contribution plus the admin fee. No office is passed, so field 121 is not sent.
    return payBuilt(
        Calc, MemberProduct, E.nik,
        [&](qint64 Amount) {
            return builtPayment(now, Amount, E.period, data48,
                                programmeTokens(E.jht, E.jkk, E.jkm, now.time()), {});
        },
        contributionDetail(E, Calc.record), Calc.amounts.total - Calc.amounts.registrationFee);
}

PaymentResult LabourRequests::payCollectiveContribution(Calculation &Calc,
                                                        const CollectiveMember &M)
{
    PaymentResult result;
    if (!Calc.accepted()) {
        result.fault = BuildFault::NotCalculated;
        return result;
    }
    // Stored values are checked like typed ones, since they go into the same separator-joined
    // field.
    for (const QByteArray &stored : {M.name, M.jobType, M.jobLocation, M.hoursFrom, M.hoursTo}) {
        if (!detailItemAllowed(stored)) {
            result.fault = BuildFault::Separator;
            return result;
        }
    }
    const qint64 amount = Calc.amounts.total - Calc.amounts.registrationFee;
    // A payment of nothing is refused before the calculation is spent.
    if (amount <= 0) {
        result.fault = BuildFault::NotANumber;
        return result;
    }
    const QDateTime now = m_core.ports().now();
    const QByteArray data48 = collectivePaymentData48(M.nik, Calc.amounts, now);
    return payBuilt(
        Calc, MemberProduct, M.nik,
        [&](qint64 Amount) {
            // JKK and JKM are always ticked, matching what collectiveCalculation() asked the host
            // to calculate.
            return collectivePayment(m_link, Amount, M.period, data48,
                                     programmeTokens(M.jht, true, true, now.time()));
        },
        collectiveDetail(M, Calc.record), amount);
}

PaymentResult LabourRequests::payOpenContribution(OpenContribution &Open)
{
    PaymentResult result;
    // A second call with the same Open stops here, because the template was taken by the first.
    if (Open.paymentTemplate.isEmpty() || !Open.amount) {
        result.fault = BuildFault::NotCalculated;
        return result;
    }
    TIsoZUV m;
    // Taking the template spends it, even if the packing below then fails; a new inquiry is needed
    // after that.
    m.Unpack(Open.paymentTemplate.take());
    m.SetBit(92, "00");
    m.SetBit(127, "002");
    // The body came as an answer, so it is packed under "0200" to become a request. Fields not set
    // above go back as the host sent them.
    const QByteArray packed = m.Pack(1, "0200");
    if (packed.size() <= 2) {
        result.fault = BuildFault::NotPacked;
        return result;
    }
    PaymentFields fields;
    fields.amount = digits(*Open.amount);
    fields.processingCode = "180000";
    // The customer is the key inside field 48: 20 characters after the six of the product and the
    // "0", without padding.
    return pay(packed.mid(2), fields, MemberProduct, Open.step.answer.field(48).mid(7, 20).trimmed());
}

bool LabourRequests::printPaymentReceipt(const PaymentOutcome &Outcome)
{
    // The result is false both when the payment was not accepted, so nothing is printed, and when
    // the print itself reports failure.
    if (!Outcome.accepted())
        return false;
    const THostAnswer &answer = Outcome.answer();
    return m_core.ports().printReceipt(answer.field(62), "ASLI", answer.field(11),
                                       answer.field(37), false);
}

} // namespace labour
