#include "kolektif/legacyBankFiles.h"

namespace
{

qint32 legacyInteger(const QByteArray &record, int offset)
{
    const auto *p = reinterpret_cast<const uchar *>(record.constData() + offset);
    return qint32(quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24);
}

template <typename Record, typename Parse>
QList<Record> readRecords(const QByteArray &file, int size, int *strayBytes, Parse parse)
{
    QList<Record> out;
    const qsizetype whole = file.size() / size;
    out.reserve(whole);
    for (qsizetype i = 0; i < whole; ++i) {
        if (auto record = parse(file.mid(i * size, size)))
            out.append(*record);
    }
    if (strayBytes)
        *strayBytes = int(file.size() % size);
    return out;
}

} // namespace

QByteArray legacyString(const QByteArray &Record, int Offset, int SlotSize)
{
    if (Offset < 0 || SlotSize < 1 || Offset + SlotSize > Record.size())
        return QByteArray();
    const int length = qMin(int(uchar(Record[Offset])), SlotSize - 1);
    return Record.mid(Offset + 1, length);
}

LegacyMemberForm legacyMemberForm(const QByteArray &File, const QByteArray &PaymentPointId)
{
    if (File.size() < 2 * LegacyMemberLongSize)
        return LegacyMemberForm::Short72;
    const QByteArray second = File.mid(LegacyMemberLongSize, LegacyMemberLongSize);
    const QByteArray prefix = legacyString(second, 0, 16).trimmed().left(9).toUpper();
    return prefix == PaymentPointId.toUpper() ? LegacyMemberForm::Long108
                                              : LegacyMemberForm::Short72;
}

std::optional<LegacyCollector> parseLegacyCollector(const QByteArray &Record)
{
    if (Record.size() < LegacyCollectorSize)
        return std::nullopt;
    LegacyCollector c;
    c.id = legacyString(Record, 0, 16);
    c.nama = legacyString(Record, 16, 31);
    c.pcode = legacyString(Record, 47, 7);
    c.status = legacyInteger(Record, 56);
    return c;
}

std::optional<LegacyMember> parseLegacyMember(const QByteArray &Record, LegacyMemberForm Form)
{
    if (Record.size() < legacyMemberSize(Form))
        return std::nullopt;
    LegacyMember m;
    m.idkolektor = legacyString(Record, 0, 16);
    m.idpel = legacyString(Record, 16, 13);
    m.nama = legacyString(Record, 29, 31);
    m.pcode = legacyString(Record, 60, 7);
    m.lunas = Record[67] != '\0';
    m.status = legacyInteger(Record, 68);
    if (Form == LegacyMemberForm::Long108)
        m.reserved = legacyString(Record, 72, 36);
    return m;
}

QList<LegacyCollector> readLegacyCollectors(const QByteArray &File, int *StrayBytes)
{
    return readRecords<LegacyCollector>(
        File, LegacyCollectorSize, StrayBytes,
        [](const QByteArray &r) { return parseLegacyCollector(r); });
}

QList<LegacyMember> readLegacyMembers(const QByteArray &File, LegacyMemberForm Form,
                                      int *StrayBytes)
{
    return readRecords<LegacyMember>(
        File, legacyMemberSize(Form), StrayBytes,
        [Form](const QByteArray &r) { return parseLegacyMember(r, Form); });
}
