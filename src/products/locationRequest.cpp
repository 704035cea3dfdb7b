/*
 * Builds the address and region text of a location request. The length check and the payload both
 * go through crlfAddress, so they count the same line endings.
 */
#include "products/locationRequest.h"

#include "vkunit/vkStrings.h"

namespace locationrequest
{

QByteArray crlfAddress(const QByteArray &MemoText)
{
    return QByteArray(MemoText).replace("\n", "\r\n");
}

bool addressComplete(const QByteArray &MemoText)
{
    return crlfAddress(MemoText).size() > AddressMinLength;
}

QByteArray regionCode(const QByteArray &Entry, int Length)
{
    return Entry.right(Length);
}

QByteArray locationData48(const RegionChoice &Choice, const QByteArray &MemoText)
{
    const auto code = [](const QByteArray &Entry, int Length) {
        return PadRight(regionCode(Entry, Length), RegionCodeWidth);
    };
    // Each LF becomes a blank but its CR stays, so "A\nB" goes out as "A\r B".
    return RegisterSubCode + code(Choice.province, 2) + code(Choice.regency, 4) +
           code(Choice.district, 6) + code(Choice.village, 8) +
           ReplaceAll(crlfAddress(MemoText), "\n", " ");
}

} // namespace locationrequest
