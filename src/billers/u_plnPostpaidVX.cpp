/*
 * Gathers postpaid bills by customer ID and pays the whole list in one run; the payload and
 * failure text functions at the top serve other screens as well. btnInqPostpaidClick asks the
 * host, addRow turns the answer into a row, and btnBayarClick checks the cash, asks for
 * confirmation and hands m_list to m_runs with a payer made from runRules and unitRequest. Row r
 * of the grid and row r of m_list are the same bill, so adding, deleting and clearing must change
 * both. The total is taken from m_list, while the grid is for display.
 */
#include "billers/u_plnPostpaidVX.h"

#include "billers/u_plnPostpaidVXDetail.h"

#include "shell/formHost.h"
#include "shell/u_MenuUtama.h"
#include "shell/widgetKit.h"

#include "host/adminCodes.h"

#include "common/uSettingsState.h"
#include "common/uSlipState.h"
#include "common/u_EMessage.h"

#include "vkunit/vkRupiahEdit.h"
#include "vkunit/vkUtility.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace widgetkit;

namespace
{

constexpr int IdpelLength = 12;
constexpr int IdWidth = 20;

QByteArray grouped(qint64 Rupiah)
{
    return GroupThousands(QByteArray::number(Rupiah));
}

} // namespace

// --- Shared with the detail screen -------------------------------------------------------------

QByteArray postpaidPayload(const QByteArray &Idpel)
{
    // The registry's default when the settings were never read.
    const QByteArray grouping = ReceiptGrouping.isEmpty() ? QByteArray("0") : ReceiptGrouping;
    // The ID fills 20 places, then come the grouping and a fixed "0". A 12-digit ID with grouping
    // "0" gives the ID, 8 places of padding and "00", 22 characters in all.
    return PadRight(Idpel, IdWidth) + grouping + "0";
}

// Gives the text for a unit that was not paid, chosen by the kind of outcome. The result goes both
// to the operator's message and back to the run through the notPaid rule.
QByteArray rowFailureText(const QByteArray &Id, const PaymentOutcome &Outcome, ReceiptForm Form)
{
    QByteArray text;
    switch (Outcome.kind()) {
    case PaymentOutcome::Kind::Refused:
        text = receiptText(Outcome.answer(), Form);
        break;
    case PaymentOutcome::Kind::Unknown:
        // The host may have taken the money: the one text of an unknown outcome.
        text = unknownOutcomeText(Id);
        break;
    case PaymentOutcome::Kind::NoRoute:
        text = NoRouteText;
        break;
    default:
        break;
    }
    // Reached for a refusal whose answer yields no receipt text and for the kinds the switch does
    // not name, so the operator does not get an empty box.
    if (text.isEmpty()) {
        text = "Ada kegagalan proses pelunasan, untuk Idpel: " + Id +
               "\r\r\nSilahkan coba ulangi sekali lagi !\r\nAtau konfirmasikan no.IDPEL yang "
               "gagal ke petugas " +
               OperatorName + " !!";
    }
    // The stub marker belongs to the printed form and is removed from whichever text was chosen.
    return ReplaceAll(text, ReceiptStubMarker, QByteArray());
}

void RegisterPostpaidForms()
{
    RegisterWorkForm("actPLNPostpaidVX",
                     [](QWidget *parent) -> QWidget * { return new Tf_pln_postpaidvx(parent); });
    RegisterWorkForm("actPLNPostpaidVXDetail", [](QWidget *parent) -> QWidget * {
        return new Tf_pln_postpaidvxDetail(parent);
    });
}

// --- The list screen ---------------------------------------------------------------------------

Tf_pln_postpaidvx::Tf_pln_postpaidvx(QWidget *parent)
    : TProductForm(parent, QString::fromLatin1(PostpaidTitle)), m_runs(new TPaymentRunScreen(this))
{
    setObjectName(QStringLiteral("Tf_pln_postpaidvx"));
    headerStrip()->setObjectName(QStringLiteral("cntHeader"));
    BitBtn2 = closeButton();
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    resize(780, 520);

    auto *layout = new QVBoxLayout(this);
    // The header strip lies outside this layout, so the top margin keeps its height and 6 pixels
    // more free.
    layout->setContentsMargins(8, TWorkFormHeader::DefaultHeight + 6, 8, 46);

    auto *top = new QHBoxLayout;
    txtIdpel = named(new QLineEdit(this), "txtIdpel");
    txtIdpel->setMaxLength(IdpelLength);
    numberKeys(txtIdpel, guarded([this] { btnInqPostpaidClick(); }));
    btnInqPostpaid = named(new QPushButton(QStringLiteral("&PROSES"), this), "btnInqPostpaid");
    // The field, a click and Enter on the button lead to the same handler, so its checks hold for
    // each way in.
    connect(btnInqPostpaid, &QPushButton::clicked, this,
            guarded([this] { btnInqPostpaidClick(); }));
    enterRuns(btnInqPostpaid, guarded([this] { btnInqPostpaidClick(); }));
    top->addWidget(new QLabel(QStringLiteral("ID PELANGGAN"), this));
    top->addWidget(txtIdpel);
    top->addWidget(btnInqPostpaid);
    top->addStretch(1);
    layout->addLayout(top);

    layout->addWidget(new QLabel(QStringLiteral("DAFTAR TRANSAKSI"), this));
    sgPerorangan = listGrid(this, "sgPerorangan",
                            {"NO", "ID.PELANGGAN", "NAMA", "BL/TH", "TARIF", "DAYA", "LEMBAR",
                             "TAGIHAN", "ADMIN BANK", "TOT.TAGIHAN", "Resp Msg (hidden)"});
    sgPerorangan->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(sgPerorangan, 1);

    QGridLayout *amounts = listAmounts(this, &txtTotal, &txtBayar, &txtKembali);
    noPaste(txtBayar, guarded([this] { btnBayarClick(); }));
    // Tab passes over the change field, and the event filter sends a click on it to the cash
    // field.
    txtKembali->setFocusPolicy(Qt::ClickFocus);
    txtKembali->installEventFilter(this);
    layout->addLayout(amounts);

    auto *buttons = new QHBoxLayout;
    btnBayar = named(new QPushButton(QStringLiteral("BAYAR"), this), "btnBayar");
    btnHapus = named(new QPushButton(QStringLiteral("&HAPUS"), this), "btnHapus");
    buClear = named(new QPushButton(QStringLiteral("&BATAL"), this), "buClear");
    connect(btnBayar, &QPushButton::clicked, this, guarded([this] { btnBayarClick(); }));
    connect(btnHapus, &QPushButton::clicked, this, guarded([this] { btnHapusClick(); }));
    connect(buClear, &QPushButton::clicked, this, guarded([this] { buClearClick(); }));
    enterRuns(btnBayar, guarded([this] { btnBayarClick(); }));
    enterRuns(btnHapus, guarded([this] { btnHapusClick(); }));
    enterRuns(buClear, guarded([this] { buClearClick(); }));
    enterRuns(BitBtn2, guarded([this] { dxButton1Click(); }));
    buttons->addStretch(1);
    buttons->addWidget(btnBayar);
    buttons->addWidget(btnHapus);
    buttons->addWidget(buClear);
    buttons->addSpacing(110); // "&TUTUP" stands in the frame's corner
    layout->addLayout(buttons);

    // Nothing that changes the list or starts a run takes input while a run runs.
    m_runs->lockDuring(
        {txtIdpel, btnInqPostpaid, sgPerorangan, txtBayar, btnBayar, btnHapus, buClear, BitBtn2});
    // Runs last, since it hides grid columns and clears fields that must exist by then.
    FormCreate();
}

void Tf_pln_postpaidvx::FormCreate()
{
    setFooterVisible(false);
    // addRow still fills these columns, hidden or not, so the column numbers of the enum stay
    // valid for the whole grid.
    for (int column : {int(ColTariff), int(ColPower), int(ColTemplate)})
        sgPerorangan->setColumnHidden(column, true);
    sendOpeningEcho();
    buClearClick();
}

void Tf_pln_postpaidvx::showEvent(QShowEvent *event)
{
    TProductForm::showEvent(event);
    // A show event from the window system, such as a restore, does not move the cursor back to the
    // ID field.
    if (!event->spontaneous())
        FormShow();
}

void Tf_pln_postpaidvx::FormShow()
{
    txtIdpel->setFocus();
    placeMessageInfo();
}

void Tf_pln_postpaidvx::dxButton1Click()
{
    // The menu's left panel is shown again before the base class handles the close button.
    if (F_MenuUtama && F_MenuUtama->pkiri)
        F_MenuUtama->pkiri->show();
    TProductForm::dxButton1Click();
    placeMessageInfo();
}

// The main window's information label stands at the right end of its header image.
void Tf_pln_postpaidvx::placeMessageInfo()
{
    if (!F_MenuUtama || !F_MenuUtama->txtMsgInfo || !F_MenuUtama->imHead1)
        return;
    // An image 1000 pixels wide and a label of 200 put the label at 1000 - 200 - 10 = 790.
    F_MenuUtama->placeMsgInfoAt(F_MenuUtama->imHead1->width() - F_MenuUtama->txtMsgInfo->width() -
                                10);
}

bool Tf_pln_postpaidvx::eventFilter(QObject *Watched, QEvent *Event)
{
    // The change is shown, never typed: a click on it or entering it goes to the cash.
    if (Watched == txtKembali &&
        (Event->type() == QEvent::FocusIn || Event->type() == QEvent::MouseButtonPress)) {
        txtBayar->setFocus();
        // A mouse press is swallowed, as it would otherwise go on to the change field. A focus
        // event is passed on, so that the field can finish its own focus handling.
        return Event->type() == QEvent::MouseButtonPress;
    }
    return TProductForm::eventFilter(Watched, Event);
}

// Brings grid, list and amounts back to empty together. It serves the cancel button, the start of
// the form, a declined question and the end of a run.
void Tf_pln_postpaidvx::buClearClick()
{
    sgPerorangan->clearContents();
    sgPerorangan->setRowCount(0);
    m_list.clear();
    setRupiah(txtTotal, 0);
    setRupiah(txtBayar, 0);
    setRupiah(txtKembali, 0);
    txtIdpel->clear();
    txtIdpel->setFocus();
}

void Tf_pln_postpaidvx::btnInqPostpaidClick()
{
    const QByteArray number = latin1(txtIdpel);
    // Enter on an empty field ends the entry of customers and goes to the cash.
    if (number.isEmpty()) {
        txtBayar->setFocus();
        return;
    }
    // The field takes 12 characters at most, so this test leaves exactly 12 for the inquiry.
    if (number.size() < IdpelLength) {
        showInfo(IdpelWrongText);
        txtIdpel->clear();
        txtIdpel->setFocus();
        return;
    }
    // A listed customer is found before the host is asked; addRow tests again with the ID from the
    // answer.
    for (const PaymentRow &row : m_list.rows()) {
        if (row.customerId == number.trimmed()) {
            showInfo("Customer ID : " + number + " sudah terdapat pada list !!!");
            txtIdpel->clear();
            txtIdpel->setFocus();
            return;
        }
    }

    TInquiryRequest request;
    request.product = PostpaidProduct;
    request.payload = postpaidPayload(number);
    const QByteArray head = "Inquiry id." + number + " pc." + PostpaidProduct;
    request.logBefore = head;
    // The log head is captured by value, because the lambda runs later, when the answer is there.
    request.logAfter = [head](const THostAnswer &Answer) {
        return head + " Resp 0." + Answer.mti() + " 3." + Answer.field(3) + " 39." +
               Answer.field(39);
    };
    // Each row keeps its own template; the screen's own stays empty.
    PaymentTemplate templ;
    const THostAnswer answer = core().inquire(request, templ, ProcessingCode::Inquiry);
    // Three cases: no answer gives the trouble text, an answer that filled the template becomes a
    // row, and an answer without a template drops the connection and shows the host's field 62, or
    // the trouble text when that is empty.
    if (!answer.received()) {
        ShowMessageCode("U02:W-TR", 99, InquiryTroubleText);
    } else if (!templ.isEmpty()) {
        addRow(answer, number);
    } else {
        dropConnection();
        const QByteArray text = answer.field(62);
        showInfo(text.isEmpty() ? QByteArray(InquiryTroubleText) : text);
    }
    // The field is emptied after success and failure alike, ready for the next customer.
    txtIdpel->clear();
    txtIdpel->setFocus();
}

void Tf_pln_postpaidvx::addRow(const THostAnswer &Answer, const QByteArray &Number)
{
    QByteArray why;
    // When no bill can be read from the answer, the reason is in why and nothing is added.
    const std::optional<PostpaidBill> bill = readPostpaidBill(Answer, Number, &why);
    if (!bill) {
        showInfo(why);
        return;
    }
    // The host may name the customer otherwise than typed: one bill, one row all the same.
    for (const PaymentRow &row : m_list.rows()) {
        if (row.customerId == bill->id) {
            showInfo("Customer ID : " + bill->id + " sudah terdapat pada list !!!");
            return;
        }
    }
    PaymentRow row;
    row.product = PostpaidProduct;
    row.customerId = bill->id;
    row.customerName = bill->name;
    row.amount = bill->amount;
    // The whole answer body stays with the row in m_list; the grid's template column gets an empty
    // text.
    row.answer = Answer.body();
    row.label = bill->periods;
    m_list.addRow(row);

    // The row count before the insert is the index of the new last row. With 2 rows present r is 2
    // and the number shown is 3.
    const int r = sgPerorangan->rowCount();
    sgPerorangan->insertRow(r);
    setGridRow(sgPerorangan, r,
               {QByteArray::number(r + 1), bill->id, bill->name, bill->periods, bill->tariff,
                bill->power, bill->sheets, grouped(bill->bill()), grouped(bill->adminFee),
                grouped(bill->amount), QByteArray()},
               ColBill, ColTotal);
    sgPerorangan->resizeColumnsToContents();
    showTotal();
}

void Tf_pln_postpaidvx::showTotal()
{
    setRupiah(txtTotal, m_list.total());
}

void Tf_pln_postpaidvx::renumber()
{
    for (int r = 0; r < sgPerorangan->rowCount(); ++r)
        sgPerorangan->item(r, ColNo)->setText(QString::number(r + 1));
}

void Tf_pln_postpaidvx::btnHapusClick()
{
    const int r = sgPerorangan->currentRow();
    // currentRow() is -1 when no row is chosen. The bounds are tested against m_list, because the
    // same index is used there.
    if (m_list.isEmpty() || r < 0 || r >= m_list.size()) {
        showInfo("Pilih Pelanggan yang akan dihapus dari LIST");
        return;
    }
    // r was read before this call, since removing a grid row can move the current row and the list
    // must lose the same bill.
    sgPerorangan->removeRow(r);
    m_list.removeRow(r);
    renumber();
    showTotal();
}

PaymentRules Tf_pln_postpaidvx::runRules()
{
    PaymentRules rules = paymentRules({ReceiptForm::WithStub});
    rules.sheets = true;
    // The lambda captures the form, so the rules may be used just as long as the form exists.
    rules.notPaid = [this](const TPaymentRequest &Request, const PaymentOutcome &Outcome) {
        return showRowFailure(Request.customer, Outcome);
    };
    return rules;
}

// Builds the request from the unit alone, without reading the form, which is why it can be static
// and be passed to the payer as a plain function.
TPaymentRequest Tf_pln_postpaidvx::unitRequest(const PaymentUnit &Unit)
{
    TPaymentRequest request;
    const QByteArray id = Unit.key.customerId;
    request.customer = id;
    request.fields.amount = QByteArray::number(Unit.amount);
    request.logBefore =
        "payment id." + id + " pc." + PostpaidProduct + " 4." + request.fields.amount;
    // The ID is copied into the lambda, as Unit and the local id are out of reach when the answer
    // is logged.
    request.logAfter = [id](const THostAnswer &Answer) {
        return "payment Resp id." + id + " pc." + PostpaidProduct + " 0." + Answer.mti() + " 3." +
               Answer.field(3) + " 39." + Answer.field(39);
    };
    return request;
}

QByteArray Tf_pln_postpaidvx::showRowFailure(const QByteArray &Id, const PaymentOutcome &Outcome)
{
    const QByteArray text = rowFailureText(Id, Outcome, ReceiptForm::WithStub);
    showInfo(text);
    return text;
}

void Tf_pln_postpaidvx::btnBayarClick()
{
    if (m_list.isEmpty() || m_list.rows().first().customerId.isEmpty()) {
        showInfo(NothingToPrintText);
        txtIdpel->setFocus();
        return;
    }
    // The cash is checked before the question, so the operator confirms an amount that has passed.
    if (!checkCash(txtBayar, txtTotal, txtKembali))
        return;
    // Answering no does more than stop the payment: the whole list is cleared and the customers
    // must be entered again.
    if (!ask("Yakin Akan melakukan pembayaran ?")) {
        buClearClick();
        return;
    }

    CoreUnitPayer payer(core(), runRules(), unitRequest);
    m_lastRun = m_runs->pay(m_list, payer, rupiahOf(txtBayar));
    // No result means the list is kept, so the operator can try again without new inquiries.
    if (!m_lastRun)
        return;
    payer.finish(*m_lastRun);
    // After a run the list is emptied whatever became of the single rows. A customer who was
    // refused has to be inquired again, which fetches the bill anew.
    buClearClick();
}
