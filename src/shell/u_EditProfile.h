// The payment point's profile (REGISTRASI > EDIT PROFIL): its location (province, regency,
// district, village and address, sent with "611") and its contact data (the mobile number or the
// e-mail, changed with "620" in one or two steps, the second with the server's confirmation code,
// whose answer gives the cashier's id and session anew). Each showing reads the profile again.
// The screen keeps the lists, their choices and the typed texts as plain values, which refresh()
// puts on the widgets, and decides from them.
#pragma once

#include "shell/agentAdminForm.h"

#include "products/agentAdmin.h"

#include <QByteArray>
#include <QByteArrayList>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The number and the e-mail the server gave when the screen was last shown, trimmed; every
// contact change carries them. Not updated by a change: the next showing reads them again.
inline QByteArray ProfilePhone;
inline QByteArray ProfileEmail;

class Tf_EditProfile : public TAgentAdminForm
{
    Q_OBJECT
public:
    explicit Tf_EditProfile(QWidget *parent = nullptr);

    QComboBox *cbxProvinsi;
    QComboBox *cbxKabupaten;
    QComboBox *cbxKecamatan;
    QComboBox *cbxDesa;
    QPlainTextEdit *txtAlamat;
    QPushButton *btnLokasi;
    QLabel *lblidpp;
    QLabel *lblNamaPP;
    QLineEdit *txtNohp;
    QLineEdit *txtEmail;
    QPushButton *btnKontak;

    // One region list and the entry chosen in it (-1: none).
    struct RegionList {
        QByteArrayList entries;
        int chosen = -1;
        QByteArray entry() const { return entries.value(chosen); }
    };
    struct Shown {
        QByteArray pointId;
        QByteArray pointName;
        RegionList provinces, regencies, districts, villages;
        QByteArray address; // the memo's text, lines ended by "\n"
        QByteArray phone;   // the fields as typed
        QByteArray email;
    };
    const Shown &shown() const { return m_shown; }

    void FormShow();
    void btnLokasiClick();
    void btnKontakClick();
    // The cashier's choice in a list refills the lists below it.
    void regionChosen(int Level, int Index);
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A key typed in the phone field: true when it is swallowed.
    bool txtNohpKeyPress(QKeyEvent *Key);

private:
    RegionList &list(int Level);
    void loadBelow(int Level);

    Shown m_shown;
};
