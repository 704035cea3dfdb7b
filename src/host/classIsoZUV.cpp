/*
 * Holds the host's field definitions and builds from them one table that the messages of this
 * dialect start on. The first message constructed triggers the building; later ones get the same
 * table by reference, which is why it must stay alive and unchanged for as long as messages exist.
 * The same definitions can also be written onto a single message's own elements.
 */
#include "host/classIsoZUV.h"

namespace
{

// A positive lengthCode is a width and a negative one a count of length digits: 6 means six
// characters, LL (-2) a two-digit prefix before the value.
struct FieldDef {
    int number;
    const char *name;
    qint32 lengthCode;
};

constexpr qint32 LL = LengthCodeLLVar;
constexpr qint32 LLL = LengthCodeLLLVar;

// The host's field table. Fixed fields keep the reset padding ('0' on the left) unless set
// below.
constexpr FieldDef FieldTable[] = {
    {0, "mti", 0},
    {1, "bitmap", 0},
    {2, "pan", LL},
    {3, "processing code", 6},
    {4, "transaction amount", 12},
    {5, "Settlement amount", 12},
    {7, "transmisi date-time", 10},
    {11, "stan", 6},
    {12, "local time", 6},
    {13, "local date", 4},
    {14, "expired date", 4},
    {15, "settlement date", 4},
    {18, "merchant type", 4},
    {22, "pin logon", 3},
    {24, "NII", 3},
    {28, "Admin fee", 8},
    {32, "CA Code", LL},
    {35, "track 2 data", LL},
    {37, "RRN", 12},
    {39, "response code", 2},
    {40, "Service restriction code", 3},
    {41, "Terminal ID", 8},
    {42, "Terminal Code", 15},
    {43, "Terminal Location", 40},
    {45, "Track 1 data", LL},
    {46, "additional data 0 - private", LLL},
    {47, "additional data 0 - private", LLL},
    {48, "additional data 1 - private", LLL},
    {49, "currency code", 3},
    {55, "Reserved ISO", LLL},
    {56, "Reserved ISO", LLL},
    {60, "OriSTAN Settle", LLL},
    {61, "Verification ID", LLL},
    {62, "Screen&Receipt Fmt", LLL},
    {63, "S/W Format Code", LLL},
    {70, "network manajement", 3},
    {90, "ori data element", 42},
    {92, " \tFile security code", 2},
    {102, "source account", LL},
    {103, "destination account", LLL},
    {119, "private-0", LLL},
    {120, "private-1", LLL},
    {121, "private-2", LLL},
    {122, "private-3", LLL},
    {123, "private-4", LLL},
    {124, "private-5", LLL},
    {125, "private-6", LLL},
    {127, "authentication", LLL},
};

// Names, length codes and padding of the dialect's fields onto a table of 129 elements.
void applyFieldTable(TBitElements &elements)
{
    for (const FieldDef &def : FieldTable) {
        TBitElement *element = elements.GetElement(def.number);
        if (!element)
            continue;
        // fromRawData does not copy, which is sound here because the names are string literals and
        // live as long as the program.
        element->ElementName = QByteArray::fromRawData(def.name, qsizetype(qstrlen(def.name)));
        element->LengthCode = def.lengthCode;
    }
    if (TBitElement *element = elements.GetElement(2))
        element->PadChar = '0';
    if (TBitElement *element = elements.GetElement(35)) {
        element->PadSide = PadSideRight;
        element->PadChar = '0';
    }
    // Field 42 is 15 wide and left-aligned, so a value of 10 characters is followed by 5 blanks.
    if (TBitElement *element = elements.GetElement(42)) {
        element->PadSide = PadSideRight;
        element->PadChar = ' ';
    }
}

// Every message of the dialect shares this table, made once.
const TBitElements &dialectTable()
{
    // A function-local static is initialised once, on first use, and lives until the program ends,
    // so it outlives ordinary messages as sharing demands.
    static const TBitElements table = [] {
        TBitElements elements;
        // Numbers 0 to 128 make 129 elements, exactly ShareLimit; one more and each message would
        // copy the table instead of sharing it.
        for (int n = 0; n <= 128; ++n)
            elements.AddElement();
        applyFieldTable(elements);
        return elements;
    }();
    return table;
}

} // namespace

TIsoZUV::TIsoZUV() : TIso8583(dialectTable()) {}

void TIsoZUV::InitFieldTable()
{
    // Going through the message's own elements leaves the shared table alone; useful after
    // ResetElements, whose fresh elements carry no dialect definitions.
    applyFieldTable(Elements);
}
