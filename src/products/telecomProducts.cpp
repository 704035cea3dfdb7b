/*
 * Finds a product code's brand in a fixed table and builds the inquiry payload.
 */
#include "products/telecomProducts.h"

#include "vkunit/vkStrings.h"

namespace
{

struct BrandCode {
    const char *code;
    TelecomBrand brand;
};

constexpr BrandCode Brands[] = {
    {"520011", TelecomBrand::Telkom}, {"520021", TelecomBrand::Halo},
    {"102111", TelecomBrand::Matrix}, {"550041", TelecomBrand::Xplore},
    {"560031", TelecomBrand::Smart},  {"550051", TelecomBrand::Esia},
};

} // namespace

TelecomBrand telecomBrand(const QByteArray &Code)
{
    for (const BrandCode &b : Brands) {
        if (Code == b.code)
            return b.brand;
    }
    return TelecomBrand::None;
}

QByteArray telecomPayload(const QByteArray &CustomerId)
{
    // The fixed width keeps "00" at positions 21 and 22: "08123" is followed by 15 blanks.
    return PadRight(CustomerId, 20) + "00";
}
