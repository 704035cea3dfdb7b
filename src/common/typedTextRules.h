// The pure rule of typed text that goes into the host's separated layouts, shared by the edits'
// check (typedText.h) and the request builders below the widgets.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>

// The separators of the host's layouts (fields 48, 61 and the login profile).
inline constexpr QStringView LayoutSeparators = u"|#";

// A control character (C0, DEL or C1).
bool isControlCharacter(QChar Ch);
// Where Text holds its first character of Refused, control character or character beyond
// Latin-1; -1 when none.
qsizetype refusedCharacterAt(QStringView Text, QStringView Refused = LayoutSeparators);
// "<Field> tidak boleh mengandung karakter <c> !", or "... karakter kontrol !", or "... karakter
// khusus !" for one beyond Latin-1.
QByteArray refusedCharacterMessage(const QString &Field, QChar Ch);
QString digitsOnly(QStringView Text);
QString withoutControlCharacters(QStringView Text);
