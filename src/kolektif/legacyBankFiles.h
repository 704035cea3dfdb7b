// The typed files in which the older release kept the collective lists: fixed-size records,
// strings as a length byte followed by their characters filling the slot, 4-byte little-endian
// integers, one-byte logicals. Read once by the import and then deleted.
#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

inline constexpr char LegacyCollectorFileName[] = "BANK_VNQ_001.dat";
inline constexpr char LegacyMemberFileName[] = "BANK_VNQ_002.dat";

inline constexpr int LegacyCollectorSize = 60;
inline constexpr int LegacyMemberShortSize = 72;
inline constexpr int LegacyMemberLongSize = 108;

struct LegacyCollector {
    QByteArray id;
    QByteArray nama;
    QByteArray pcode;
    qint32 status = 0;
};

struct LegacyMember {
    QByteArray idkolektor;
    QByteArray idpel;
    QByteArray nama;
    QByteArray pcode;
    bool lunas = false;
    qint32 status = 0;
    QByteArray reserved; // the 108-byte form only; empty in the 72-byte form
};

enum class LegacyMemberForm { Short72, Long108 };

inline constexpr int legacyMemberSize(LegacyMemberForm Form)
{
    return Form == LegacyMemberForm::Long108 ? LegacyMemberLongSize : LegacyMemberShortSize;
}

// A string slot of SlotSize bytes at Offset; a length byte beyond the slot is clamped to it.
QByteArray legacyString(const QByteArray &Record, int Offset, int SlotSize);

// The form of a member file: the 108-byte one when its second 108-byte record's collector id,
// trimmed, cut to 9 characters and upper-cased, equals PaymentPointId upper-cased.
LegacyMemberForm legacyMemberForm(const QByteArray &File, const QByteArray &PaymentPointId);

// One record; empty when Record is shorter than the record size (a cut-off tail).
std::optional<LegacyCollector> parseLegacyCollector(const QByteArray &Record);
std::optional<LegacyMember> parseLegacyMember(const QByteArray &Record, LegacyMemberForm Form);

// The records of a whole file in order; *StrayBytes gets the size of a cut-off last record.
QList<LegacyCollector> readLegacyCollectors(const QByteArray &File, int *StrayBytes = nullptr);
QList<LegacyMember> readLegacyMembers(const QByteArray &File, LegacyMemberForm Form,
                                      int *StrayBytes = nullptr);
