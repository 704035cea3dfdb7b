#pragma once

// One ISO 8583 message as a table of data elements: 0 is the MTI, 1 the bitmap, 2 to 128 the
// fields. The model packs the table to wire text and reads it back; field sizes come from a
// dialect (TIsoZUV), framing and translation from the exchange layer. Pack refuses what the
// wire cannot carry; Unpack reads what it can and says whether the message was whole.

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <vector>

// Length codes: above 0 a fixed width; below 1 a variable length with that many length digits.
constexpr qint32 LengthCodeRaw = 0;
constexpr qint32 LengthCodeLLVar = -2;
constexpr qint32 LengthCodeLLLVar = -3;

// Pad sides of fixed-width elements.
constexpr quint8 PadSideLeft = 0;  // fill on the left, value right-aligned
constexpr quint8 PadSideRight = 1; // fill on the right, value left-aligned

class TBitElement
{
public:
    TBitElement();
    virtual ~TBitElement();

    // Copies every field of the source element.
    virtual void Assign(const TBitElement &source);

    bool Present = false;
    QByteArray ElementName;
    QByteArray ElementValue;
    qint32 LengthCode = LengthCodeRaw;
    quint8 PadSide = PadSideLeft;
    char PadChar = '0';

    // Where an unpacked value lies in the received text while it has not been read yet
    // (RawOffset -1: ElementValue holds the value).
    qsizetype RawOffset = -1;
    qsizetype RawLength = 0;
};

// The elements of a message. Unpacked values stay offsets into the received text until an
// element is asked for: only the texts that are read are made. A message of a dialect shares the
// dialect's table and holds copies only of the elements it touched.
class TBitElements
{
public:
    // Appends a fresh element; the pointer stays valid until the next AddElement or clear().
    TBitElement *AddElement();
    // The element at a 0-based index with its value made, nullptr when there is none. The
    // pointer stays valid as AddElement's. The const form of an element never touched is the
    // shared table's.
    TBitElement *GetElement(int index);
    const TBitElement *GetElement(int index) const;

    // A shared table holds its own elements: share() copies one that does not.
    int count() const { return int(m_table ? m_table->m_items.size() : m_items.size()); }
    void clear();

private:
    friend class TIso8583;

    // Tables a message can share hold at most this many elements.
    static constexpr int ShareLimit = 129;

    // Starts on table, which must outlive these elements; a table that cannot be shared is
    // copied.
    void share(const TBitElements &table);
    // Copies every shared element, touched or not, into the own list.
    void unshare();
    // The element as it is, its value possibly still an offset.
    const TBitElement *peek(int index) const;
    // The element to write, copied from the shared table on first touch. Touching moves the
    // touched elements until pin().
    TBitElement *touch(int index) const;
    // Makes room for every element, so that no later touch moves one a caller holds.
    void pin() const;
    // Room for that many more touched elements.
    void reserve(int more) const;
    // The value without making it.
    QByteArrayView valueOf(const TBitElement &element) const;
    // Makes every pending value, then keeps text as the one the offsets point into.
    void adopt(const QByteArray &text);
    void make(TBitElement &element) const;

    // Every element, or with a shared table the touched ones.
    mutable std::vector<TBitElement> m_items;
    const TBitElements *m_table = nullptr;
    // With a shared table: 1 + the touched element's place in m_items, 0 when untouched.
    mutable std::array<quint8, ShareLimit> m_touched{};
    QByteArray m_raw;
};

// Why Pack gave no text: the element that does not fit the wire (0: the whole message, whose
// length must fit its two bytes), the size it has and the most its place can carry.
struct PackFault {
    int field = -1;
    qsizetype size = 0;
    qsizetype limit = 0;
    // "field 48: 1001 bytes, at most 999".
    QByteArray describe() const;
};

class TIso8583
{
public:
    TIso8583();
    virtual ~TIso8583();

protected:
    // Starts on a dialect's table of elements, shared: it must outlive the message.
    explicit TIso8583(const TBitElements &table);

public:

    // Drops every element and appends FieldCount + 1 fresh ones.
    void ResetElements();

    // Stores the text; the element is present when the text has more than blanks and controls.
    void SetBit(int n, const QByteArray &text);
    // The element's value, empty when never set or out of range.
    QByteArray GetBit(int n) const;

    static bool UpdatePresent(TBitElement &element);
    // The element's wire form: empty when not present, else padded or length-prefixed.
    static QByteArray FormatElement(const TBitElement &element);

    // The wire text: 2-byte big-endian length (counting itself) + MTI + bitmap + fields.
    // The MTI is mti when not empty, else the one of mtiType. Element 0 is never read.
    // Gives an empty text, and says why in fault, when a present value does not fit: a
    // variable-length value longer than its length digits can count, a fixed-width value
    // longer than its width, or a body too long for the 2-byte length.
    void Pack(quint8 mtiType, const QByteArray &mti, QByteArray &text) const;
    QByteArray Pack(quint8 mtiType, const QByteArray &mti = QByteArray()) const;
    QByteArray Pack(quint8 mtiType, const QByteArray &mti, PackFault *fault) const;

    // Reads a body without length header into the elements; never reads past its end. True
    // when the message was whole: MTI, a bitmap of hex digits and every field the bitmap names
    // lay within the text, each a field of the dialect with a length prefix of digits.
    // Otherwise the values are read as far as the text goes and CutField names the first
    // element that could not be read whole (0 the MTI, 1 the bitmap).
    bool Unpack(const QByteArray &text);
    int CutField = -1;

    // 1-based position of the n-th occurrence of subText, each search starting one character
    // behind the previous hit; 0 when there are fewer than n.
    static int FindNthOccurrence(const QByteArray &subText, const QByteArray &text, int n);

    // The MTI of an MTI type; "9994" for the types without one.
    static QByteArray mtiForType(quint8 mtiType);

    int FieldCount = 128;
    TBitElements Elements;
    QByteArray RawMessage;
};
