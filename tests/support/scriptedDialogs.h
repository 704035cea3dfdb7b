#pragma once

#include <functional>

// Scripted message box and standard dialogs for tests.
//
// Including this header installs the script for the whole test program (before main), so
// no dialog in it ever waits for a click. Queue the answers before the code under test runs:
//
//     MessageScript::queue(MessageButton::Ya);          // or QMessageBox::Yes / No / Ok
//     DialogScript::queue(QMessageBox::Ok);             // "Cetak Rekening ?" confirmed
//     DialogScript::queueText("123456");                // input box typed and OK
//     DialogScript::queueFile(dir.filePath("a.txt"));   // file chooser
//     ... run the screen ...
//     QCOMPARE(MessageScript::last().label, QByteArray("U02:I-TR:10"));
//     QCOMPARE(MessageScript::shown().size(), 1);
//
// Each box takes the oldest answer of its own queue. A box shown with no answer queued, or
// answered with a button it does not offer, fails the running test at once (QTest::qFail)
// and gets the harmless default (Tidak / OK / Cancel), so the test never hangs.
// MessageScript::clear() and DialogScript::clear() (e.g. in init()) drop queued answers
// and records. A test that wants a real
// dialog on screen calls suspend(); resume() puts the script back.

#include "common/dialogHook.h"

#include <QList>

struct ShownMessage : MessageBoxContent {
    quint8 result = MessageButton::OK; // the Tag returned to the caller
};

struct ShownDialog : DialogRequest {
    DialogAnswer answer; // what was returned to the caller
};

class MessageScript
{
public:
    static bool install();
    static void suspend(); // removes the hook: real dialogs are shown
    static void resume();

    static void queue(quint8 resultTag);
    static void queue(QMessageBox::StandardButton button); // Yes -> Ya, No -> Tidak, Ok -> OK
    static int pending();
    static QList<ShownMessage> shown();
    static ShownMessage last(); // the latest box (a default one when none was shown)
    static void clear();        // queued answers and records
};

class DialogScript
{
public:
    static void queue(QMessageBox::StandardButton button, const QString &text = QString());
    static void queueText(const QString &text); // input box: typed text, OK
    static void queueFile(const QString &path); // file chooser: path chosen
    static void queueCancel();
    static int pending();
    static QList<ShownDialog> shown();
    static ShownDialog last();
    // Runs Seen for each standard dialog while it is shown, before its answer goes back.
    static void whileShown(std::function<void(const ShownDialog &)> Seen);
    static void clear();
};

// Installs the script when a test includes this header.
inline const bool scriptedDialogsInstalled = MessageScript::install();
