/*
 * Builds a modal dialog around a read-only text and runs it from the static show(). The dialog
 * lives on the stack there, and exec() runs its own event loop, so the caller goes on only after
 * it has closed.
 */
#include "shell/runSummaryWindow.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TRunSummaryWindow::TRunSummaryWindow(const QByteArray &Title, const QByteArray &Text,
                                     QWidget *Parent)
    : QDialog(Parent), m_text(new QPlainTextEdit(this)), m_ok(new QPushButton(QStringLiteral("&OK"), this))
{
    setObjectName(QStringLiteral("frmRunSummary"));
    setWindowTitle(QString::fromLatin1(Title));
    setModal(true);
    m_text->setObjectName(QStringLiteral("txtRunSummary"));
    m_text->setReadOnly(true);
    // Long instructions wrap at the window's edge instead of running past it.
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QByteArray plain = Text;
    // Only CR LF pairs change: "A\r\nB" becomes "A\nB", while a lone CR stays.
    plain.replace("\r\n", "\n");
    m_text->setPlainText(QString::fromLatin1(plain));
    m_ok->setObjectName(QStringLiteral("btnRunSummaryOk"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_ok, 0, Qt::AlignRight);
    resize(680, 420);
}

void TRunSummaryWindow::show(const QByteArray &Title, const QByteArray &Text, QWidget *Parent)
{
    TRunSummaryWindow window(Title, Text, Parent);
    // The text box was created first and would otherwise take the focus; on the button, Space
    // closes the window too.
    window.m_ok->setFocus();
    window.exec();
}
