// The lock screen over the main window: it opens after the idle time or from "PENGUNCIAN
// SISTEM" and is left only with the logged-in cashier's password ("&OK") or through the logout
// dialog ("K&ELUAR", then "&TUTUP" ends the program).
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TF_LockUSER : public QDialog
{
    Q_OBJECT
public:
    explicit TF_LockUSER(QWidget *parent = nullptr);

    QLabel *lblUserID;
    QLabel *lblPassword;
    QLineEdit *txtUserID;     // filled with UserId, not editable, shown in lower case
    QLineEdit *txtPasswordID; // masked
    QPushButton *buOK;
    QPushButton *buKeluar;
    bool CloseAllowed = false;

    // Puts the cashier's code into the code field; "&OK" checks the field against it.
    void fillUserId(const QByteArray &Code);

    void buOKClick();
    void txtPasswordIDKeyPress();
    void bukeluarClick();
    void FormActivate();
    bool FormCloseQuery() const;

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QString m_filled;
};

// Makes the lock screen owned by Owner with UserId, shows it modally; true when it closed
// through a correct "&OK".
bool ShowLockScreen(QWidget *Owner);
