/*
 * Tests text character by character for what may enter the separated layouts, and words the
 * refusal. Search and message share one control character test, so the message names the reason
 * the search stopped.
 */
#include "common/typedTextRules.h"

bool isControlCharacter(QChar Ch)
{
    const char16_t c = Ch.unicode();
    // 0x80 to 0x9F lie inside Latin-1, so the 0xFF limit alone would let them through.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

qsizetype refusedCharacterAt(QStringView Text, QStringView Refused)
{
    for (qsizetype i = 0; i < Text.size(); ++i) {
        // The wire carries one Latin-1 byte per character; anything else would go out as "?".
        if (isControlCharacter(Text[i]) || Text[i].unicode() > 0xFF || Refused.contains(Text[i]))
            return i;
    }
    return -1;
}

QByteArray refusedCharacterMessage(const QString &Field, QChar Ch)
{
    // The control test comes first: a tab fits in Latin-1 and would otherwise land raw in the
    // message.
    const QByteArray what = isControlCharacter(Ch)   ? QByteArray("kontrol")
                            : Ch.unicode() > 0xFF ? QByteArray("khusus")
                                                  : QString(Ch).toLatin1();
    return Field.toLatin1() + " tidak boleh mengandung karakter " + what + " !";
}

QString digitsOnly(QStringView Text)
{
    QString out;
    out.reserve(Text.size());
    for (const QChar ch : Text) {
        // A plain range, because QChar::isDigit also accepts other scripts' digits; "08-12" gives
        // "0812".
        if (ch >= u'0' && ch <= u'9')
            out.append(ch);
    }
    return out;
}

QString withoutControlCharacters(QStringView Text)
{
    QString out;
    out.reserve(Text.size());
    for (const QChar ch : Text) {
        if (!isControlCharacter(ch))
            out.append(ch);
    }
    return out;
}
