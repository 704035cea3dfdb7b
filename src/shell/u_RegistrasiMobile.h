// The mobile-app registration screen (REGISTRASI > NIVA MOBILE): what the administration server
// knows of the payment point when the screen is shown, and the registration of the app number,
// the mother's maiden name and the identity card ("614"). The maiden name is a security answer:
// its edit masks it and no log gets it. The screen keeps the answer's values and its stage as
// plain values, which refresh() puts on the widgets.
#pragma once

#include "shell/agentAdminForm.h"

#include "products/agentAdmin.h"

#include <QByteArray>

class QLabel;
class QLineEdit;
class QPushButton;

// "GAGAL MENDAPAT INFORMASI PAYMENT POINT ..." of an exchange without an answer.
extern const char MobileNoInfoText[];

class Tf_RegistrasiMobile : public TAgentAdminForm
{
    Q_OBJECT
public:
    explicit Tf_RegistrasiMobile(QWidget *parent = nullptr);

    QLabel *lblIdpp;
    QLabel *lblNamaPP;
    QLabel *lblDesa;
    QLabel *lblKecamatan;
    QLabel *lblKabupaten;
    QLabel *lblProvinsi;
    QLabel *lblNoHP;
    QLabel *lblNamaKontak;
    QLineEdit *txtNoHP;
    QLineEdit *txtNamaIBU;
    QLineEdit *txtNoKTP;
    QPushButton *btnRegister;

    enum class Stage {
        Closed,     // no opening answer passed: nothing may be sent
        Open,       // the opening's "00": the agent may register
        Registered, // the opening's "88", or a registration accepted: read-only
    };
    struct Shown {
        bool filled = false; // false: every value shows its 86 blanks
        QByteArray pointId;
        QByteArray pointName;
        agentadmin::MobileAppItems items;
        Stage stage = Stage::Closed;
    };
    const Shown &shown() const { return m_shown; }

    void FormShow();
    void btnRegisterClick();
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Shown m_shown;
};
