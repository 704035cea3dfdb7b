// A new payment point's administration exchanges below the screens: field 48 of the
// registration and password reset ("618") and of the terminal enrolment ("613"), the readers of
// the registration and reset answers, and the enrolment as a step with its one retry after a
// registration. Neither code's answers are checked in fields 42 and 45.
//
//   const TStepResult r = registrationStep(link, registrationData48(fields, DefaultPartnerId));
//   const TRegistration reg = readRegistration(r);
//   if (reg.registered) { ... store reg.pointId; enrolAfterRegistration(link, identity); }
#pragma once

#include "common/uLoginState.h"
#include "transaction/stepResult.h"

#include <QByteArray>

#include <optional>

namespace registration
{
// Widths of the items of field 48, counted in Latin-1 bytes.
inline constexpr int NameWidth = 30;
inline constexpr int PhoneWidth = 20;
inline constexpr int EmailWidth = 40;
inline constexpr int PartnerIdWidth = 10;
inline constexpr int CashierWidth = 20;

// What the cashier must have typed, counted after trimming.
inline constexpr int MinimumNameLength = 3;
inline constexpr int MinimumPhoneLength = 9;

inline constexpr char RegisterSubCode[] = "001";
inline constexpr char ResetSubCode[] = "002";
inline constexpr char EnrolSubCode[] = "001";

inline constexpr char RegistrationFailedText[] = "PROSES REGISTRASI GAGAL,SILAHKAN COBA KEMBALI.";
inline constexpr char ResetFailedText[] = "PROSES RESET PASSWORD GAGAL,SILAHKAN COBA KEMBALI";
} // namespace registration

struct TRegistrationFields {
    QByteArray name;
    QByteArray phone;
    QByteArray email;
    QByteArray partnerId; // typed into "ID Mitra"
};

// "001" + name 30 + phone 20 + e-mail 40 + partner id 10 + DefaultPartner 10: 113 bytes; each
// item blank-padded or cut to its width.
QByteArray registrationData48(const TRegistrationFields &Fields, const QByteArray &DefaultPartner);
// "002" + phone 20 + cashier code 20: 43 bytes; a longer cashier code is cut.
QByteArray resetData48(const QByteArray &Phone, const QByteArray &CashierCode);
// "001" + Identity (32 upper-case hex digits): 35 bytes.
QByteArray enrolmentData48(const QByteArray &Identity);

// The administration server as these exchanges reach it: one request with field 48 Data48 and
// field 70 Code, the busy window up, as the data module sends it.
class AdminLink
{
public:
    virtual ~AdminLink() = default;
    virtual HostReply send(const QByteArray &Data48, const QByteArray &Code) = 0;
};

// One request to the administration server, read on field 39 alone (no checks of 42 and 45).
TStepResult adminExchangeStep(AdminLink &Link, const QByteArray &Data48, const QByteArray &Code);

// The payment-point id of a registration answer's field 42: trimmed, and only when what is
// left is one or more ASCII letters and digits. Every later start reads it back as the point's
// id and puts it into requests and a web address, so anything else is no id.
std::optional<QByteArray> registeredPointId(const QByteArray &Field42);

// Whether Id (trimmed, any case) has the form of a payment-point id as the program uses it:
// 8 or 9 ASCII letters and digits, the first three letters and the last a digit (LKT00001,
// LKTCBR001). Longer ones would not leave the collector ids their three digits.
bool pointIdOfForm(const QByteArray &Id);
// The settings form's refusal of a KODE PP not of that form.
QByteArray pointIdFormText(const QByteArray &Id);

// The registration answer as the login form acts on it.
struct TRegistration {
    bool registered = false; // "00" with a usable id
    bool badId = false;      // "00" whose field 42 is no usable id (the screen logs it)
    QByteArray text;         // the box: field 62, or RegistrationFailedText
    QByteArray pointId;      // field 42 trimmed, when registered
    QByteArray field42;      // field 42 as it came
};
// No answer, a refusal without text and a "00" without a usable id give RegistrationFailedText;
// another refusal its field 62; a "00" with a usable id its field 62.
TRegistration readRegistration(const TStepResult &Step);

// The reset answer: no answer shows nothing; "00" shows field 62 and the program restarts;
// otherwise field 62, or ResetFailedText when it is empty.
struct TPasswordReset {
    enum class Kind { Silent, Done, Refused };
    Kind kind = Kind::Silent;
    QByteArray text;
};
TPasswordReset readPasswordReset(const TStepResult &Step);

// The enrolment "613" with field 48 "001" + Identity. Field 62 is step.answer.field(62);
// step.noAnswer() when none came.
TStepResult EnrolTerminal(AdminLink &Link, const QByteArray &Identity = TerminalIdentityCode);

// After a registration: the enrolment, once more when the first gave no answer or not "00"
// (the second answer is not read). How many requests went out.
int enrolAfterRegistration(AdminLink &Link, const QByteArray &Identity);
