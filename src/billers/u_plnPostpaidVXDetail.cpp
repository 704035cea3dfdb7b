/*
 * Takes one customer number, shows that customer's whole bill and takes the cash for it. A press
 * on PROSES runs btnInqPostpaidClick, inquiry and showAnswer, which hands the bill it read to
 * showBill; buBayarSmartClick then pays from that stored bill, not from the edits. The template
 * and the bill kept by TProductForm join the two halves, so a refused or unreadable answer ends in
 * buClearClick, which drops both. An inquiry that gets no answer only shows its message, because
 * the old bill was removed before it was sent.
 */
#include "billers/u_plnPostpaidVXDetail.h"

#include "billers/u_plnPostpaidVX.h"

#include "shell/widgetKit.h"

#include "host/adminCodes.h"

#include "common/uStatusState.h"
#include "common/u_EMessage.h"

#include "vkunit/vkRupiahEdit.h"
#include "vkunit/vkUtility.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace widgetkit;

namespace
{

constexpr int IdpelLength = 12;
constexpr int BillShown = 10; // a memo longer than this (trimmed) holds a bill

} // namespace

Tf_pln_postpaidvxDetail::Tf_pln_postpaidvxDetail(QWidget *parent)
    : TProductForm(parent, QString::fromLatin1(PostpaidTitle))
{
    setObjectName(QStringLiteral("Tf_pln_postpaidvxDetail"));
    headerStrip()->setObjectName(QStringLiteral("cntHeader"));
    BitBtn2 = closeButton();
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    resize(684, 460);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, TWorkFormHeader::DefaultHeight + 6, 8, 46);

    txtIdpel = named(new QLineEdit(this), "txtIdpel");
    txtIdpel->setMaxLength(IdpelLength);
    numberKeys(txtIdpel, guarded([this] { btnInqPostpaidClick(); }));
    btnInqPostpaid = named(new QPushButton(QStringLiteral("&PROSES"), this), "btnInqPostpaid");
    connect(btnInqPostpaid, &QPushButton::clicked, this, guarded([this] { btnInqPostpaidClick(); }));
    enterRuns(btnInqPostpaid, guarded([this] { btnInqPostpaidClick(); }));

    auto *info = new QGroupBox(QStringLiteral("INFO PEMBAYARAN"), this);
    auto *infoLayout = new QVBoxLayout(info);
    txtInfoDetail = infoMemo(info, "txtInfoDetail");
    noPaste(txtInfoDetail);
    infoLayout->addWidget(txtInfoDetail);

    txtAdminFee = rupiahEdit(this, "txtAdminFee");
    txtAdminFee->setReadOnly(true);
    txtTotal = rupiahEdit(this, "txtTotal");
    txtTotal->setReadOnly(true);
    txtBayar = rupiahEdit(this, "txtBayar");
    noPaste(txtBayar, guarded([this] { buBayarSmartClick(); }));
    txtKembali = rupiahEdit(this, "txtKembali");
    txtKembali->setReadOnly(true);
    buBayarSmart = named(new QPushButton(QStringLiteral("&BAYAR"), this), "buBayarSmart");
    connect(buBayarSmart, &QPushButton::clicked, this, guarded([this] { buBayarSmartClick(); }));
    buClear = named(new QPushButton(QStringLiteral("&BATAL"), this), "buClear");
    connect(buClear, &QPushButton::clicked, this, guarded([this] { buClearClick(); }));

    auto *amounts = new QGridLayout;
    addAmountRows(amounts, this,
                  {{"ADMIN BANK", txtAdminFee},
                   {"TOTAL Rp.", txtTotal},
                   {"BAYAR Rp.", txtBayar},
                   {"KEMBALI Rp.", txtKembali}},
                  buBayarSmart);

    auto *number = new QHBoxLayout;
    number->addWidget(new QLabel(QStringLiteral("ID PELANGGAN"), this));
    number->addWidget(txtIdpel);
    number->addWidget(btnInqPostpaid);
    grid->addLayout(number, 0, 0);
    grid->addWidget(info, 1, 0);
    grid->addLayout(amounts, 0, 1, 2, 1);
    grid->addWidget(buClear, 2, 1, Qt::AlignRight);
    grid->setColumnStretch(0, 1);
    // Ties the memo, the fee and the total to the form's bill, so showBill needs no widget names.
    // All three must exist by now.
    bindBill(txtInfoDetail, txtAdminFee, txtTotal);
}

void Tf_pln_postpaidvxDetail::showEvent(QShowEvent *event)
{
    TProductForm::showEvent(event);
    // Qt also sends spontaneous show events, for instance when a minimised window comes back;
    // those must not repeat the echo or move the focus.
    if (!event->spontaneous())
        FormShow();
}

void Tf_pln_postpaidvxDetail::FormShow()
{
    // The echo first: its busy window must not take the focus from the number field.
    sendOpeningEcho();
    txtIdpel->setFocus();
}

void Tf_pln_postpaidvxDetail::buClearClick()
{
    // Also the way out after a wrong number, a refused answer, a declined question and a payment.
    // Template and bill go together with the edits, so nothing of the last customer is left to
    // pay.
    setRupiah(txtTotal, 0);
    setRupiah(txtBayar, 0);
    setRupiah(txtKembali, 0);
    setRupiah(txtAdminFee, 0);
    txtInfoDetail->clear();
    txtIdpel->clear();
    clearTemplate();
    clearBill();
    txtIdpel->setFocus();
}

void Tf_pln_postpaidvxDetail::btnInqPostpaidClick()
{
    if (InquiryAllowed) {
        const QByteArray number = latin1(txtIdpel);
        // Twelve characters start an inquiry. An empty field with a bill on screen leads on to the
        // cash field. Any other size, such as 11 digits, or an empty field with no bill, gives the
        // message and a cleared form.
        if (number.size() == IdpelLength) {
            txtInfoDetail->clear();
            clearBill();
            inquiry(number);
            txtIdpel->clear();
        } else if (number.isEmpty() && billShown(BillShown)) {
            txtBayar->setFocus();
        } else {
            showInfo(IdpelWrongText);
            buClearClick();
        }
    }
    // Every press counts, a refused or empty number too.
    inquiryCountStep();
}

void Tf_pln_postpaidvxDetail::inquiry(const QByteArray &Number)
{
    TInquiryRequest request;
    request.product = PostpaidProduct;
    request.payload = postpaidPayload(Number);
    const QByteArray head = "id." + Number + " pc." + PostpaidProduct;
    request.logBefore = "Inquiry " + head;
    request.logAfter = [head](const THostAnswer &Answer) {
        return "Inquiry Resp " + head + " 0." + Answer.mti() + " 3." + Answer.field(3) + " 4." +
               Answer.field(4) + " 39." + Answer.field(39);
    };
    const THostAnswer answer = inquire(request);
    // A template present after the inquiry marks an accepted answer; an answer without one is
    // handled as a refusal.
    if (!answer.received()) {
        showInfo(InquiryTroubleText);
    } else if (!paymentTemplate().isEmpty()) {
        // The focus moves before the bill is read: if showAnswer cannot read it, buClearClick puts
        // the focus back on the number field. The other way round, the cash field would end up
        // focused with no bill.
        txtBayar->setFocus();
        showAnswer(answer, Number);
    } else {
        showInquiryFailure(answer, InquiryTroubleText);
        buClearClick();
    }
}

void Tf_pln_postpaidvxDetail::showAnswer(const THostAnswer &Answer, const QByteArray &Number)
{
    QByteArray why;
    const std::optional<PostpaidBill> bill = readPostpaidBill(Answer, Number, &why);
    if (!bill) {
        showInfo(why);
        buClearClick();
        return;
    }
    const QByteArray sheets = bill->sheets + " BULAN";
    ShownBill shown;
    // The label of the sheet count depends on the marker: with 3 sheets the line reads "TTL LBR
    // TAG: 3 BULAN" for JPA and "JML TAG    : 3 BULAN" otherwise.
    shown.lines = {"INFORMASI TAGIHAN LISTRIK", {}, {}, "IDPEL      : " + bill->id,
                   "NAMA       : " + bill->name,
                   (bill->marker == "JPA" ? "TTL LBR TAG: " : "JML TAG    : ") + sheets,
                   "BL/TH      : " + bill->periods,
                   "RP TAG PLN : Rp." + GroupThousands(QByteArray::number(bill->bill()))};
    shown.customer = bill->id;
    shown.adminFee = bill->adminFee;
    shown.total = bill->amount;
    showBill(shown);
}

void Tf_pln_postpaidvxDetail::buBayarSmartClick()
{
    if (!InquiryAllowed) {
        showInquiryBlock();
        return;
    }
    // Nothing is sent until the block, the bill, the cash and the question have all been passed,
    // in this order.
    if (!billShown(BillShown, false)) {
        showInfo(NothingToPrintText);
        txtIdpel->setFocus();
        return;
    }
    if (!checkCash(txtBayar, txtTotal, txtKembali))
        return;
    if (!ask("Yakin Akan melakukan pembayaran ?")) {
        buClearClick();
        return;
    }
    paymentConfirmed();

    // The number edit was emptied after the inquiry, so the customer and the total come from the
    // stored bill. The total goes out as plain digits; only the log text groups it.
    const QByteArray id = bill().customer;
    const QByteArray total = QByteArray::number(bill().total);
    TPaymentRequest request;
    request.product = PostpaidProduct;
    request.customer = id;
    request.fields.amount = total;
    request.logBefore = "Payment id." + id + " pc." + PostpaidProduct + " 4." + GroupThousands(total);
    request.logAfter = [id](const THostAnswer &Answer) {
        return "Payment id." + id + " Resp pc." + PostpaidProduct + " 0." + Answer.mti() + " 3." +
               Answer.field(3) + " 39." + Answer.field(39);
    };
    // The receipt is field 62 alone, and so is each sheet.
    PaymentRules rules = paymentRules({ReceiptForm::MainOnly});
    rules.sheets = true;
    finishPayment(pay(request, buBayarSmart, rules), request, rules);
    // Runs whatever the outcome was, so a further payment needs a new inquiry.
    buClearClick();
}
