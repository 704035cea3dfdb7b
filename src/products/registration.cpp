/*
 * Composes field 48 for registration, password reset and terminal enrolment, sends it over the
 * AdminLink and turns the judged replies into what a screen shows or stores. The builders and
 * readers are plain functions without shared state; adminExchangeStep() is the one place that
 * sends. A registration is read first, and enrolAfterRegistration() follows once it has succeeded.
 */
#include "products/registration.h"

#include "host/adminCodes.h"
#include "vkunit/vkStrings.h"

using namespace registration;

QByteArray registrationData48(const TRegistrationFields &Fields, const QByteArray &DefaultPartner)
{
    // The items have no separators and are told apart by position alone, so their order and widths
    // must stay as they are.
    return RegisterSubCode + PadRight(Fields.name, NameWidth) + PadRight(Fields.phone, PhoneWidth) +
           PadRight(Fields.email, EmailWidth) + PadRight(Fields.partnerId, PartnerIdWidth) +
           PadRight(DefaultPartner, PartnerIdWidth);
}

QByteArray resetData48(const QByteArray &Phone, const QByteArray &CashierCode)
{
    return ResetSubCode + PadRight(Phone, PhoneWidth) + PadRight(CashierCode, CashierWidth);
}

QByteArray enrolmentData48(const QByteArray &Identity)
{
    return EnrolSubCode + Identity;
}

TStepResult adminExchangeStep(AdminLink &Link, const QByteArray &Data48, const QByteArray &Code)
{
    return judgeStep(Link.send(Data48, Code), AcceptanceRule::Field39Only);
}

std::optional<QByteArray> registeredPointId(const QByteArray &Field42)
{
    const QByteArray id = Field42.trimmed();
    if (id.isEmpty())
        return std::nullopt;
    for (char c : id) {
        // Spelled out as ASCII ranges so that the result depends on no locale and bytes above 127
        // are refused.
        const bool letterOrDigit =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letterOrDigit)
            return std::nullopt;
    }
    return id;
}

bool pointIdOfForm(const QByteArray &Id)
{
    // Works on an upper-case copy: "lkt00001" passes, but the caller's text keeps its case and
    // blanks.
    const QByteArray id = Id.trimmed().toUpper();
    if (id.size() < 8 || id.size() > 9)
        return false;
    for (qsizetype i = 0; i < id.size(); ++i) {
        const char c = id[i];
        const bool letter = c >= 'A' && c <= 'Z';
        const bool digit = c >= '0' && c <= '9';
        // Other characters fail anywhere, and a digit fails among the first three: "LK100001"
        // stops at index 2.
        if (!(letter || digit) || (i < 3 && !letter))
            return false;
    }
    // back() needs a non-empty text, which the length test above ensures.
    return id.back() >= '0' && id.back() <= '9';
}

QByteArray pointIdFormText(const QByteArray &Id)
{
    return "KODE PP " + Id.trimmed() +
           " TIDAK SESUAI FORMAT.\r\nKODE PP terdiri dari 8 atau 9 huruf dan angka, diawali 3 "
           "huruf dan diakhiri angka (contoh: LKT00001).";
}

TRegistration readRegistration(const TStepResult &Step)
{
    TRegistration result;
    // Set before the checks so that each early return already carries a text to show.
    result.text = RegistrationFailedText;
    if (Step.noAnswer() || Step.checkFailed())
        return result;
    if (Step.refused()) {
        if (!Step.text.isEmpty())
            result.text = Step.text;
        return result;
    }
    result.field42 = Step.answer.field(42);
    // This test is wider than pointIdOfForm(): "AB1" counts as an id here. field42 is filled
    // beforehand so that a rejected value can still be logged.
    const std::optional<QByteArray> id = registeredPointId(result.field42);
    if (!id) {
        result.badId = true;
        return result;
    }
    result.registered = true;
    result.pointId = *id;
    // From here field 62 replaces the failure text even when it is empty.
    result.text = Step.answer.field(62);
    return result;
}

TPasswordReset readPasswordReset(const TStepResult &Step)
{
    TPasswordReset result;
    // The result's default kind is Silent, so nothing has to be set.
    if (Step.noAnswer())
        return result;
    const QByteArray text = Step.answer.field(62);
    if (Step.accepted()) {
        result.kind = TPasswordReset::Kind::Done;
        result.text = text;
        return result;
    }
    // Whatever is an answer but not accepted ends here, with or without a text of its own.
    result.kind = TPasswordReset::Kind::Refused;
    result.text = text.isEmpty() ? QByteArray(ResetFailedText) : text;
    return result;
}

TStepResult EnrolTerminal(AdminLink &Link, const QByteArray &Identity)
{
    return adminExchangeStep(Link, enrolmentData48(Identity), AdminCode::TerminalEnrolment);
}

int enrolAfterRegistration(AdminLink &Link, const QByteArray &Identity)
{
    if (EnrolTerminal(Link, Identity).accepted())
        return 1;
    // The outcome is dropped, so a return of 2 says that a second request went out, not that the
    // terminal is enrolled.
    EnrolTerminal(Link, Identity);
    return 2;
}
