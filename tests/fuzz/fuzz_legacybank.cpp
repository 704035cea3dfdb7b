// Arbitrary bytes as the older release's collector and member files: length bytes are held to
// their slots and a cut-off last record is left out, in both member forms.

#include "kolektif/legacyBankFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

void within(const QByteArray &text, int slot)
{
    // A slot counts its length byte too, so a slot of 16 holds at most 15 bytes of text.
    if (text.size() > slot - 1)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));

    // A remainder is never negative, so -1 left in place by the reader would fail the check below.
    int stray = -1;
    const QList<LegacyCollector> collectors = readLegacyCollectors(file, &stray);
    // Only whole records count, and the leftover bytes must be reported exactly; an empty file
    // gives no collectors and a stray of 0.
    if (collectors.size() != file.size() / LegacyCollectorSize ||
        stray != file.size() % LegacyCollectorSize)
        std::abort();
    for (const LegacyCollector &c : collectors) {
        within(c.id, 16);
        within(c.nama, 31);
        within(c.pcode, 7);
    }

    // The second argument comes from the file itself; with 109 bytes or fewer it is empty.
    const LegacyMemberForm chosen = legacyMemberForm(file, file.mid(109, 9));
    // Both forms are read whichever was chosen, since either reader must stay in bounds on a file
    // of the other form.
    for (LegacyMemberForm form : {LegacyMemberForm::Short72, LegacyMemberForm::Long108}) {
        const QList<LegacyMember> members = readLegacyMembers(file, form, &stray);
        if (members.size() != file.size() / legacyMemberSize(form))
            std::abort();
        for (const LegacyMember &m : members) {
            within(m.idkolektor, 16);
            within(m.idpel, 13);
            within(m.nama, 31);
            within(m.pcode, 7);
            within(m.reserved, 36);
            if (form == LegacyMemberForm::Short72 && !m.reserved.isEmpty())
                std::abort();
        }
        // The long form may be chosen only when the file holds at least two whole long records.
        if (form == chosen && form == LegacyMemberForm::Long108 && members.size() < 2)
            std::abort();
    }
    return 0;
}
