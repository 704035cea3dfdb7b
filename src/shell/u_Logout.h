// The logout dialog of the exit button and of the lock screen: "&TUTUP" sends the logout "612"
// once (no busy window, answer not read, a failure still logs out) and ends the program;
// "&KEMBALI" changes nothing. There is no logout back to the login: a new cashier starts anew.
#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

class TF_Logout : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Logout(QWidget *parent = nullptr);

    QLabel *lblJudul;
    QLabel *lblTanya;
    QLabel *lblTutup;
    QLabel *lblKembali;
    QPushButton *buIstirahat; // "&TUTUP"
    QPushButton *buBatal;     // "&KEMBALI"

    void buIstirahatClick();
    void buBatalClick();

private:
    bool m_sent = false;
};

// Shows the dialog modally, placed over the main window's work area; true after "&TUTUP".
bool ShowLogoutDialog();

// Ends the program once the running handlers return: every event loop is told to quit, so the
// modal windows (lock screen, main window, login) return and the run ends with exit code 0.
// Tests put a recorder here; an empty function restores the default.
void EndProgram();
void setEndProgramHook(std::function<void()> Hook);
// True once EndProgram ran (tests reset it with setEndProgramHook).
bool ProgramEnding();
