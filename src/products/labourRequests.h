// The labour social insurance host (products 999991 and 999981, entry 21): the values and
// field-48 layouts of every step, one exchange for every step and payment, and what an accepted
// answer gives. No widget, box or busy window: the labour screens show the texts returned here.
#pragma once

#include "transaction/paymentRules.h"
#include "transaction/transactionCore.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QTime>

#include <optional>

namespace labour
{

inline constexpr char RegistrationProduct[] = "999991";
inline constexpr char MemberProduct[] = "999981";
inline constexpr int Entry = 21;
// Every text of a step is shown under this code and number.
inline constexpr char MessageCode[] = "F02:I-TR";
inline constexpr int MessageNumber = 100;

inline constexpr char RegistrationNoAnswerText[] =
    "Proses Registrasi mengalami gangguan,\r\rSilahkan ulangi lagi !";
inline constexpr char InquiryNoAnswerText[] =
    "Proses Inquiry mengalami gangguan,\r\rSilahkan ulangi lagi !";
// A refusal whose field 62 is empty.
inline constexpr char RefusedEmptyText[] =
    "Proses Inquiry mengalami gangguan.\r\rSilahkan ulangi lagi. !";

// The step codes of field 48 (positions 28-29).
inline constexpr char StepIdentity[] = "00";
inline constexpr char StepRegencies[] = "09";
inline constexpr char StepOffices[] = "03";
inline constexpr char StepJobLocations[] = "01";
inline constexpr char StepCalculation[] = "04";
inline constexpr char StepMemberCheck[] = "06";
inline constexpr char StepReceiptCopy[] = "07";
inline constexpr char StepOpenContribution[] = "08";
inline constexpr char StepRegistrationPayment[] = "01";
inline constexpr char StepContributionPayment[] = "02";

// A field 120 longer than this cannot be carried (LLLVAR).
inline constexpr int MaxField120 = 999;

// --- Values ---------------------------------------------------------------------------------

// The 34 built-in provinces in list order: name, blanks, two-digit code.
const QList<QByteArray> &provinceList();
// The last 10 characters of a list item (blanks followed by its code).
QByteArray itemCode(const QByteArray &Item);
// The items of a list file: split at "|", every piece but the last, upper-cased, line breaks
// dropped, "[]" made 100 blanks. No "|": no items.
QList<QByteArray> listItems(const QByteArray &FileText);
// "06 BULAN" -> "06".
QByteArray periodOf(const QByteArray &PeriodItem);
// "JHT=Y:06#JKK=Y:06#JKM=Y:06", blank-padded to 64.
QByteArray programmeList(bool Jht, bool Jkk, const QByteArray &Period);
// Each ticked programme's letters and the time as "mmsszzz", joined by "#".
QByteArray programmeTokens(bool Jht, bool Jkk, bool Jkm, const QTime &Now);
// Characters 6 to 12 of the contribution record.
QByteArray billingMonth(const QByteArray &Record);
// Plain decimal digits that fit; nullopt for anything else (never read as 0).
std::optional<qint64> plainNumber(const QByteArray &Text);
// The key of a step: blank-padded on the right to 20 and cut at 20.
QByteArray stepKey(const QByteArray &Key);
// An existing member's NIK in steps "04" and "02": cut to 17, then padded to 20.
QByteArray memberKey(const QByteArray &Nik);
// False when a typed detail item holds "|", "#" or a control character, which would shift the
// host's items (the shared typed-text check).
bool detailItemAllowed(const QByteArray &Item);

// --- Field-48 payloads (behind product and "0") -----------------------------------------------

QByteArray listPayload(const QByteArray &Key, const QByteArray &Step);
QByteArray identityPayload(const QByteArray &Ktp, const QDateTime &Birth, const QByteArray &Name,
                           const QByteArray &Mobile);

// The three forms of step "04".
enum class CalculationForm {
    Registration, // 999991: the registered KTP, birth date and time, the member's name
    Member,       // 999981: the NIK cut to 17, now, no name
    Collective,   // 999991: the NIK cut at 20, now, no name
};

struct CalculationEntries {
    CalculationForm form = CalculationForm::Registration;
    QByteArray key;        // the registered KTP or the NIK
    QDateTime birth;       // registration only
    QByteArray name;       // registration only
    qint64 income = 0;     // whole rupiah a month
    bool jht = false;
    bool jkk = true;
    QByteArray period;     // "01" ... "12"
    QByteArray jobLocationItem; // the chosen job-location item
};

QByteArray calculationProduct(CalculationForm Form);
// The 164-character payload; empty when the income is negative or does not fit 12 digits.
QByteArray calculationPayload(const CalculationEntries &Entries, const QDateTime &Now);

// --- Exchanges and their results ------------------------------------------------------------

// What the labour exchanges need beyond the transaction core: the report files and the
// transaction connection.
class LabourLink
{
public:
    virtual ~LabourLink() = default;
    // The text of a file in the report folder; nullopt when it could not be fetched (the link
    // logs why).
    virtual std::optional<QByteArray> reportFile(const QByteArray &Name) = 0;
    // Drops the transaction connection after a refusal.
    virtual void dropConnection() = 0;
    // The request envelope of a built payment, signed for the logged-in cashier: a body without
    // its length, ready for Unpack; empty when it cannot be packed.
    virtual QByteArray requestEnvelope(const QByteArray &Mti, const QByteArray &ProcessingCode,
                                       const QByteArray &Amount, const QByteArray &Data48) = 0;
};

// One inquiry step. NoAnswer: nothing whole came back (text: the step's no-answer text);
// Refused: a whole answer that failed the step's tests (text: the host's, "|" as "\r\n").
struct StepResult {
    enum class Kind { Accepted, Refused, NoAnswer };
    Kind kind = Kind::NoAnswer;
    THostAnswer answer;
    QByteArray text;
    bool accepted() const { return kind == Kind::Accepted; }
};

struct Identity {
    StepResult step;
    QByteArray ktp;
    QByteArray name;
    QByteArray district;
    QByteArray village;
    QByteArray birthplace;
    QByteArray postalCode;
    QByteArray city;
    QByteArray email;
    QByteArray address;
    QByteArray smsCode;
};

struct ListResult {
    StepResult step;
    QList<QByteArray> items;
};

struct Amounts {
    qint64 jht = 0, jkk = 0, jkm = 0, adminFee = 0, registrationFee = 0, total = 0;
    // total - (admin fee + registration fee)
    qint64 contribution() const { return total - adminFee - registrationFee; }
};

// A step-"04" result. The record is field 63 of the answer whatever field 39 said; the amounts
// count only when accepted. A payment spends the calculation.
struct Calculation {
    StepResult step;
    QByteArray record;
    Amounts amounts;
    bool accepted() const { return step.accepted() && !spent; }
    bool spent = false;
};

struct MemberStatus {
    StepResult step;
    QByteArray codeA, statusA, codeB, statusB;
    // Code B as a number; nullopt when it is not plain digits.
    std::optional<qint64> codeBValue() const { return plainNumber(codeB.trimmed()); }
};

// The open contribution: the whole answer is the template of its payment.
struct OpenContribution {
    StepResult step;
    PaymentTemplate paymentTemplate;
    QByteArray amountText;           // field 4 as it came
    std::optional<qint64> amount;    // nullopt: not plain digits
    QByteArray text;                 // field 62, "|" as "\r\n"
};

struct RegistrationEntries {
    QByteArray ktp;   // the registered KTP number
    QByteArray name;  // the member's name
    QByteArray mobile;
    QDate birth;
    QByteArray period;
    bool jht = false, jkk = true, jkm = true;
    QByteArray officeItem;      // the chosen branch-office item
    QByteArray jobType;
    QByteArray jobLocationItem; // the chosen job-location item
    QTime hoursFrom, hoursTo;
    QByteArray city, address, district, village, postalCode;
};

struct ContributionEntries {
    QByteArray nik;
    QByteArray memberName; // where the caller knows it; else empty
    QByteArray period;
    bool jht = false, jkk = true, jkm = true;
    QByteArray jobType;
    QByteArray jobLocationItem;
    QTime hoursFrom, hoursTo;
};

// Why a payment was not sent.
enum class BuildFault {
    None,
    NotCalculated, // no accepted calculation, or one a payment spent already
    Separator,     // a typed item holds "|" or "#"
    TooLong,       // field 120 over 999 characters
    NotANumber,    // an amount that is not plain digits
    NotPacked,     // the request does not fit the wire
};

struct PaymentResult {
    PaymentOutcome outcome; // NoBill when nothing was sent
    BuildFault fault = BuildFault::None;
    // Refused: the host's text, "|" as "\r\n". Unknown: the one unknown-outcome text (never
    // "try again": the host may have taken the money).
    QByteArray text;
};

// The detail texts of field 120 of the payments (no checks).
QByteArray registrationDetail(const RegistrationEntries &Entries, const QByteArray &Record);
QByteArray contributionDetail(const ContributionEntries &Entries, const QByteArray &Record);
// Field 121 of the registration payment.
QByteArray officeField(const QByteArray &OfficeItem);
// The 171-character field 48 of the payments.
QByteArray registrationPaymentData48(const RegistrationEntries &Entries, const Amounts &Amounts,
                                     const QDateTime &Now);
QByteArray contributionPaymentData48(const ContributionEntries &Entries, const Amounts &Amounts,
                                     const QByteArray &Record, const QDateTime &Now);

// A member of a collector's labour list, as its stored row (the 11 fields of the local table,
// joined by "|") gives it.
struct CollectiveMember {
    QByteArray nik, name, province, jobLocation, hoursFrom, hoursTo, jobType;
    bool jht = false;
    QByteArray period; // two digits
    qint64 income = 0;
};
// Nullopt for an empty row, or one whose NIK, period or income is not of its kind: no request is
// ever built from blanks.
std::optional<CollectiveMember> collectiveMember(const QByteArray &StoredRow);
// Step "04" of a collective member: the NIK cut at 20, now, no name, the stored values, the
// job-location code in its 10-character form.
CalculationEntries collectiveCalculation(const CollectiveMember &Member);
// "9999810" + NIK (20) + "02" + now + 30 blanks + 12 zeros + admin fee (12) + 74 blanks.
QByteArray collectivePaymentData48(const QByteArray &Nik, const Amounts &Amounts,
                                   const QDateTime &Now);
// Job location | name | job type | start | end | contribution record.
QByteArray collectiveDetail(const CollectiveMember &Member, const QByteArray &Record);

class LabourRequests
{
public:
    LabourRequests(TransactionPorts &Ports, LabourLink &Link);

    // The one exchange of every inquiry step: sends, judges a whole answer by the step's tests
    // (Field39Only or Full), and after a refusal drops the connection.
    StepResult exchange(const QByteArray &Step, const QByteArray &Product,
                        const QByteArray &Payload, const QByteArray &Data120,
                        AcceptanceRule Rule, const QByteArray &LogKey = {});

    Identity identity(const QByteArray &Ktp, const QDateTime &Birth, const QByteArray &Name,
                      const QByteArray &Mobile);
    // Steps "09", "03" and "01": the list file the answer names.
    ListResult list(const QByteArray &Step, const QByteArray &Key, const QByteArray &ChosenItem);
    Calculation calculate(const CalculationEntries &Entries);
    MemberStatus memberCheck(const QByteArray &Nik);
    // Step "07": prints the copy when accepted.
    StepResult receiptCopy(const QByteArray &CodeA);
    OpenContribution InquireOpenContribution(const QByteArray &CodeB);

    // The payments send at most once: the calculation or template handed in is spent by the
    // payment that leaves, whatever its outcome.
    PaymentResult payRegistration(Calculation &Calc, const RegistrationEntries &Entries);
    // An existing member's contribution: the total the payment page shows (total - registration
    // fee).
    PaymentResult payContribution(Calculation &Calc, const ContributionEntries &Entries);
    PaymentResult payOpenContribution(OpenContribution &Open);
    // A collective member's calculated contribution: total - registration fee, built from the
    // stored row.
    PaymentResult payCollectiveContribution(Calculation &Calc, const CollectiveMember &Member);

    // The receipt of an accepted payment: field 62 alone, "ASLI", fields 11 and 37, flag 0.
    bool printPaymentReceipt(const PaymentOutcome &Outcome);

    // How a payment leaves: a journaled payment under paymentRules() (the screen's single
    // payment, or the run's unit). Until one is given, nothing is sent (NotJournaled).
    using PaymentPath = std::function<PaymentOutcome(PaymentTemplate &, const TPaymentRequest &)>;
    void setPayment(PaymentPath Path) { m_path = std::move(Path); }

private:
    PaymentResult pay(const QByteArray &Templ, const PaymentFields &Fields,
                      const QByteArray &Product, const QByteArray &Customer);
    // Build gives the payment's template for the amount (empty: it could not be packed).
    PaymentResult payBuilt(Calculation &Calc, const QByteArray &Product,
                           const QByteArray &Customer,
                           const std::function<QByteArray(qint64)> &Build,
                           const QByteArray &Detail, std::optional<qint64> Amount = std::nullopt);

    TransactionCore m_core;
    LabourLink &m_link;
    PaymentPath m_path;
};

// The rules of a labour payment: one of unknown outcome holds the next of that member and
// product for the day, and after a known one the host says what is due.
PaymentRules paymentRules();

} // namespace labour
