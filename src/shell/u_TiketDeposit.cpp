/*
 * Asks the administration server for a deposit ticket and shows the total to transfer, the expiry
 * and the account lines. A click on CEK checks the amount, sends it, and stores the ticket in
 * m_ticket once the answer was accepted and could be read. refresh() then derives the result
 * controls from m_ticket, hiding them while there is none. A failed request shows a message and
 * leaves the previous ticket in place.
 */
#include "shell/u_TiketDeposit.h"

#include "shell/adminStep.h"
#include "shell/widgetKit.h"

#include "common/programSettings.h"
#include "host/adminCodes.h"
#include "host/u_DM.h"
#include "vkunit/vkRupiahEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

using namespace agentadmin;
using widgetkit::named;
using widgetkit::plainLabel;

const char TicketFailedText[] = "GAGAL MENGAMBIL TIKET DEPOSIT, SILAHKAN ULANGI KEMBALI";

namespace
{

constexpr char MessageCode[] = "F02:I-TR";

// Disabled, but the total to transfer and the accounts must read as clearly as typed text.
void readableWhenDisabled(QWidget *Control)
{
    QPalette palette = Control->palette();
    // Copies the active text colour into the disabled group, so the control is drawn as if enabled
    // while it still refuses input.
    palette.setColor(QPalette::Disabled, QPalette::Text,
                     palette.color(QPalette::Active, QPalette::Text));
    Control->setPalette(palette);
}

} // namespace

// Bank completes the settings key: "VNQ" reads "System/DepositAccountVNQ". Ten zeros come back
// when the key is absent.
QByteArray depositAccount(const char *Bank)
{
    return programSettings()
        .value(QStringLiteral("System/DepositAccount") + QLatin1String(Bank),
               QStringLiteral("0000000000"))
        .toString()
        .toLatin1();
}

Tf_TiketDeposit::Tf_TiketDeposit(QWidget *parent)
    : TAgentAdminForm(parent, QStringLiteral("TIKET DEPOSIT"), MessageCode)
{
    setObjectName(QStringLiteral("Tf_TiketDeposit"));
    resize(700, 460);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(bodyMargins());
    auto *group = new QGroupBox(this);
    layout->addWidget(group);
    auto *grid = new QGridLayout(group);
    txtSetoran = widgetkit::rupiahEdit(group, "txtSetoran");
    btnCek = named(new QPushButton(QStringLiteral("CEK"), group), "btnCek");
    grid->addWidget(plainLabel(group, "", QStringLiteral("NOMINAL SETORAN")), 0, 0);
    grid->addWidget(txtSetoran, 0, 1);
    grid->addWidget(btnCek, 0, 2);
    Label1 = plainLabel(group, "Label1", QStringLiteral("TOTAL SETORAN"));
    vkRupiahEdit1 = widgetkit::rupiahEdit(group, "vkRupiahEdit1");
    // Holds the total from the server's answer, not input; the agent types in txtSetoran.
    vkRupiahEdit1->setEnabled(false);
    readableWhenDisabled(vkRupiahEdit1);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(vkRupiahEdit1, 1, 1);
    Label2 = plainLabel(group, "Label2", QStringLiteral("TGL KADALUARSA"));
    Label4 = plainLabel(group, "Label4", QStringLiteral("."));
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(Label4, 2, 1);
    grid->setColumnStretch(1, 1);
    Memo1 = named(new QPlainTextEdit(this), "Memo1");
    Memo1->setEnabled(false);
    readableWhenDisabled(Memo1);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(Memo1, 1);
    // The accounts are read when the form is built, so a changed setting shows in the next form
    // created. The tickets do not alter these lines.
    widgetkit::setMemoLines(Memo1, ticketInfoLines(depositAccount("VNQ"), depositAccount("BCA"),
                                                   depositAccount("WKE")));

    connect(btnCek, &QPushButton::clicked, this, guarded([this] { btnCekClick(); }));
    // No ticket exists yet, so this hides the result rows and the account lines.
    refresh();
}

void Tf_TiketDeposit::btnCekClick()
{
    // The edit delivers a currency value; from here on the amount is whole rupiah, and the same
    // figure is both checked and sent.
    const qint64 amount = rupiahFromCurrency(txtSetoran->GetNumerik());
    // Both faults return before anything is sent. By the limits in the messages, 9.000 is under
    // the minimum, 12.500 is no multiple of 1.000, and 15.000 goes on to the request.
    switch (checkDepositAmount(amount)) {
    case DepositAmount::BelowMinimum:
        info("MINIMUM SETORAN ADALAH 10.000");
        return;
    case DepositAmount::NotMultiple:
        info("NOMINAL SETORAN HARUS KELIPATAN 1.000");
        return;
    case DepositAmount::Fine:
        break;
    }
    QByteArray answer;
    const ExchangeFailure failure =
        dataModule().SendAdminRequest(ticketData48(amount), AdminCode::DepositTicket, true, answer);
    const TStepResult result = adminStep(answer, AdminCode::DepositTicket, {}, failure);
    // Covers a missing answer, a refusal and a failed check together. If adminFailureShown() has
    // not reported the failure, a refusal shows its own text when it has one; the other cases show
    // TicketFailedText.
    if (!result.accepted()) {
        if (!adminFailureShown(result))
            info(result.refused() && !result.text.isEmpty() ? result.text : TicketFailedText);
        return;
    }
    // The total is read before anything is shown: a total that is no amount keeps the last
    // ticket, so the agent never transfers a figure that was not this ticket's.
    const std::optional<DepositTicket> ticket =
        readTicket(result.answer.field(62), result.answer.field(48));
    if (!ticket) {
        info(TicketFailedText);
        return;
    }
    // The one place where a ticket is stored, reached after every check has passed. It replaces
    // the earlier ticket as a whole, so total and expiry belong to the same answer.
    m_ticket = ticket;
    refresh();
}

// Can be called with or without a ticket, since m_ticket is read only when it holds a value. The
// typed amount in txtSetoran is not touched and stays for another request.
void Tf_TiketDeposit::refresh()
{
    const bool shown = m_ticket.has_value();
    for (QWidget *control : {static_cast<QWidget *>(Label1), static_cast<QWidget *>(vkRupiahEdit1),
                             static_cast<QWidget *>(Label2), static_cast<QWidget *>(Label4),
                             static_cast<QWidget *>(Memo1)})
        control->setVisible(shown);
    // Without a ticket the hidden controls go back to 0 and ".", so no old figure remains in them.
    vkRupiahEdit1->SetNumerik(currencyFromRupiah(shown ? m_ticket->total : 0));
    Label4->setText(shown ? QString::fromLatin1(m_ticket->expiry) : QStringLiteral("."));
}
