/*
 * Takes a bill from a typed number to a printed receipt, with the accepted answer held as one
 * plain value, m_shown. Control goes from btnInqPostpaidClick through InquireBill to acceptBill,
 * then from buBayarSmartClick through pay and finishPayment back to ResetScreen. The template kept
 * by the base form and m_shown belong together: a new inquiry and a reset empty both before
 * refresh() puts the state on the widgets. The amount paid comes from m_shown, while the phone is
 * read back from its field.
 */
#include "billers/contributionForm.h"

#include "shell/widgetKit.h"

#include "host/adminCodes.h"
#include "host/classColZuv.h"

#include "common/typedText.h"
#include "common/u_EMessage.h"

#include "vkunit/vkRupiahEdit.h"
#include "vkunit/vkStrings.h"

#include <QComboBox>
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

// Limits the typed number and also sets its place in the payload, so fitted() pads a typed number
// but has nothing to cut.
constexpr int NumberWidth = 20;
constexpr int Months = 12;
constexpr int BillShown = 10; // a memo longer than this (trimmed) holds a bill

// Gives exactly Width bytes: blanks are added on the right, and the last argument lets
// leftJustified cut what is longer. "12345" at 20 becomes the five digits and 15 blanks.
QByteArray fitted(const QByteArray &Text, int Width)
{
    return Text.leftJustified(Width, ' ', true);
}

} // namespace

// The flow decides here which optional controls exist. The months and the phone pointers otherwise
// stay null, so later code tests cbxPremi or txtNoTelp before it touches them or their labels. The
// first reset is left to FormShow, as a virtual call from a constructor would not reach a derived
// screen's ResetScreen.
TContributionForm::TContributionForm(QWidget *parent, const ContributionFlow &Flow)
    : TProductForm(parent, QString::fromLatin1(ContributionTitle)), m_flow(Flow)
{
    headerStrip()->setObjectName(QStringLiteral("cntHeader"));
    BitBtn2 = closeButton();
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    resize(684, 500);

    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(8, TWorkFormHeader::DefaultHeight + 6, 8, 46);

    auto *number = new QGridLayout;
    lblIdpel = named(new QLabel(m_flow.numberLabel, this), "lblIdpel");
    txtIdpel = named(new QLineEdit(this), "txtIdpel");
    txtIdpel->setMaxLength(NumberWidth);
    keepDigitsOnly(txtIdpel);
    enterRuns(txtIdpel, guarded([this] { btnInqPostpaidClick(); }));
    btnInqPostpaid = named(new QPushButton(QStringLiteral("PROSES"), this), "btnInqPostpaid");
    connect(btnInqPostpaid, &QPushButton::clicked, this,
            guarded([this] { btnInqPostpaidClick(); }));
    enterRuns(btnInqPostpaid, guarded([this] { btnInqPostpaidClick(); }));
    number->addWidget(lblIdpel, 0, 0);
    number->addWidget(txtIdpel, 0, 1);
    number->addWidget(btnInqPostpaid, 0, 2);
    if (m_flow.months) {
        lblPremi = named(new QLabel(QStringLiteral("JUMLAH PREMI"), this), "lblPremi");
        cbxPremi = named(new QComboBox(this), "cbxPremi");
        // The month is padded to two digits because InquireBill takes the first two characters of
        // the item for the payload.
        for (int m = 1; m <= Months; ++m)
            cbxPremi->addItem(QStringLiteral("%1 BULAN").arg(m, 2, 10, QLatin1Char('0')));
        number->addWidget(lblPremi, 1, 0);
        number->addWidget(cbxPremi, 1, 1);
    }
    number->setColumnStretch(3, 1);
    m_body->addLayout(number);

    grpInfo = named(new QGroupBox(QStringLiteral("  INFO PEMBAYARAN   "), this), "grpInfo");
    auto *info = new QGridLayout(grpInfo);
    txtInfoDetail = infoMemo(grpInfo, "txtInfoDetail");
    noPaste(txtInfoDetail);
    txtAdminFee = rupiahEdit(grpInfo, "txtAdminFee");
    txtAdminFee->setReadOnly(true);
    txtTotal = rupiahEdit(grpInfo, "txtTotal");
    txtTotal->setReadOnly(true);
    txtBayar = rupiahEdit(grpInfo, "txtBayar");
    noPaste(txtBayar, guarded([this] { buBayarSmartClick(); }));
    txtKembali = rupiahEdit(grpInfo, "txtKembali");
    txtKembali->setReadOnly(true);
    buBayarSmart = named(new QPushButton(QStringLiteral("&BAYAR"), grpInfo), "buBayarSmart");
    connect(buBayarSmart, &QPushButton::clicked, this, guarded([this] { buBayarSmartClick(); }));
    auto *amounts = new QGridLayout;
    if (m_flow.phone) {
        lblNoTelp = named(new QLabel(QStringLiteral("NO HANPHONE"), grpInfo), "lblNoTelp");
        txtNoTelp = named(new QLineEdit(grpInfo), "txtNoTelp");
        guardTypedText(txtNoTelp, QStringLiteral("NO HANPHONE"), infoReport());
        // Enter only moves on to the cash; the phone is checked when the payment is asked for, so
        // it can still be changed until then.
        enterRuns(txtNoTelp, [this] { txtBayar->setFocus(); });
        amounts->addWidget(lblNoTelp, 0, 0);
        amounts->addWidget(txtNoTelp, 0, 1);
    }
    auto *fields = new QGridLayout;
    addAmountRows(fields, grpInfo,
                  {{"ADMIN BANK", txtAdminFee},
                   {"TOTAL Rp.", txtTotal},
                   {"BAYAR Rp.", txtBayar},
                   {"KEMBALI Rp.", txtKembali}},
                  buBayarSmart);
    amounts->addLayout(fields, 1, 0, 1, 2);
    amounts->setRowStretch(2, 1);
    info->addWidget(txtInfoDetail, 0, 0);
    info->addLayout(amounts, 0, 1);
    info->setColumnStretch(0, 1);
    m_body->addWidget(grpInfo, 1);

    auto *buttons = new QHBoxLayout;
    buClear = named(new QPushButton(QStringLiteral("&BATAL"), this), "buClear");
    connect(buClear, &QPushButton::clicked, this, guarded([this] { buClearClick(); }));
    buttons->addStretch(1);
    buttons->addWidget(buClear);
    buttons->addSpacing(110); // "&TUTUP" stands in the frame's corner
    m_body->addLayout(buttons);
    // Tells the base form which widgets show the bill, as refresh() calls showBill without naming
    // them.
    bindBill(txtInfoDetail, txtAdminFee, txtTotal);
}

void TContributionForm::showEvent(QShowEvent *event)
{
    TProductForm::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore from minimized; a reset
    // then would wipe the bill being worked on.
    if (!event->spontaneous())
        FormShow();
}

void TContributionForm::FormShow()
{
    ResetScreen();
    sendOpeningEcho();
}

void TContributionForm::buClearClick()
{
    ResetScreen();
}

Route TContributionForm::route() const
{
    // The inquiry and the payment both take their route from here, so the two halves of one bill
    // go the same way.
    return m_flow.entry ? Route{m_flow.entry} : Route::openConnection();
}

void TContributionForm::resetBill()
{
    grpInfo->show();
    for (QWidget *w : {static_cast<QWidget *>(lblIdpel), static_cast<QWidget *>(txtIdpel),
                       static_cast<QWidget *>(btnInqPostpaid)})
        w->show();
    if (cbxPremi) {
        lblPremi->show();
        cbxPremi->show();
        cbxPremi->setCurrentIndex(0);
    }
    if (txtNoTelp)
        txtNoTelp->clear();
    // Emptied before refresh(), which then clears the bill's widgets and, with quoted and
    // phoneAsked false again, frees the months and hides the phone. Cash and change are no part of
    // the bill and are zeroed separately.
    m_shown = {};
    clearTemplate();
    refresh();
    setRupiah(txtBayar, 0);
    setRupiah(txtKembali, 0);
    txtIdpel->clear();
    txtIdpel->setFocus();
    if (m_flow.entry)
        core().ports().selectEntry(m_flow.entry);
}

void TContributionForm::refresh()
{
    // The phone's text is not written here but once in acceptBill, so a refresh does not overwrite
    // what was typed.
    showBill(m_shown.shown);
    // The bill was asked for this number of months, so the choice must not change while it is
    // shown.
    if (cbxPremi)
        cbxPremi->setEnabled(!m_shown.quoted);
    if (txtNoTelp) {
        lblNoTelp->setVisible(m_shown.phoneAsked);
        txtNoTelp->setVisible(m_shown.phoneAsked);
    }
}

void TContributionForm::btnInqPostpaidClick()
{
    const QByteArray number = latin1(txtIdpel);
    // "123" starts an inquiry, "12" with a bill on show goes to the cash, and anything else, an
    // empty field included, is refused and resets the screen.
    if (number.size() >= 3) {
        // The former bill goes before the request, so a failed inquiry cannot leave it payable.
        m_shown = {};
        clearTemplate();
        refresh();
        InquireBill(number);
        txtIdpel->clear();
        return;
    }
    if (number.size() == 2 && billShown(BillShown)) {
        txtBayar->setFocus();
        return;
    }
    showInfo(ContributionNumberWrongText);
    ResetScreen();
}

void TContributionForm::InquireBill(const QByteArray &Number)
{
    if (m_product.isEmpty()) {
        showInfo(NoProductText);
        return;
    }
    const QByteArray months = cbxPremi ? cbxPremi->currentText().toLatin1() : QByteArray();
    TInquiryRequest request;
    request.product = m_product;
    // The payload is 22 characters: "12345" with "03 BULAN" gives the five digits, 15 blanks and
    // "03". Without a months list it ends in "00".
    request.payload = fitted(Number, NumberWidth) + (cbxPremi ? months.left(2) : "00");
    request.route = route();
    request.logBefore =
        "Inquiry " + Number + ":" + m_product + (cbxPremi ? " premi:" + months : QByteArray());
    request.logAfter = [Number](const THostAnswer &Answer) {
        if (!Answer.received())
            return QByteArray();
        return "Inquiry Resp id." + Number + " 0." + Answer.mti() + " 3." + Answer.field(3) +
               " 4." + Answer.field(4) + " 39." + Answer.field(39);
    };
    const THostAnswer answer = inquire(request);
    if (!answer.received()) {
        // The bill was emptied before the inquiry, so no reset is needed here, and the chosen
        // months stay for another try.
        showInfo(ContributionTroubleText);
        return;
    }
    // The template was empty before the inquiry, so one present now belongs to this answer and
    // marks it as accepted.
    if (!paymentTemplate().isEmpty()) {
        acceptBill(answer, Number);
        return;
    }
    const QByteArray text = answer.field(62);
    dropConnection();
    showInfo(ReplaceAll(text.isEmpty() ? QByteArray(ContributionTroubleText) : text, "|", "\r"));
    ResetScreen();
}

void TContributionForm::acceptBill(const THostAnswer &Answer, const QByteArray &Number)
{
    TColZUV record(1);
    record.ParsePrivateData(Answer.field(48));
    ContributionBill bill;
    bill.number = Number.trimmed();
    bill.shown.adminFee = answerAmount(record.AdminFee.trimmed());
    bill.shown.total = answerAmount(Answer.field(4));
    // The total has to cover the fee: 50000 with a fee of 2500 passes, 2000 with the same fee does
    // not. The template goes before the box opens, so none is kept behind it.
    if (bill.shown.total <= 0 || bill.shown.total < bill.shown.adminFee) {
        // Nothing is paid on a bill whose amount cannot be read.
        clearTemplate();
        showInfo("JUMLAH TAGIHAN DARI HOST TIDAK SAH.\r\nID PELANGGAN : " + Number +
                 "\r\nSilahkan ulangi lagi !");
        ResetScreen();
        return;
    }
    bill.shown.customer = bill.number;
    bill.shown.lines = Explode("|", Answer.field(62));
    if (m_flow.memo120 && !Answer.field(120).isEmpty())
        bill.shown.lines.append(Answer.field(120));
    if (m_flow.phone) {
        bill.phone = record.Reference1.trimmed();
        // Only the joined text "XX" leaves the phone unasked; "X1", for instance, makes the field
        // appear.
        bill.phoneAsked = record.BuyFlag + record.JenisPay != "XX";
    }
    bill.quoted = true;
    // Set in one step after the checks, so refresh() does not see a half-filled bill.
    m_shown = bill;
    refresh();
    if (txtNoTelp) {
        txtNoTelp->setText(QString::fromLatin1(m_shown.phone));
        if (m_shown.phoneAsked) {
            txtNoTelp->setFocus();
            return;
        }
    }
    txtBayar->setFocus();
}

// Checks the bill, the cash, the cashier's answer and the phone in turn, and stops at the first
// that fails. A "no" resets the screen, while a missing phone keeps the bill for another try.
// After pay the screen is reset whatever the outcome, so paying again takes a new inquiry.
void TContributionForm::buBayarSmartClick()
{
    if (!billShown(BillShown)) {
        showInfo(NothingToPrintText);
        txtIdpel->setFocus();
        return;
    }
    if (!checkCash(txtBayar, txtTotal, txtKembali))
        return;
    if (!ask("Yakin Akan melakukan pembayaran ?")) {
        ResetScreen();
        return;
    }
    QByteArray phone;
    if (txtNoTelp && m_shown.phoneAsked) {
        if (latin1(txtNoTelp).trimmed().isEmpty()) {
            showInfo(PhoneRequiredText);
            txtNoTelp->setFocus();
            return;
        }
        if (!checkTypedText({{txtNoTelp, QStringLiteral("NO HANPHONE")}}, infoReport()))
            return;
    }
    // Read even when the phone was not asked for: the hidden field then holds what the host gave,
    // and that is sent.
    if (txtNoTelp)
        phone = latin1(txtNoTelp);

    // The local name hides the method of the same name even in its own initializer, hence this->.
    const QByteArray line = this->line(2);
    TPaymentRequest request;
    request.product = m_product;
    request.customer = m_shown.number;
    request.route = route();
    // The bill's total is sent, not the cash: for 50000 due and 100000 handed over it is 50000.
    request.fields.amount = QByteArray::number(m_shown.shown.total);
    request.fields.data120 = phone;
    // Written when the payment leaves, never for one stopped before.
    request.logBefore =
        "Payment  " + line + " produk " + m_product + " pay:" + txtBayar->text().toLatin1();
    request.logAfter = [line](const THostAnswer &Answer) {
        return "Payment id." + line + " 0." + Answer.mti() + " 3." + Answer.field(3) + " 39." +
               Answer.field(39);
    };
    const PaymentOutcome outcome = pay(request, buBayarSmart, paymentRules(m_flow.receipt));
    finishPayment(outcome, request, m_flow.receipt);
    ResetScreen();
}
