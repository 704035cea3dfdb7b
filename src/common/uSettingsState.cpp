/*
 * Maps the paper setting to a layout code and a height divisor through one table and stores the
 * results in the shared settings variables. The getters and ApplyPaperSetting share one index
 * lookup, so they agree on how an unknown paper is treated.
 */
#include "common/uSettingsState.h"

namespace
{

// Layout code and height divisor of the papers "0" to "3".
struct PaperRow {
    int fontSize;
    int heightDivisor;
};
constexpr PaperRow PaperTable[4] = {{10, 2}, {8, 3}, {6, 4}, {4, 4}};

// Any paper other than "1" to "3" takes the layout of "0".
int paperIndex(const QByteArray &Paper)
{
    // Also keeps the table index within 0 to 3; empty or longer text such as "12" gives row 0.
    if (Paper.size() != 1 || Paper.at(0) < '0' || Paper.at(0) > '3')
        return 0;
    return Paper.at(0) - '0';
}

} // namespace

int PaperFontSize(const QByteArray &Paper)
{
    return PaperTable[paperIndex(Paper)].fontSize;
}

int PaperHeightDivisor(const QByteArray &Paper)
{
    return PaperTable[paperIndex(Paper)].heightDivisor;
}

void ApplyPaperSetting(const QByteArray &Paper)
{
    PaperSetting = Paper;
    const int i = paperIndex(Paper);
    ReceiptFontSize = PaperTable[i].fontSize;
    // The cast keeps the fraction: 278 with paper "2" gives 278 / 4 = 69.5, not 69.
    ReceiptPaperHeight = static_cast<double>(FullPaperHeight) / PaperTable[i].heightDivisor;
}

void ResetSettingsState()
{
    ConfigServerAddress.clear();
    ConfigServerPort.clear();
    ConfigServer1.clear();
    ConfigServer2.clear();
    ConfigServer3.clear();
    ConfigServer4.clear();
    ConnectionChoice.clear();
    PaperSetting.clear();
    ReceiptFontSize = 0;
    FullPaperHeight = 278;
    ReceiptPaperHeight = 0;
    ReceiptGrouping.clear();
    PrinterMode.clear();
    ReadTimeoutMs = 60000;
    PanValue = "00";
    MerchantType.clear();
    PdamGroupCounter = 0;
}
