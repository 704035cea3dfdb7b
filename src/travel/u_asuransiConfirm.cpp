/*
 * Offers travel insurance to the passengers of a ticket and, once the ticket is paid, buys one
 * policy for each who kept it. InsuredPassengers is the state everything shares: the dialog
 * rewrites it with the ticked entries, and insuredPremiums, policyUnits and buyTravelInsurance
 * read it later. It must therefore stay unchanged from the moment the ticket's journal is written
 * until the purchases have run. policyUnits and buyTravelInsurance build their rows through the
 * same policyRows, which keeps the purchases in step with the units already in the journal.
 */
#include "travel/u_asuransiConfirm.h"

#include "shell/dmPorts.h"
#include "shell/paymentRunScreen.h"
#include "shell/productForm.h"
#include "shell/widgetKit.h"

#include "products/insuranceRecord.h"

#include "transaction/paymentRunPayer.h"

#include "host/serviceEntries.h"
#include "host/u_DM.h"
#include "host/u_ProsesThread.h"

#include "common/uColors.h"
#include "common/uLoginState.h"
#include "common/uTravelState.h"
#include "common/u_EMessage.h"

#include "platform/uProgramClock.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

using widgetkit::named;
using widgetkit::plainLabel;

namespace
{

constexpr int NameShown = 23;
constexpr quint8 PlainNumber = 100;

// Ticked is the state the boxes start in, so the last line explains the opposite action: how to
// remove a tick that is there, or to set one that is not.
QByteArray offerInfo(Currency Premium, bool Ticked)
{
    const QByteArray ending =
        Ticked ? "HAPUS CENTANG JIKA TIDAK INGIN DITAMBAHKAN ASURANSI PERJALANAN"
               : "SILAHKAN CENTANG JIKA INGIN DITAMBAHKAN ASURANSI PERJALANAN";
    return "<p><font face=\"Tahoma\" size=\"2\">PEMBELIAN TIKET INGIN DITAMBAHKAN DENGAN ASURANSI "
           "PERJALANAN ?<br />- PREMI HANYA <b>RP." +
           GroupThousandsCurr(Premium) +
           ",-</b>/ORANG<br /><b>- NILAI PERLINDUNGAN RP.100.000.000.,-(SERATUS JUTA RUPIAH)/ORANG"
           "<br /></b>- MASA PERLINDUNGAN <b>8 HARI</b> SEJAK KEBERANGKATAN<br /><b>" +
           ending + "</b></p></font></p>";
}

} // namespace

// --- The offer -----------------------------------------------------------------------------------

Tf_asuransiConfirm::Tf_asuransiConfirm(QWidget *parent) : TTravelDialog(parent)
{
    setObjectName(QStringLiteral("Tf_asuransiConfirm"));
    setWindowTitle(QStringLiteral(".:: KONFIRMASI PEMBELIAN ASURANSI ::."));
    setFixedSize(536, 347);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colorFromTColor(14801612));
    setPalette(colours);
    setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(this);
    grpData = named(new QGroupBox(QStringLiteral("   DATA PELANGGAN    "), this), "grpData");
    layout->addWidget(grpData, 1);
    auto *group = new QVBoxLayout(grpData);
    lblInfo = named(new QLabel(grpData), "lblInfo");
    lblInfo->setTextFormat(Qt::RichText);
    lblInfo->setWordWrap(true);
    group->addWidget(lblInfo);

    auto *rows = new QGridLayout;
    group->addLayout(rows);
    const char *heads[] = {"NO", "KODE TIKET", "NAMA", "TUJUAN", "ASURANSI ?"};
    for (int c = 0; c < 5; ++c) {
        auto *head = new QLabel(QString::fromLatin1(heads[c]), grpData);
        QFont bold = head->font();
        bold.setBold(true);
        head->setFont(bold);
        rows->addWidget(head, 0, c);
    }
    for (int i = 0; i < Rows; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        lblNo[i] = plainLabel(grpData, ("lblNo" + n).constData(), QString::fromLatin1(n));
        lblKode[i] = plainLabel(grpData, ("lblKode" + n).constData());
        lblNama[i] = plainLabel(grpData, ("lblNama" + n).constData());
        lblTujuan[i] = plainLabel(grpData, ("lblTujuan" + n).constData());
        chkYa[i] = named(new QCheckBox(QStringLiteral("YA"), grpData), ("chkYa" + n).constData());
        // A row without an entry must look empty. The other labels have no text until FormShow
        // fills them, but the number and the tick box would be visible at once.
        lblNo[i]->hide();
        chkYa[i]->hide();
        rows->addWidget(lblNo[i], i + 1, 0);
        rows->addWidget(lblKode[i], i + 1, 1);
        rows->addWidget(lblNama[i], i + 1, 2);
        rows->addWidget(lblTujuan[i], i + 1, 3);
        rows->addWidget(chkYa[i], i + 1, 4);
    }
    group->addStretch();

    auto *bottom = new QFrame(this);
    auto *buttons = new QHBoxLayout(bottom);
    buttons->addStretch();
    btnBooking = named(new QPushButton(QStringLiteral("&KE PEMBAYARAN"), bottom), "btnBooking");
    // Stops the dialog from taking this as its automatic Enter button.
    btnBooking->setAutoDefault(false);
    buttons->addWidget(btnBooking);
    layout->addWidget(bottom);
    connect(btnBooking, &QPushButton::clicked, this, [this] { btnBookingClick(); });
}

void Tf_asuransiConfirm::showEvent(QShowEvent *event)
{
    TTravelDialog::showEvent(event);
    FormShow();
}

void Tf_asuransiConfirm::FormShow()
{
    lblInfo->setText(QString::fromLatin1(offerInfo(InsuranceValue, InsuranceOffer)));
    m_entries.clear();
    // Every row is reset first, so a second show with fewer passengers leaves nothing of the
    // earlier ones.
    for (int i = 0; i < Rows; ++i) {
        lblKode[i]->clear();
        lblNama[i]->clear();
        lblTujuan[i]->clear();
        lblNo[i]->hide();
        chkYa[i]->hide();
        chkYa[i]->setChecked(false);
    }
    const QList<QByteArray> entries = insuredEntries(InsuredPassengers);
    // Row i, m_entries[i] and chkYa[i] belong to the same passenger; btnBookingClick depends on
    // that. The loop ends at four rows or at the last entry, whichever comes first.
    for (int i = 0; i < Rows && i < entries.size(); ++i) {
        const QByteArray &entry = entries.at(i);
        m_entries.append(entry);
        lblNo[i]->show();
        chkYa[i]->show();
        // Only the label is cut to 23 characters; m_entries keeps the whole entry, which is what
        // the purchase sends later.
        lblNama[i]->setText(QString::fromLatin1(entryPart(entry, 1).left(NameShown)));
        lblTujuan[i]->setText(QString::fromLatin1(entryPart(entry, 6)));
        lblKode[i]->setText(QString::fromLatin1(TicketCode));
        chkYa[i]->setChecked(InsuranceOffer);
    }
}

// Rebuilds InsuredPassengers from the ticked rows, each entry followed by "|". With entries A, B
// and C and B unticked the result is "A|C|". With no tick it is empty, so no premium is added and
// no policy bought.
void Tf_asuransiConfirm::btnBookingClick()
{
    QByteArray kept;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (chkYa[i]->isChecked())
            kept += m_entries.at(i) + '|';
    }
    InsuredPassengers = kept;
    leave(Accepted);
}

void showInsuranceOffer(const QByteArray &TicketCode, const QByteArray &ProductLabel,
                        QWidget *Parent)
{
    if (insuredEntries(InsuredPassengers).isEmpty())
        return;
    Tf_asuransiConfirm offer(Parent);
    offer.TicketCode = TicketCode;
    offer.ProductLabel = ProductLabel;
    // exec() returns only when the dialog has been left, so the caller can read the reduced
    // InsuredPassengers straight afterwards.
    offer.exec();
}

// --- The add-on ----------------------------------------------------------------------------------

namespace
{

// One purchase a passenger of Entries, in order, each on a template of its own (when
// NewTemplate is given).
QList<PaymentRow> policyRows(const QByteArray &Booking, const QList<QByteArray> &Entries,
                             const std::function<QByteArray()> &NewTemplate)
{
    QList<PaymentRow> rows;
    for (int i = 0; i < Entries.size(); ++i) {
        PaymentRow row;
        row.product = InsuranceProduct;
        // The passenger's place, from 1, goes into the customer number, so purchases under one
        // booking code can be told apart.
        row.customerId = insurancePurchaseCustomer(Booking, i + 1);
        row.customerName = entryPart(Entries.at(i), 1).trimmed();
        row.amount = rupiahFromCurrency(InsuranceValue);
        // policyUnits passes no NewTemplate: it only describes the purchases for the journal, and
        // no request is built for that.
        row.answer = NewTemplate ? NewTemplate() : QByteArray();
        // The whole entry travels as the label; buyTravelInsurance takes it back from the unit and
        // sends it as the request's data120.
        row.label = Entries.at(i);
        rows.append(row);
    }
    return rows;
}

} // namespace

// With a premium of 10,000 and three entries this gives 30,000; with no entry it gives 0.
qint64 insuredPremiums()
{
    return rupiahFromCurrency(InsuranceValue) * qint64(insuredEntries(InsuredPassengers).size());
}

QList<PaymentUnit> policyUnits()
{
    PaymentList list{PaymentList::Grouping::PerRow};
    list.addRow(PaymentRow{}); // the ticket's
    for (const PaymentRow &row :
         policyRows(TravelBookingCode.trimmed(), insuredEntries(InsuredPassengers), {}))
        list.addRow(row);
    QList<PaymentUnit> units = list.units();
    // The empty ticket row was there only to take number 1. Removing it after the numbering leaves
    // the policies at 2, 3 and so on, where the ticket's journal expects them.
    units.removeFirst();
    return units;
}

void buyTravelInsurance(TProductForm *Screen, const TravelInsuranceFlow &Flow,
                        std::unique_ptr<PaymentJournal> TicketJournal)
{
    // The entries are read once here, and rows, labels and numbers all come from this list.
    const QList<QByteArray> entries = insuredEntries(InsuredPassengers);
    // With nothing to buy, the journal passed in is released on return, since this function owns
    // it.
    if (!Screen || entries.isEmpty())
        return;
    const QByteArray booking = TravelBookingCode.trimmed();
    const QByteArray premium = QByteArray::number(rupiahFromCurrency(InsuranceValue));
    // One record for every purchase of the ticket; each purchase gets a template of its own, so
    // each policy has its own trace number and reference.
    const QByteArray data48 = insurancePrivateData(booking, "0", "0", ProgramNow(), QByteArray(),
                                                   InsuranceValue, Flow.label);
    // Without the private data no request can be built, so the flow stops here, before any
    // purchase leaves.
    if (data48.isEmpty()) {
        ShowMessageCode(Flow.messageCode, PlainNumber, InsurancePurchaseFailedText);
        return;
    }
    // The flow decides whether the template carries the premium or "0"; the amount in the purchase
    // request below is the premium either way.
    const QByteArray templateAmount = Flow.premiumInTemplate ? premium : QByteArray("0");

    PaymentList list{PaymentList::Grouping::PerRow};
    if (TicketJournal) {
        // The ticket is unit 1 of its journal, paid: the purchases follow it as 2, 3, ...
        PaymentRow ticket;
        ticket.customerId = booking;
        list.addRow(ticket);
        UnitResult paid;
        paid.state = UnitState::Paid;
        list.setResult(1, paid);
    }
    // Same booking code, entries and order as in policyUnits, so each row meets the unit the
    // journal already holds for it.
    for (const PaymentRow &row : policyRows(booking, entries, [&] {
             return TDM::BuildIsoRequest("0200", "180000", templateAmount, data48, {}, {});
         }))
        list.addRow(row);

    PaymentRules rules;
    rules.receipt = {ReceiptForm::MainOnly, ReceiptFlagRule::Fixed, false};
    rules.refreshBalance = false; // the caller refreshes once, after the last purchase
    rules.endText = false;
    // The two handlers below keep their own copy of the code and do not depend on Flow.
    const QByteArray code = Flow.messageCode;
    rules.show = [code](const QByteArray &Text) { ShowMessageCode(code, PlainNumber, Text); };
    rules.notPaid = [code](const TPaymentRequest &Request, const PaymentOutcome &Outcome) {
        // A purchase without a usable answer may have been made: never called a failure.
        const QByteArray text =
            Outcome.refused()   ? Outcome.answer().field(62)
            : Outcome.unknown() ? policyUnknownText(entryPart(Request.fields.data120, 1),
                                                    Request.fields.amount.toLongLong())
                                : QByteArray(InsurancePurchaseFailedText);
        ShowMessageCode(code, PlainNumber, text);
        return text;
    };
    // Captures the locals by reference, so it may be used only while this function runs; payer,
    // its user, is a local too. The log texts inside copy what they need.
    const auto unitRequest = [&](const PaymentUnit &Unit) {
        TPaymentRequest request;
        request.fields = {premium, data48, "180000", Unit.label, {}};
        request.product = InsuranceProduct;
        request.customer = Unit.key.customerId;
        request.route = Route{ServiceEntry::Insurance};
        // The purchase's place among the ticket's purchases, from 1.
        const QByteArray number = QByteArray::number(Unit.number - (TicketJournal ? 1 : 0));
        request.logBefore = "Payment id." + booking + " pc." + InsuranceProduct + ' ' + number;
        request.logAfter = [booking, number](const THostAnswer &Answer) {
            return "Payment Resp id." + booking + " pc." + InsuranceProduct + ' ' + number +
                   " 0." + Answer.mti() + " 3." + Answer.field(3) + " 39." + Answer.field(39);
        };
        return request;
    };

    TransactionCore core(dmPorts());
    CoreUnitPayer payer(core, rules, unitRequest);
    TPaymentRunScreen runs(Screen);
    // One scope around the whole run keeps the busy window from closing and opening between two
    // purchases.
    const BusyWindowScope busy; // up from the first purchase to the last
    // The premiums are cash the cashier took with the ticket (a ticket's journal names it all).
    runs.pay(list, payer, list.total(),
             PaymentRunOptions{
                 .keepGoing = {}, .summaryWindow = false, .journal = TicketJournal.get()});
}
