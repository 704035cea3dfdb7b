#pragma once

// The list files of the collective pulls, as the host writes them. "001": the collector part,
// "+", the member part; "010": labour members. A part is a sequence of rows each followed by
// "#" (what follows a part's last "#" is no row), a row's fields are joined by "|". CR and LF
// belong to no row. A row with fewer fields than its kind is left out; one with more keeps the
// first ones. The bytes are taken as they come, never decoded.

#include <QByteArray>
#include <QList>

using ListRow = QList<QByteArray>;

inline constexpr int CollectorListFields = 3; // id|nama|pcode
inline constexpr int MemberListFields = 5;    // idkolektor|idpel|nama|pcode|reserved_1
inline constexpr int LabourListFields = 11;   // the labour table's fields in table order

struct CollectorMemberLists {
    QList<ListRow> collectors;
    QList<ListRow> members;
    bool complete = false; // the text has the "+" between the parts: else it was cut
};
CollectorMemberLists parseCollectorMemberList(const QByteArray &Text);

QList<ListRow> parseLabourMemberList(const QByteArray &Text);
