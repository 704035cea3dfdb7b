#include "kolektif/collectiveLists.h"

namespace
{

QByteArray withoutLineEnds(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\r' && c != '\n')
            out.append(c);
    }
    return out;
}

QList<ListRow> rowsOf(const QByteArray &part, int fields)
{
    QList<ListRow> rows;
    qsizetype from = 0;
    for (qsizetype end = part.indexOf('#'); end >= 0; end = part.indexOf('#', from)) {
        ListRow row = part.mid(from, end - from).split('|');
        from = end + 1;
        if (row.size() < fields)
            continue;
        row.resize(fields);
        rows.append(row);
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
    lists.collectors = rowsOf(lists.complete ? text.left(plus) : text, CollectorListFields);
    if (lists.complete)
        lists.members = rowsOf(text.mid(plus + 1), MemberListFields);
    return lists;
}

QList<ListRow> parseLabourMemberList(const QByteArray &Text)
{
    return rowsOf(withoutLineEnds(Text), LabourListFields);
}
