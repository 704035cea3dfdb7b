/*
 * Lays out a fixed-width record as consecutive elements and cuts a text along them. The elements
 * are numbered from 0 without gaps: two head items, the unique numbers, then the tail items.
 * ParsePrivateData takes the number of unique numbers from the text itself, rebuilds the layout
 * for it, and only then cuts and copies the values to the named fields.
 */
#include "host/classColZuv.h"

#include <algorithm>

namespace
{

struct ItemDef {
    const char *name;
    qint32 width;
    quint8 padSide;
    char padChar;
};

constexpr ItemDef HeadItems[] = {
    {"product code", 6, PadSideRight, ' '},
    {"language", 1, PadSideRight, '0'},
};

constexpr qint32 UniqueNumberWidth = 20;

// ParsePrivateData reads these by position, so a changed order needs the same change there. They
// take 144 characters; with the head and one unique number a full record has 171.
constexpr ItemDef TailItems[] = {
    {"buyflag", 1, PadSideRight, '0'},     {"jenispay", 1, PadSideRight, '0'},
    {"date", 8, PadSideRight, ' '},        {"time", 6, PadSideRight, ' '},
    {"name", 30, PadSideRight, ' '},       {"amount", 12, PadSideLeft, '0'},
    {"admin fee", 12, PadSideLeft, '0'},   {"reference1", 32, PadSideRight, ' '},
    {"reference2", 32, PadSideRight, ' '}, {"recid", 10, PadSideRight, ' '},
};

void define(TBitElement *element, const QByteArray &name, qint32 width, quint8 padSide,
            char padChar)
{
    element->ElementName = name;
    element->LengthCode = width;
    element->PadSide = padSide;
    element->PadChar = padChar;
}

void define(TBitElement *element, const ItemDef &def)
{
    // Borrows the literal without copying, which holds because the item tables point to static
    // text.
    define(element, QByteArray::fromRawData(def.name, qsizetype(qstrlen(def.name))), def.width,
           def.padSide, def.padChar);
}

// A digit character as its value, else 0.
int digitValue(const QByteArray &text, qsizetype index)
{
    // An empty product code makes the caller ask for index -1.
    if (index < 0 || index >= text.size())
        return 0;
    const char c = text.at(index);
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

} // namespace

TColZUV::TColZUV(int uniqueCount)
{
    UniqueCount = uniqueCount;
    // The 2 head and 10 tail items; must follow the sizes of both tables.
    FixedItemCount = 12;
    BuildLayout(uniqueCount);
}

void TColZUV::BuildLayout(int uniqueCount)
{
    UniqueCount = std::max(0, uniqueCount);
    ItemCount = UniqueCount + FixedItemCount;
    // Also drops the shared table the base constructor set up; otherwise the items would be added
    // behind its elements.
    Elements.clear();
    for (const ItemDef &def : HeadItems)
        define(Elements.AddElement(), def);
    for (int i = 1; i <= UniqueCount; ++i)
        define(Elements.AddElement(), "uniqueNumber-" + QByteArray::number(i), UniqueNumberWidth,
               PadSideRight, ' ');
    for (const ItemDef &def : TailItems)
        define(Elements.AddElement(), def);
}

void TColZUV::ParsePrivateData(const QByteArray &text)
{
    // The sixth character, the last of the product code, is the count. "ABCDE3" gives three unique
    // numbers at offsets 7, 27 and 47 and the tail at 67; "0", a non-digit or a short text still
    // lays out one.
    BuildLayout(std::max(1, digitValue(text, 5)));

    qsizetype pos = 0;
    for (int i = 0; i < Elements.count(); ++i) {
        TBitElement *element = Elements.GetElement(i);
        const qsizetype width = element->LengthCode;
        // A text ending inside an item leaves a shortened value, and the items behind it are
        // empty.
        element->ElementValue = pos < text.size() ? text.mid(pos, width) : QByteArray();
        // Blanks alone count as present here, unlike in SetBit.
        element->Present = !element->ElementValue.isEmpty();
        pos += width;
    }

    ProductCode = GetBit(0);
    Language = GetBit(1);

    // The count comes from the product code as read; a short text can announce more entries
    // than the layout holds, and those stay empty.
    const int announced = digitValue(ProductCode, ProductCode.size() - 1);
    UniqueNumbers.clear();
    // For the text "AB3" the layout holds one number but three are announced, giving three empty
    // entries. An announced 0 leaves the list empty.
    for (int i = 1; i <= announced; ++i)
        UniqueNumbers.append(i <= UniqueCount ? GetBit(1 + i) : QByteArray());

    // With three unique numbers the tail runs from element 5 to 14.
    const int tail = 2 + UniqueCount;
    BuyFlag = GetBit(tail);
    JenisPay = GetBit(tail + 1);
    TransDate = GetBit(tail + 2);
    TransTime = GetBit(tail + 3);
    CustomerName = GetBit(tail + 4);
    Amount = GetBit(tail + 5);
    AdminFee = GetBit(tail + 6);
    Reference1 = GetBit(tail + 7);
    Reference2 = GetBit(tail + 8);
    RecId = GetBit(tail + 9);
}
