// The payment point's location as the administration server takes it ("611" "002"), without the
// forms that send it (the login form's location step, the profile screen): the four region
// codes and the address, and the address's length rule.
#pragma once

#include <QByteArray>

namespace locationrequest
{

inline constexpr char RegisterSubCode[] = "002";
inline constexpr int RegionCodeWidth = 10;
// The address, its lines ended by CR LF, must be longer than this.
inline constexpr int AddressMinLength = 10;

// The memo's text with its lines ended by CR LF, as the host has always received it.
QByteArray crlfAddress(const QByteArray &MemoText);
// crlfAddress(MemoText) is longer than AddressMinLength: a line break counts two.
bool addressComplete(const QByteArray &MemoText);

// A list entry's code: its last Length characters (name + "-" + code, or name, blanks, code).
QByteArray regionCode(const QByteArray &Entry, int Length);

// The entries chosen in the four lists (empty: none chosen).
struct RegionChoice {
    QByteArray province;
    QByteArray regency;
    QByteArray district;
    QByteArray village;
};

// "002", the province's, regency's, district's and village's codes (their last 2, 4, 6 and 8
// characters) each padded with blanks to 10 (an empty entry: 10 blanks; a longer code is cut),
// then the CR LF address with every LF made a blank.
QByteArray locationData48(const RegionChoice &Choice, const QByteArray &MemoText);

} // namespace locationrequest
