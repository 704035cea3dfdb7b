/*
 * Answers message boxes and standard dialogs from two queues that a test fills, and records what
 * was asked and what went back. One hook object holds the queues, the records and the callback,
 * and the static methods of both script classes work on it. A request starts with a default
 * answer, takes the front of its queue if that fits, is recorded, and returns to the caller. The
 * queues and records outlive a single test function until clear() is called on each class.
 */
#include "scriptedDialogs.h"

#include <QTest>

#include <deque>

namespace
{

// A tag other than Ya and Tidak reads as "OK"; {Ya, Tidak} gives "Ya/Tidak".
QByteArray buttonNames(const QList<quint8> &tags)
{
    QByteArrayList names;
    for (quint8 tag : tags)
        names << (tag == MessageButton::Ya ? "Ya" : tag == MessageButton::Tidak ? "Tidak" : "OK");
    return names.join('/');
}

class ScriptHook : public DialogHook
{
public:
    std::deque<quint8> messageAnswers;
    std::deque<DialogAnswer> dialogAnswers;
    QList<ShownMessage> messages;
    QList<ShownDialog> dialogs;
    std::function<void(const ShownDialog &)> dialogSeen;

    quint8 messageBox(const MessageBoxContent &content) override
    {
        ShownMessage shown;
        // Assigning through the base reference copies the content part and leaves result to be set
        // below.
        static_cast<MessageBoxContent &>(shown) = content;
        // The harmless answer: "no" to a question, else the only button.
        shown.result = content.buttons.contains(MessageButton::Tidak) ? MessageButton::Tidak
                                                                      : MessageButton::OK;
        const QByteArray what =
            content.label + " \"" + content.text + "\" [" + buttonNames(content.buttons) + "]";
        if (messageAnswers.empty()) {
            // qFail records the failure and returns, so the default chosen above still goes back
            // to the caller.
            QTest::qFail(("message box with no queued answer: " + what).constData(), __FILE__,
                         __LINE__);
        } else {
            const quint8 answer = messageAnswers.front();
            // The answer leaves the queue even when this box does not offer it, so a wrong one is
            // not tried again on the next box.
            messageAnswers.pop_front();
            if (content.buttons.contains(answer))
                shown.result = answer;
            else
                QTest::qFail(("queued answer " + buttonNames({answer}) +
                              " is not a button of the message box " + what)
                                 .constData(),
                             __FILE__, __LINE__);
        }
        messages << shown;
        return shown.result;
    }

    DialogAnswer standardDialog(const DialogRequest &request) override
    {
        ShownDialog shown;
        static_cast<DialogRequest &>(shown) = request;
        // Cancel when offered, Ok when the request lists no buttons, else the last one listed:
        // {Yes, No} gives No.
        shown.answer.button = request.buttons.contains(QMessageBox::Cancel) ? QMessageBox::Cancel
                              : request.buttons.isEmpty()                   ? QMessageBox::Ok
                                                          : request.buttons.last();
        // Indexed by the numeric value of request.kind: the order must follow that enum, and a new
        // kind needs its name here.
        static const char *const kinds[] = {"confirmation", "information", "abort/retry/ignore",
                                            "input box",    "open file",   "save file",
                                            "print"};
        const QString what =
            QStringLiteral("%1 \"%2\" \"%3\"")
                .arg(QLatin1String(kinds[int(request.kind)]), request.caption, request.text);
        if (dialogAnswers.empty()) {
            QTest::qFail(
                qPrintable(QStringLiteral("standard dialog with no queued answer: ") + what),
                __FILE__, __LINE__);
        } else {
            const DialogAnswer answer = dialogAnswers.front();
            dialogAnswers.pop_front();
            // Button and text are taken together: when the button is refused, the queued text is
            // dropped with it.
            if (request.buttons.contains(answer.button))
                shown.answer = answer;
            else
                QTest::qFail(qPrintable(QStringLiteral("queued button %1 is not offered by the ")
                                            .arg(int(answer.button)) +
                                        what),
                             __FILE__, __LINE__);
        }
        // Recorded before the callback runs, so a callback that asks DialogScript::last() finds
        // this dialog.
        dialogs << shown;
        if (dialogSeen)
            dialogSeen(shown);
        return shown.answer;
    }
};

ScriptHook &script()
{
    // Built at the first call, so install() can run from a header variable's initialiser before
    // main, whatever order the source files are initialised in.
    static ScriptHook hook;
    return hook;
}

} // namespace

bool MessageScript::install()
{
    setDialogHook(&script());
    return true;
}

void MessageScript::suspend()
{
    // The queues and records stay, and resume() carries on with them.
    setDialogHook(nullptr);
}

void MessageScript::resume()
{
    setDialogHook(&script());
}

void MessageScript::queue(quint8 resultTag)
{
    script().messageAnswers.push_back(resultTag);
}

void MessageScript::queue(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Yes:
        queue(MessageButton::Ya);
        break;
    case QMessageBox::No:
        queue(MessageButton::Tidak);
        break;
    case QMessageBox::Ok:
        queue(MessageButton::OK);
        break;
    default:
        // Nothing is queued in this case, so pending() does not change.
        QTest::qFail("the message box has only Yes, No and Ok", __FILE__, __LINE__);
    }
}

int MessageScript::pending()
{
    return int(script().messageAnswers.size());
}

QList<ShownMessage> MessageScript::shown()
{
    return script().messages;
}

ShownMessage MessageScript::last()
{
    return script().messages.isEmpty() ? ShownMessage() : script().messages.last();
}

void MessageScript::clear()
{
    // The hook stays installed, so a later box without an answer still fails the test. The queue
    // of DialogScript is not touched.
    script().messageAnswers.clear();
    script().messages.clear();
}

void DialogScript::queue(QMessageBox::StandardButton button, const QString &text)
{
    script().dialogAnswers.push_back(DialogAnswer{button, text});
}

void DialogScript::queueText(const QString &text)
{
    queue(QMessageBox::Ok, text);
}

void DialogScript::queueFile(const QString &path)
{
    queue(QMessageBox::Ok, path);
}

void DialogScript::queueCancel()
{
    queue(QMessageBox::Cancel);
}

int DialogScript::pending()
{
    return int(script().dialogAnswers.size());
}

QList<ShownDialog> DialogScript::shown()
{
    return script().dialogs;
}

ShownDialog DialogScript::last()
{
    return script().dialogs.isEmpty() ? ShownDialog() : script().dialogs.last();
}

void DialogScript::whileShown(std::function<void(const ShownDialog &)> Seen)
{
    // There is one callback at a time: a second call replaces the first, and an empty function
    // turns it off.
    script().dialogSeen = std::move(Seen);
}

void DialogScript::clear()
{
    // A callback often captures locals of a test function, which are gone by the time a later test
    // shows a dialog.
    script().dialogSeen = {};
    script().dialogAnswers.clear();
    script().dialogs.clear();
}
