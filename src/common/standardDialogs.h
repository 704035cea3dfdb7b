#pragma once

// The standard dialogs that do not go through the message box: the payment confirmation
// "Cetak Rekening ?", the updater's boxes, the input box, the file choosers and the printer
// dialog. Scripted in tests through dialogHook.h like the message box. Their texts show as
// plain text: some come from a server (the release notes of an update).

#include <QByteArray>
#include <QMessageBox>
#include <QString>

class PagePrinter;
class QWidget;

// Question with OK and Cancel; true for OK.
bool confirmOkCancel(const QByteArray &text, QWidget *parent = nullptr);
// Information with OK.
void showInformation(const QByteArray &text, QWidget *parent = nullptr);
// Warning with OK.
void showWarning(const QByteArray &text, QWidget *parent = nullptr);
// Question with Abort, Retry and Ignore; returns the button chosen.
QMessageBox::StandardButton askAbortRetryIgnore(const QByteArray &text, QWidget *parent = nullptr);
// Input box: the typed text, or defaultText when cancelled.
QByteArray inputBox(const QByteArray &caption, const QByteArray &prompt,
                    const QByteArray &defaultText, QWidget *parent = nullptr);
// File choosers: the chosen path, empty when cancelled.
QString chooseOpenFileName(const QString &caption, const QString &startIn = QString(),
                           const QString &filter = QString(), QWidget *parent = nullptr);
QString chooseSaveFileName(const QString &caption, const QString &startIn = QString(),
                           const QString &filter = QString(), QWidget *parent = nullptr);
// Printer dialog for printer; true when confirmed.
bool runPrintDialog(PagePrinter *printer, QWidget *parent = nullptr);

// The width a window needs for its title bar to show Title whole: the text in a bold font and
// the window manager's buttons beside it, at most the screen's width.
int titleBarWidth(const QString &Title);
// The title a window's title bar shows: its own, else the program's name.
QString shownTitle(const QWidget *Window);
// Widens a window narrower than its title needs (a fixed size included), so that the title is
// not cut at its edge.
void keepTitleWhole(QWidget *Window);
