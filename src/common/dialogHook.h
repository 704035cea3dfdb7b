#pragma once

// Test hook of the message box and the standard dialogs.
//
// Without a hook (production), ShowMessageCode, ShowResponseError and the routines of
// standardDialogs.h show real modal dialogs. A test installs a hook with setDialogHook();
// from then on every message box and standard dialog goes to the hook instead of the screen,
// and the hook's answer comes back to the caller as if the cashier had clicked it.
//
// Tests normally do not implement DialogHook themselves: tests/support/scriptedDialogs.h
// installs a ready-made one (MessageScript for message boxes, DialogScript for the standard
// dialogs) that takes queued answers, records every dialog shown, and fails the running test
// at once, instead of waiting, when a dialog comes up with no answer queued.

#include "common/messageCodes.h"

#include <QMessageBox>
#include <QString>

enum class DialogKind {
    Confirm,          // OK and Cancel, e.g. "Cetak Rekening ?"
    Information,      // OK
    Warning,          // OK, with the warning icon
    AbortRetryIgnore, // the updater's failed-download question
    InputText,        // input box: caption, prompt, default text
    OpenFile,         // file chooser for reading
    SaveFile,         // file chooser for writing
    Print             // printer dialog
};

struct DialogRequest {
    DialogKind kind = DialogKind::Confirm;
    QString caption;
    QString text;   // message or prompt
    QString value;  // default input text, or the starting folder or file of a chooser
    QString filter; // file chooser's filter
    QList<QMessageBox::StandardButton> buttons; // buttons offered
};

struct DialogAnswer {
    QMessageBox::StandardButton button = QMessageBox::Cancel;
    QString text; // the typed text or chosen file name (with button Ok)
};

class DialogHook
{
public:
    virtual ~DialogHook() = default;
    // Returns the Tag of the button "clicked" (see MessageButton).
    virtual quint8 messageBox(const MessageBoxContent &content) = 0;
    virtual DialogAnswer standardDialog(const DialogRequest &request) = 0;
};

// Installs the hook (nullptr removes it). The hook is not owned.
void setDialogHook(DialogHook *hook);
DialogHook *dialogHook();
