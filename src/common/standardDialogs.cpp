/*
 * Asks the cashier through modal boxes, an input box, file choosers and the printer dialog, or
 * passes the question to an installed hook. Each routine describes its dialog in a DialogRequest,
 * then checks dialogHook() before it creates a widget, so that with a hook no window appears and
 * the answer is turned into the same kind of result as a click. Message and input texts are
 * Latin-1 bytes on the caller's side, while file names stay QString. The width helpers at the end
 * keep window titles from being cut, here in messageBox and for other windows through
 * keepTitleWhole.
 */
#include "common/standardDialogs.h"

#include "common/dialogHook.h"
#include "common/pagePrinter.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QScreen>
#include <QSpacerItem>

#include <algorithm>

namespace
{

using Button = QMessageBox::StandardButton;

DialogRequest request(DialogKind kind, const QString &caption, const QString &text,
                      QList<Button> buttons)
{
    DialogRequest r;
    r.kind = kind;
    r.caption = caption;
    r.text = text;
    r.buttons = std::move(buttons);
    return r;
}

// The result is still null when the program has no active window; the dialog then opens without a
// parent.
QWidget *ownerOf(QWidget *parent)
{
    return parent ? parent : QApplication::activeWindow();
}

Button messageBox(QMessageBox::Icon icon, const DialogRequest &r, QWidget *parent)
{
    if (DialogHook *hook = dialogHook())
        return hook->standardDialog(r).button;
    QMessageBox box(icon, r.caption, r.text, QMessageBox::NoButton, ownerOf(parent));
    // Otherwise QMessageBox guesses the format, and text that looks like markup would be rendered
    // instead of shown as it is.
    box.setTextFormat(Qt::PlainText);
    // The box sizes itself to its text when shown: a short text ("Cetak Rekening ?") would cut
    // its title. A row as wide as the title keeps it whole.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        // The spacer lies inside the layout's margins, so they come off its width: a title needing
        // 300 with margins of 10 on each side takes a spacer of 280. It goes into a new row across
        // all columns, and the layout owns it.
        const QMargins margins = grid->contentsMargins();
        grid->addItem(new QSpacerItem(titleBarWidth(shownTitle(&box)) - margins.left() -
                                          margins.right(),
                                      0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    QMessageBox::StandardButtons buttons;
    for (Button b : r.buttons)
        buttons |= b;
    box.setStandardButtons(buttons);
    // The first button listed is the one Enter presses, so the order in each request matters: OK
    // for a confirmation, Abort for the download question. The list must not be empty.
    box.setDefaultButton(r.buttons.first());
    return Button(box.exec());
}

} // namespace

bool confirmOkCancel(const QByteArray &text, QWidget *parent)
{
    const DialogRequest r = request(DialogKind::Confirm, QString(), QString::fromLatin1(text),
                                    {QMessageBox::Ok, QMessageBox::Cancel});
    // Closing the box or pressing Escape counts as Cancel, so only a real OK gives true.
    return messageBox(QMessageBox::Question, r, parent) == QMessageBox::Ok;
}

void showInformation(const QByteArray &text, QWidget *parent)
{
    const DialogRequest r =
        request(DialogKind::Information, QString(), QString::fromLatin1(text), {QMessageBox::Ok});
    messageBox(QMessageBox::Information, r, parent);
}

void showWarning(const QByteArray &text, QWidget *parent)
{
    const DialogRequest r =
        request(DialogKind::Warning, QString(), QString::fromLatin1(text), {QMessageBox::Ok});
    messageBox(QMessageBox::Warning, r, parent);
}

QMessageBox::StandardButton askAbortRetryIgnore(const QByteArray &text, QWidget *parent)
{
    const DialogRequest r =
        request(DialogKind::AbortRetryIgnore, QString(), QString::fromLatin1(text),
                {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore});
    return messageBox(QMessageBox::Warning, r, parent);
}

QByteArray inputBox(const QByteArray &caption, const QByteArray &prompt,
                    const QByteArray &defaultText, QWidget *parent)
{
    DialogRequest r = request(DialogKind::InputText, QString::fromLatin1(caption),
                              QString::fromLatin1(prompt), {QMessageBox::Ok, QMessageBox::Cancel});
    r.value = QString::fromLatin1(defaultText);
    if (DialogHook *hook = dialogHook()) {
        const DialogAnswer answer = hook->standardDialog(r);
        // Cancelling gives back defaultText, so a caller cannot tell it from an unchanged text
        // that was accepted. An emptied and accepted text comes back empty.
        return answer.button == QMessageBox::Ok ? answer.text.toLatin1() : defaultText;
    }
    QInputDialog dialog(ownerOf(parent));
    dialog.setWindowTitle(r.caption);
    dialog.setLabelText(r.text);
    dialog.setTextValue(r.value);
    // Done after setLabelText, so that the label holding the prompt is among the children found.
    for (QLabel *label : dialog.findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    return dialog.exec() == QDialog::Accepted ? dialog.textValue().toLatin1() : defaultText;
}

static QString chooseFile(DialogKind kind, const QString &caption, const QString &startIn,
                          const QString &filter, QWidget *parent)
{
    DialogRequest r = request(kind, caption, QString(), {QMessageBox::Ok, QMessageBox::Cancel});
    r.value = startIn;
    r.filter = filter;
    if (DialogHook *hook = dialogHook()) {
        const DialogAnswer answer = hook->standardDialog(r);
        // Cancel gives an empty name, as the Qt choosers below do, so callers need one test for
        // both ways.
        return answer.button == QMessageBox::Ok ? answer.text : QString();
    }
    // A filter shows by its name ("FOTO(JPG,JPEG,PNG)"), not by the patterns that match every
    // case of its extensions.
    const QFileDialog::Options options = QFileDialog::HideNameFilterDetails;
    if (kind == DialogKind::OpenFile)
        return QFileDialog::getOpenFileName(ownerOf(parent), caption, startIn, filter, nullptr,
                                            options);
    return QFileDialog::getSaveFileName(ownerOf(parent), caption, startIn, filter, nullptr,
                                        options);
}

QString chooseOpenFileName(const QString &caption, const QString &startIn, const QString &filter,
                           QWidget *parent)
{
    return chooseFile(DialogKind::OpenFile, caption, startIn, filter, parent);
}

QString chooseSaveFileName(const QString &caption, const QString &startIn, const QString &filter,
                           QWidget *parent)
{
    return chooseFile(DialogKind::SaveFile, caption, startIn, filter, parent);
}

bool runPrintDialog(PagePrinter *printer, QWidget *parent)
{
    DialogRequest r =
        request(DialogKind::Print, QString(), QString(), {QMessageBox::Ok, QMessageBox::Cancel});
    if (printer)
        r.value = printer->printerName();
    // The hook is asked before the null check, so a test can answer this dialog without any
    // printer; on screen a missing printer counts as cancelled.
    if (DialogHook *hook = dialogHook())
        return hook->standardDialog(r).button == QMessageBox::Ok;
    if (!printer)
        return false;
    return printer->runDialog(ownerOf(parent));
}

int titleBarWidth(const QString &Title)
{
    // Measured in bold, which usually runs wider than the plain font, as the title bar's real font
    // is not asked for here.
    QFont font = QApplication::font();
    font.setBold(true);
    // The icon, the minimise, maximise and close buttons and the bar's margins.
    constexpr int Beside = 160;
    const int width = QFontMetrics(font).horizontalAdvance(Title) + Beside;
    const QScreen *screen = QGuiApplication::primaryScreen();
    // A title measuring 200 needs 360, but on a screen with 320 usable pixels the result is 320,
    // so no window is forced wider than the primary screen.
    return screen ? std::min(width, screen->availableGeometry().width()) : width;
}

QString shownTitle(const QWidget *Window)
{
    const QString own = Window->windowTitle();
    // The confirmations and notices above pass no caption, so their width is worked out from the
    // application's display name.
    return own.isEmpty() ? QGuiApplication::applicationDisplayName() : own;
}

void keepTitleWhole(QWidget *Window)
{
    // The maximum is raised before the minimum, so the minimum does not pass it on the way. A
    // window fixed at 200 that needs 360 ends up fixed at 360; limits that are already wide enough
    // stay as they are.
    const int needed = titleBarWidth(shownTitle(Window));
    if (Window->maximumWidth() < needed)
        Window->setMaximumWidth(needed);
    if (Window->minimumWidth() < needed)
        Window->setMinimumWidth(needed);
}
