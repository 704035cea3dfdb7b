/*
 * Turns a product code, a prepaid menu tag or an airtime provider name into an entry number, and
 * an entry number into its endpoint text. A product code goes through the exact list, then the
 * digit patterns, then a comparison by value, and the first hit ends the search. Nothing here
 * keeps state, so the lookups can be called in any order.
 */
#include "host/serviceEntries.h"

#include "common/uConnectionState.h"

#include <cstddef>

namespace
{

struct ProductEntry {
    const char *code; // six characters; 'X' matches any digit
    int entry;
};

constexpr ProductEntry exactCodes[] = {
    {"100301", 1},  {"100311", 3},  {"520011", 4},  {"104111", 4},  {"212111", 8},  {"204111", 9},
    {"206111", 10}, {"206121", 10}, {"520071", 10}, {"520081", 10}, {"520091", 10}, {"520021", 16},
    {"520041", 17}, {"520051", 17}, {"520061", 17}, {"560011", 19}, {"102111", 20}, {"208011", 22},
    {"208021", 22}, {"208031", 22}, {"208041", 22}, {"540011", 23}, {"560041", 23}, {"540021", 24},
    {"520031", 25}, {"550011", 28}, {"550021", 28}, {"550031", 28}, {"550051", 28}, {"201111", 29},
    {"560031", 29}, {"560051", 29}, {"550041", 30}, {"209111", 34},
};

// No code of the exact list fits one of these patterns. For example, "561221" fits "56XX21" and
// gives 29.
constexpr ProductEntry patterns[] = {
    {"77XXX1", 15},
    {"78XXX1", 31},
    {"57XXX1", 29},
    {"56XX21", 29},
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool matches(const char *pattern, const QByteArray &code)
{
    // The loop indexes six characters without a check of its own, so other lengths must leave
    // here.
    if (code.size() != 6)
        return false;
    for (int i = 0; i < 6; ++i) {
        if (pattern[i] == 'X' ? !isDigit(code[i]) : pattern[i] != code[i])
            return false;
    }
    return true;
}

} // namespace

int ServiceEntryForProduct(const QByteArray &productCode)
{
    const QByteArray code = productCode.trimmed();
    for (const ProductEntry &p : exactCodes) {
        if (code == p.code)
            return p.entry;
    }
    for (const ProductEntry &p : patterns) {
        if (matches(p.code, code))
            return p.entry;
    }
    // "400419" gives WaterLow and "400420" WaterHigh; "40A111" fails the conversion and ends as
    // None.
    if (code.startsWith('4')) {
        bool ok = false;
        const long value = code.toLong(&ok);
        if (ok && value < 400420)
            return ServiceEntry::WaterLow;
        // 400420 itself goes with the codes above it.
        if (ok && value >= 400420)
            return ServiceEntry::WaterHigh;
    }
    return ServiceEntry::None;
}

int ServiceEntryForPrepaidTag(int tag)
{
    switch (tag) {
    case 1:
        return ServiceEntry::ElectricityPrepaid;
    case 2:
        return ServiceEntry::ElectricityNonBill;
    case 3:
        return ServiceEntry::ElectricityPrepaid2;
    default:
        return ServiceEntry::None;
    }
}

int ServiceEntryForAirtimeProvider(const QByteArray &provider)
{
    // Compared byte for byte: unlike the product code, the name is not trimmed first.
    return provider == "WIFI ID" ? ServiceEntry::WifiId : ServiceEntry::Airtime;
}

QByteArray ServiceEndpointOf(int entry)
{
    // The entry is itself the index, so element 0 is not handed out and the array must reach index
    // ServiceEndpointCount.
    if (entry < 1 || entry > ServiceEndpointCount)
        return QByteArray();
    return ServiceEndpoints[std::size_t(entry)];
}
