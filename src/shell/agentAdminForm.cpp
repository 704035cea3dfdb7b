/*
 * Builds the common frame of the administration screens and keeps the cancel button lined up with
 * the close button. The message code given at construction is kept as a pointer, so its text must
 * outlive the form.
 */
#include "shell/agentAdminForm.h"

#include "shell/widgetKit.h"

#include "common/u_EMessage.h"

#include <QPushButton>

TAgentAdminForm::TAgentAdminForm(QWidget *parent, const QString &title, const char *MessageCode)
    : TWorkForm(parent, title), m_code(MessageCode)
{
    headerStrip()->setObjectName(QStringLiteral("cntHeader"));
    BitBtn2 = closeButton();
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setToolTip(QStringLiteral("klik untuk melanjutkan proses lain"));
    buClear = widgetkit::named(new QPushButton(QStringLiteral("&BATAL"), this), "buClear");
}

void TAgentAdminForm::info(const QByteArray &Text) const
{
    ShowMessageCode(m_code, 100, Text);
}

TypedTextReport TAgentAdminForm::typedTextReport() const
{
    return messageBoxReport(m_code);
}

QMargins TAgentAdminForm::bodyMargins()
{
    return {8, TWorkFormHeader::DefaultHeight + 8, 8, 48};
}

void TAgentAdminForm::resizeEvent(QResizeEvent *event)
{
    TWorkForm::resizeEvent(event);
    // The base class handles the resize first because BitBtn2's geometry is read here. With the
    // close button at x 500 and a width of 90, buClear starts at 402.
    const QRect close = BitBtn2->geometry();
    const QSize size = buClear->sizeHint().expandedTo(QSize(90, close.height()));
    buClear->setGeometry(close.left() - size.width() - 8, close.top(), size.width(),
                         close.height());
}
