// The frame the agent's administration screens share (mobile-app registration, deposit ticket,
// profile): the work form's header strip as "cntHeader", its close button as "BitBtn2" with the
// hint of the bottom strip, "&BATAL" beside it with no action, the screen's information box and
// the report of its typed-text check.
#pragma once

#include "shell/workForm.h"

#include "common/typedText.h"

#include <QByteArray>

class QPushButton;

class TAgentAdminForm : public TWorkForm
{
    Q_OBJECT
public:
    // MessageCode: the screen's information code ("U02:I-TR", "F02:I-TR").
    TAgentAdminForm(QWidget *parent, const QString &title, const char *MessageCode);

    QPushButton *BitBtn2; // "&TUTUP", the frame's close button
    QPushButton *buClear; // "&BATAL"

protected:
    // The screen's information box, number 100: the text as it is.
    void info(const QByteArray &Text) const;
    TypedTextReport typedTextReport() const;
    // Margins of the screen's own layout that leave the header and the bottom strip free.
    static QMargins bodyMargins();

    void resizeEvent(QResizeEvent *event) override;

private:
    const char *m_code;
};
