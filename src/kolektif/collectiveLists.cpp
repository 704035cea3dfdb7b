/*
 * Turns a pulled list's text into rows of byte fields. Both parsers drop the line ends first and
 * then share one row splitter, which differs only in the number of fields asked for.
 */
#include "kolektif/collectiveLists.h"

namespace
{

QByteArray withoutLineEnds(const QByteArray &text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    char *to = out.data();
    for (char c : text) {
        *to = c;
        // Each byte is written, but the position advances only past kept ones, so the next byte
        // overwrites a CR or LF.
        to += c != '\r' && c != '\n';
    }
    out.truncate(to - out.constData());
    return out;
}

QList<ListRow> rowsOf(const QByteArray &part, int fields)
{
    QList<ListRow> rows;
    qsizetype from = 0;
    for (qsizetype end = part.indexOf('#'); end >= 0; end = part.indexOf('#', from)) {
        // The row's first Fields values, each copied once out of the text; more are dropped.
        const QByteArrayView line = QByteArrayView(part).sliced(from, end - from);
        from = end + 1;
        ListRow row;
        row.reserve(fields);
        for (qsizetype at = 0; row.size() < fields;) {
            qsizetype bar = line.sliced(at).indexOf('|');
            bar = bar < 0 ? line.size() : at + bar;
            row.append(line.sliced(at, bar - at).toByteArray());
            if (bar == line.size())
                break;
            // After a closing "|" this equals the line's size, and the next pass adds an empty
            // field: with 3 fields "7|AB|" is kept, "7|AB" is not.
            at = bar + 1;
        }
        if (row.size() < fields)
            continue;
        rows.append(std::move(row));
    }
    return rows;
}

} // namespace

CollectorMemberLists parseCollectorMemberList(const QByteArray &Text)
{
    const QByteArray text = withoutLineEnds(Text);
    CollectorMemberLists lists;
    const qsizetype plus = text.indexOf('+');
    lists.complete = plus >= 0;
    // Without a "+" the collectors are still parsed, so callers must check complete before storing
    // them.
    lists.collectors = rowsOf(lists.complete ? text.left(plus) : text, CollectorListFields);
    if (lists.complete)
        lists.members = rowsOf(text.mid(plus + 1), MemberListFields);
    return lists;
}

QList<ListRow> parseLabourMemberList(const QByteArray &Text)
{
    return rowsOf(withoutLineEnds(Text), LabourListFields);
}
