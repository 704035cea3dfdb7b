// The deposit-ticket screen (UTILITY > TIKET DEPOSIT): the agent announces a top-up of the
// deposit and the administration server answers with a ticket ("619"), the total to transfer
// (the amount with a code of its own) and the ticket's expiry, shown with the accounts to
// transfer to. The ticket shown is a plain value that refresh() puts on the widgets; only a
// ticket that was read whole replaces it.
#pragma once

#include "shell/agentAdminForm.h"

#include "products/agentAdmin.h"

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TvkRupiahEdit;

// "GAGAL MENGAMBIL TIKET DEPOSIT, SILAHKAN ULANGI KEMBALI".
extern const char TicketFailedText[];

// The accounts of the information memo: settings "System/DepositAccountVNQ",
// "System/DepositAccountBCA" and "System/DepositAccountWKE" of the deployment, "0000000000"
// until it sets them.
QByteArray depositAccount(const char *Bank);

class Tf_TiketDeposit : public TAgentAdminForm
{
    Q_OBJECT
public:
    explicit Tf_TiketDeposit(QWidget *parent = nullptr);

    TvkRupiahEdit *txtSetoran;
    QPushButton *btnCek;
    QLabel *Label1; // "TOTAL SETORAN"
    TvkRupiahEdit *vkRupiahEdit1;
    QLabel *Label2; // "TGL KADALUARSA"
    QLabel *Label4; // the expiry
    QPlainTextEdit *Memo1;

    // The last ticket received; none before the first.
    const std::optional<agentadmin::DepositTicket> &ticket() const { return m_ticket; }

    void btnCekClick();
    void refresh();

private:
    std::optional<agentadmin::DepositTicket> m_ticket;
};
