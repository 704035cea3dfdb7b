/*
 * Keeps a modal dialog in front until the logged-in password is typed or the program is ending.
 * ShowLockScreen fills the code field from UserId and runs the dialog; buOKClick checks the
 * fields, clears TerminalLocked, sets CloseAllowed and accepts. Escape and the window's close
 * request both go through FormCloseQuery, so neither gets past it before CloseAllowed or
 * ProgramEnding() is true. fillUserId has to run before exec(), because buOKClick compares the
 * code field with the copy kept in m_filled.
 */
#include "shell/u_LockUSER.h"

#include "shell/u_Logout.h"
#include "shell/widgetKit.h"

#include "common/uColors.h"
#include "common/uSharedState.h"
#include "common/u_EMessage.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace
{
constexpr int FieldLength = 15;
} // namespace

TF_LockUSER::TF_LockUSER(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    using widgetkit::named;
    setObjectName(QStringLiteral("F_LockUSER"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, workFormColor());
    setPalette(palette);
    setStyleSheet(QStringLiteral("TF_LockUSER { border: 1px solid #2f62b6; }"));

    lblUserID = widgetkit::plainLabel(this, "lblUserID", QStringLiteral("&KODE PETUGAS"));
    lblPassword = widgetkit::plainLabel(this, "lblPassword", QStringLiteral("&PASSWORD"));
    txtUserID = named(new QLineEdit(this), "txtUserID");
    txtUserID->setMaxLength(FieldLength);
    txtUserID->setEnabled(false);
    txtPasswordID = named(new QLineEdit(this), "txtPasswordID");
    txtPasswordID->setMaxLength(FieldLength);
    txtPasswordID->setEchoMode(QLineEdit::Password);
    lblUserID->setBuddy(txtUserID);
    lblPassword->setBuddy(txtPasswordID);
    buOK = named(new QPushButton(QStringLiteral("&OK"), this), "buOK");
    buKeluar = named(new QPushButton(QStringLiteral("K&ELUAR"), this), "buKeluar");
    // Enter is the password field's own (it runs "&OK" once); no button takes it as default.
    buOK->setAutoDefault(false);
    buKeluar->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    auto *grid = new QGridLayout;
    grid->addWidget(lblUserID, 0, 0);
    grid->addWidget(txtUserID, 0, 1);
    grid->addWidget(lblPassword, 1, 0);
    grid->addWidget(txtPasswordID, 1, 1);
    layout->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(buOK);
    buttons->addWidget(buKeluar);
    layout->addLayout(buttons);

    connect(buOK, &QPushButton::clicked, this, &TF_LockUSER::buOKClick);
    connect(buKeluar, &QPushButton::clicked, this, &TF_LockUSER::bukeluarClick);
    connect(txtPasswordID, &QLineEdit::returnPressed, this, &TF_LockUSER::txtPasswordIDKeyPress);
}

void TF_LockUSER::fillUserId(const QByteArray &Code)
{
    // The same lower-cased string goes into m_filled and into the field, so the letter case of
    // Code cannot cause a mismatch in buOKClick.
    m_filled = QString::fromLatin1(Code).toLower();
    txtUserID->setText(m_filled);
}

void TF_LockUSER::buOKClick()
{
    // Trimming serves the empty check only. The comparisons below take the fields as typed, so a
    // correct password with a space in front is refused.
    const QString code = txtUserID->text().trimmed();
    const QString password = txtPasswordID->text().trimmed();
    if (code.isEmpty() || password.isEmpty()) {
        ShowMessageCode("F29:I-TR", 16, "Kode Petugas/Password");
        txtPasswordID->setFocus();
        return;
    }
    if (txtUserID->text() != m_filled) {
        ShowMessageCode("F29:I-DB", 0, "User yang anda masukan salah", "Kesalahan Login");
        txtPasswordID->clear();
        txtPasswordID->setFocus();
        return;
    }
    // Exactly as stored (lower case): typed in capitals it is refused.
    if (txtPasswordID->text().toLatin1() != UserPassword) {
        ShowMessageCode("F29:I-DB", 1, "Password yang anda masukan salah", "Kesalahan Login");
        txtPasswordID->clear();
        txtPasswordID->setFocus();
        return;
    }
    // CloseAllowed is set before accept() ends exec(), since ShowLockScreen reports success only
    // when it finds both the flag and the Accepted result.
    TerminalLocked = false;
    CloseAllowed = true;
    accept();
}

void TF_LockUSER::txtPasswordIDKeyPress()
{
    buOKClick();
}

void TF_LockUSER::bukeluarClick()
{
    // The base reject() is called directly and ends exec() with Rejected, so ShowLockScreen
    // returns false on this way out although CloseAllowed is true.
    if (ShowLogoutDialog() || ProgramEnding()) {
        // The program ends: the lock gives way.
        CloseAllowed = true;
        QDialog::reject();
    }
}

void TF_LockUSER::FormActivate()
{
    txtPasswordID->setFocus();
}

bool TF_LockUSER::FormCloseQuery() const
{
    return CloseAllowed || ProgramEnding();
}

void TF_LockUSER::reject()
{
    // Escape does not unlock.
    if (FormCloseQuery())
        QDialog::reject();
}

void TF_LockUSER::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the whole primary screen, task bar area included; with no primary screen the
    // dialog stays where Qt put it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    FormActivate();
}

void TF_LockUSER::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool ShowLockScreen(QWidget *Owner)
{
    TF_LockUSER lock(Owner);
    lock.fillUserId(UserId);
    // CloseAllowed alone does not prove an unlock, because bukeluarClick sets it too; the Accepted
    // result tells the two apart.
    return lock.exec() == QDialog::Accepted && lock.CloseAllowed;
}
