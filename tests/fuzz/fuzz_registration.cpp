// Any bytes as the answer body of a registration, a password reset or an enrolment: read as a
// step on field 39 alone, the registration's id taken only when it is letters and digits, and
// the reset's box chosen; nothing is read beyond what came.

#include "products/registration.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

class OneReply : public AdminLink
{
public:
    explicit OneReply(const QByteArray &Answer) : m_answer(Answer) {}
    HostReply send(const QByteArray &, const QByteArray &) override { return {m_answer}; }

private:
    QByteArray m_answer;
};

bool letterOrDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    OneReply link("XX" + body);
    const TStepResult step = adminExchangeStep(link, "001", "618");

    const TRegistration registration = readRegistration(step);
    if (registration.registered) {
        if (!step.accepted() || registration.pointId.isEmpty() ||
            registration.pointId != registration.field42.trimmed())
            std::abort();
        for (char c : registration.pointId) {
            if (!letterOrDigit(c))
                std::abort();
        }
    } else if (registration.text.isEmpty() || !registration.pointId.isEmpty()) {
        std::abort();
    }

    const TPasswordReset reset = readPasswordReset(step);
    if ((reset.kind == TPasswordReset::Kind::Silent) != step.noAnswer())
        std::abort();
    if (reset.kind == TPasswordReset::Kind::Refused && reset.text.isEmpty())
        std::abort();

    OneReply again("XX" + body);
    volatile int sent = enrolAfterRegistration(again, QByteArray(32, 'A'));
    if (sent != (EnrolTerminal(again, QByteArray(32, 'A')).accepted() ? 1 : 2))
        std::abort();
    return 0;
}
