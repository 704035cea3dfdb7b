#pragma once

// The program's message box. Every message to the cashier goes through ShowMessageCode;
// the code's kind letter chooses icon, buttons and caption, the number a preset wording.
// Tests script it through dialogHook.h.

#include "common/messageCodes.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QScrollArea;

class TF_EMessage : public QDialog
{
    Q_OBJECT
public:
    explicit TF_EMessage(QWidget *parent = nullptr);

    // Fields, filled in before the box is shown.
    QByteArray MessageCode; // text of the code label, e.g. "U02:I-TR:10"
    QByteArray MessageText;
    QByteArray MessageCaption;
    quint8 ResultTag = MessageButton::OK;
    bool CloseAllowed = false;

    void FormShow();
    void HideIcons();
    void SetOkOnly(bool value);
    void SetNoButtons(bool value);

    QLabel *txtCapt;
    QLabel *txtCode;
    QLabel *txtMsg;
    QScrollArea *txtScroll;
    QLabel *im1;
    QLabel *im2;
    QLabel *im3;
    QLabel *im4;
    QPushButton *cmdYa;
    QPushButton *cmdTidak;
    QPushButton *cmdOK;

public slots:
    void cmdYaClick();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The box grows to its text, up to the screen; beyond that the text scrolls.
    void fitToText();
    void layOut(int TextWidth, int TextHeight);
    bool FormCloseQuery() const { return CloseAllowed; }
};

// A message box or a standard dialog's box (not a screen that happens to be modal).
bool IsBox(const QWidget *Window);
// Whether such a box is up: timed work waits for the cashier's answer.
bool BoxIsUp();

// Shows the box for a message code modally and returns the Tag of the button that closed
// it: MessageButton::Ya (0), Tidak (1) or OK (2). Caption empty: the kind's default.
quint8 ShowMessageCode(const QByteArray &Code, quint8 Number, const QByteArray &Text,
                       const QByteArray &Caption = QByteArray());

// The box for a numbered failure of a request; Number is read from NumberText's third
// character on.
quint8 ShowResponseError(const QByteArray &Code, const QByteArray &NumberText,
                         const QByteArray &Text, const QByteArray &Caption = QByteArray());
