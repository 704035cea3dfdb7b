#pragma once

// The fixed-width private-data record that transaction answers carry in field 48, one
// element per item: product code, language, unique numbers, then ten fixed items.

#include "host/classIso8583.h"

#include <QList>

using TInputParamZUV = QList<QByteArray>;

class TColZUV : public TIso8583
{
public:
    explicit TColZUV(int uniqueCount);

    // Lays the record out for uniqueCount unique numbers (ItemCount = uniqueCount + 12).
    void BuildLayout(int uniqueCount);

    // Cuts a field 48 into the items and fills the named fields, values as cut (no trimming).
    void ParsePrivateData(const QByteArray &text);

    int FixedItemCount = 12;
    int UniqueCount = 0;
    int ItemCount = 0;
    QByteArray ProductCode;
    QByteArray Language;
    TInputParamZUV UniqueNumbers;
    QByteArray BuyFlag;
    QByteArray JenisPay;
    QByteArray TransDate;
    QByteArray TransTime;
    QByteArray CustomerName;
    QByteArray Amount;
    QByteArray AdminFee;
    QByteArray Reference1;
    QByteArray Reference2;
    QByteArray RecId;
};
