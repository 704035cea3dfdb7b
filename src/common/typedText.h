// Typed text that goes into the host's separated layouts: one check for every screen. An edit
// refuses, typed or pasted, the characters its screen names, every control character and every
// character beyond Latin-1, and says so through the screen's report, naming the field, with the
// focus back on the edit; the same check runs once more before a request, for text that reached
// an edit another way.
//
//   guardTypedText(txtUserID, "Kode Petugas", messageBoxReport("F01:I-TR"),
//                  {.refused = u"|", .dropControls = true});
//   keepDigitsOnly(txtNoHp);                        // a paste keeps only its digits
//   if (!checkTypedText({{txtUserID, "Kode Petugas", u"|"}}, report))
//       return;                                     // nothing is sent
#pragma once

#include "common/typedTextRules.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <functional>

class QLineEdit;
class QPlainTextEdit;

// Shows a refusal to the cashier: a box, a message area, a line on the screen.
using TypedTextReport = std::function<void(const QByteArray &Message)>;

// The program's box with the screen's message code (number 100: the text as it is).
TypedTextReport messageBoxReport(const QByteArray &MessageCode);

struct TypedTextRule {
    QStringView refused = LayoutSeparators; // besides the control characters
    // Control characters silently left out of what is typed or pasted instead of refused
    // (the cashier code: a paste from a list or a sheet often ends in a tab or line break).
    bool dropControls = false;
};

// Installs the check on Edit (an earlier validator of Edit still runs after it): a change the
// cashier makes that would put a refused character in is undone and reported, once; Field
// names the edit. Text the program sets is not changed here (checkTypedText refuses it).
void guardTypedText(QLineEdit *Edit, const QString &Field, TypedTextReport Report,
                    TypedTextRule Rule = {});

// The same on a memo (an address, say), whose line breaks are its own and pass: a change that
// would put a refused character in is undone whole, as a line edit's would be.
void guardTypedText(QPlainTextEdit *Memo, const QString &Field, TypedTextReport Report,
                    TypedTextRule Rule = {});

// Edit takes digits only; whatever is typed or pasted keeps just its digits.
void keepDigitsOnly(QLineEdit *Edit);

struct TypedField {
    QLineEdit *edit;
    QString name;
    QStringView refused = LayoutSeparators;
};

// Before a request: the first field whose text holds a refused character is reported, gets the
// focus, and the answer is false.
bool checkTypedText(const QList<TypedField> &Fields, const TypedTextReport &Report);
bool checkTypedText(QPlainTextEdit *Memo, const QString &Field, const TypedTextReport &Report,
                    QStringView Refused = LayoutSeparators);
