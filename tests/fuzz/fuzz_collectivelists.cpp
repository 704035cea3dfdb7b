// Arbitrary bytes as the list files of the collective pulls: every row has exactly its kind's
// field count and no "#", CR or LF; a text without "+" has no members; the parts' rows are the
// same whatever line ends are added between rows.

#include "kolektif/collectiveLists.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

void check(const QList<ListRow> &rows, int fields)
{
    for (const ListRow &row : rows) {
        if (row.size() != fields)
            std::abort();
        for (const QByteArray &f : row) {
            if (f.contains('#') || f.contains('\r') || f.contains('\n'))
                std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));

    const CollectorMemberLists lists = parseCollectorMemberList(text);
    check(lists.collectors, CollectorListFields);
    check(lists.members, MemberListFields);
    if (lists.complete != text.contains('+') || (!lists.complete && !lists.members.isEmpty()))
        std::abort();
    for (const ListRow &c : lists.collectors) {
        if (c.join('|').contains('+'))
            std::abort();
    }
    const QList<ListRow> labour = parseLabourMemberList(text);
    check(labour, LabourListFields);

    QByteArray spaced = text;
    spaced.replace("#", "#\r\n");
    const CollectorMemberLists again = parseCollectorMemberList(spaced);
    if (again.collectors != lists.collectors || again.members != lists.members)
        std::abort();
    return 0;
}
