/*
 * Runs a screen whose bill is either fixed, paid in cash with change, or open, paid with an amount
 * between two bounds. btnInqPostpaidClick checks the number, inquiry sends it, showQuote turns the
 * answer into a bill, and buBayarSmartClick pays that bill and clears the screen. They share
 * m_open: when it is set, the bill's adminFee and total hold the lowest and the highest payment
 * instead of a fee and a sum. Differences between screens are read from m_twin.
 */
#include "billers/openAmountForm.h"

#include "shell/widgetKit.h"

#include "transaction/routing.h"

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
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace widgetkit;

namespace
{

constexpr int NumberLength = 20;
constexpr int BillShown = 10; // a memo longer than this holds a bill
constexpr char InquiryTroubleText[] = "Proses Inquiry mengalami gangguan.\r\rSilahkan ulangi lagi !";

// The brand's name a picture stands for: its control name without "img".
QString brandName(const QByteArray &Picture)
{
    // The first three characters are dropped unchecked: "imgAbc" gives "ABC", and a name of three
    // characters or fewer gives an empty text.
    return QString::fromLatin1(Picture.mid(3)).toUpper();
}

} // namespace

TOpenAmountForm::TOpenAmountForm(const Twin &Twin, QWidget *parent)
    : TProductForm(parent, QString::fromLatin1(Twin.title)), m_twin(Twin)
{
    setObjectName(QString::fromLatin1(Twin.formName));
    headerStrip()->setObjectName(QStringLiteral("cntHeader"));
    BitBtn2 = closeButton();
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    resize(720, 470);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, TWorkFormHeader::DefaultHeight + 6, 8, 46);

    cbxProduct = named(new QComboBox(this), "cbxProduct");
    widgetkit::showCodesInColumn(cbxProduct);
    txtIdpel = named(new QLineEdit(this), "txtIdpel");
    txtIdpel->setMaxLength(NumberLength);
    // Enter runs the inquiry action; the screen adds its own rule for what may be typed.
    enterRuns(txtIdpel, guarded([this] { btnInqPostpaidClick(); }));
    btnInqPostpaid = named(new QPushButton(QStringLiteral("PROSES"), this), "btnInqPostpaid");
    connect(btnInqPostpaid, &QPushButton::clicked, this, guarded([this] { btnInqPostpaidClick(); }));
    enterRuns(btnInqPostpaid, guarded([this] { btnInqPostpaidClick(); }));

    m_productGrid = new QGridLayout;
    m_productGrid->addWidget(plainLabel(this, "lblProduk", QStringLiteral("PRODUK")), 0, 0);
    m_productGrid->addWidget(cbxProduct, 0, 1);
    m_productGrid->addWidget(plainLabel(this, "lblIdpel", QString::fromLatin1(Twin.numberLabel)),
                             2, 0);
    m_productGrid->addWidget(txtIdpel, 2, 1);
    m_productGrid->addWidget(btnInqPostpaid, 2, 2);
    m_productGrid->setColumnStretch(1, 1);

    // The brand pictures stand at one place; each shows its brand's name.
    auto *picturePlace = new QWidget(this);
    auto *pictureLayout = new QHBoxLayout(picturePlace);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    // Twin.pictures must point to a list, even if an empty one. The labels start hidden, and
    // showPicture later finds one by its object name, which is the name given here.
    for (const QByteArray &name : *Twin.pictures) {
        QLabel *picture = plainLabel(picturePlace, name.constData(), brandName(name));
        picture->setAlignment(Qt::AlignCenter);
        picture->setStyleSheet(QStringLiteral("font: bold 14pt; color: #1f3f7f;"));
        picture->hide();
        pictureLayout->addWidget(picture);
        pictures.append(picture);
    }
    // Keeps the row's height while no picture is shown, so the memo below does not move when one
    // appears.
    picturePlace->setMinimumHeight(48);

    auto *info = new QGroupBox(QStringLiteral("  INFO PEMBAYARAN   "), this);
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
    lblAdmin = plainLabel(this, "lblAdmin");
    lblTotal = plainLabel(this, "lblTotal");
    lblKembali = plainLabel(this, "lblKembali", QStringLiteral("KEMBALI Rp."));
    lblInfoAdmin = plainLabel(this, "lblInfoAdmin", QStringLiteral("(* sudah termasuk adminbank)"));
    lblInfoAdmin->setStyleSheet(QStringLiteral("color: grey; font-style: italic;"));
    buBayarSmart = named(new QPushButton(QStringLiteral("&BAYAR"), this), "buBayarSmart");
    connect(buBayarSmart, &QPushButton::clicked, this, guarded([this] { buBayarSmartClick(); }));
    buClear = named(new QPushButton(QStringLiteral("&BATAL"), this), "buClear");
    connect(buClear, &QPushButton::clicked, this, guarded([this] { buClearClick(); }));

    auto *amounts = new QGridLayout;
    amounts->addWidget(lblAdmin, 0, 0);
    amounts->addWidget(txtAdminFee, 0, 1);
    amounts->addWidget(lblTotal, 1, 0);
    amounts->addWidget(txtTotal, 1, 1);
    amounts->addWidget(lblInfoAdmin, 2, 1);
    amounts->addWidget(plainLabel(this, "lblBayar", QStringLiteral("BAYAR Rp.")), 3, 0);
    amounts->addWidget(txtBayar, 3, 1);
    amounts->addWidget(lblKembali, 4, 0);
    amounts->addWidget(txtKembali, 4, 1);
    amounts->addWidget(buBayarSmart, 5, 1);
    amounts->setRowStretch(6, 1);

    grid->addLayout(m_productGrid, 0, 0);
    grid->addWidget(picturePlace, 1, 0);
    grid->addWidget(info, 2, 0);
    grid->addLayout(amounts, 0, 1, 3, 1);
    grid->addWidget(buClear, 3, 1, Qt::AlignRight);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(2, 1);
    bindBill(txtInfoDetail, txtAdminFee, txtTotal);
    // Starts as a fixed bill; this also gives lblAdmin and lblTotal their first texts, as they
    // were made without any.
    isOpenPayment(false);
}

void TOpenAmountForm::isOpenPayment(bool Open)
{
    // A fixedOnly screen turns a request for an open bill into a fixed one, so the labels and
    // m_open stay fixed there.
    Open = Open && !m_twin.fixedOnly;
    m_open = Open;
    // For an open bill the two amount fields become the bounds. The change is hidden with them,
    // because the cash typed is itself the amount paid and nothing is handed back.
    lblAdmin->setText(Open ? QStringLiteral("Min Bayar") : QStringLiteral("Admin Bank"));
    lblTotal->setText(Open ? QStringLiteral("Mak Bayar") : QString::fromLatin1(m_twin.totalLabel));
    lblAdmin->setVisible(!m_twin.fixedOnly);
    txtAdminFee->setVisible(!m_twin.fixedOnly);
    lblInfoAdmin->setVisible(Open);
    lblKembali->setVisible(!Open);
    txtKembali->setVisible(!Open);
}

QByteArray TOpenAmountForm::chosenItem() const
{
    return cbxProduct->currentText().toLatin1();
}

void TOpenAmountForm::fillProducts(const QByteArrayList &Rows)
{
    {
        // Clearing the list and adding its first item move the current index by themselves; with
        // signals blocked, no handler sees a half-filled list. The inner block ends the blocking
        // before the choice is connected.
        const QSignalBlocker quiet(cbxProduct);
        cbxProduct->clear();
        for (const QByteArray &row : Rows)
            cbxProduct->addItem(QString::fromLatin1(paytv::listItem(row)));
        cbxProduct->setCurrentIndex(Rows.isEmpty() ? -1 : 0);
    }
    connect(cbxProduct, &QComboBox::currentIndexChanged, this,
            guarded([this] { cbxProductChange(); }));
    // The first item was selected silently, so its handler is run by hand; without rows there is
    // no choice to handle.
    if (!Rows.isEmpty())
        cbxProductChange();
}

void TOpenAmountForm::setEntry(int Entry)
{
    // Zero leaves the former entry in place, and later inquiries and payments go on using it.
    if (Entry == 0)
        return;
    m_entry = Entry;
    core().ports().selectEntry(Entry);
}

void TOpenAmountForm::showPicture(const QByteArray &Name)
{
    // An empty name hides every picture; otherwise the one with that name is shown and the others
    // are hidden.
    for (QLabel *picture : pictures)
        picture->setVisible(!Name.isEmpty() && picture->objectName().toLatin1() == Name);
}

void TOpenAmountForm::buClearClick()
{
    // Empties the fields as well as the template and the bill, so nothing of the former answer is
    // left to pay. m_open is not touched here, so the labels keep their last form until
    // isOpenPayment runs again.
    setRupiah(txtTotal, 0);
    setRupiah(txtBayar, 0);
    setRupiah(txtKembali, 0);
    setRupiah(txtAdminFee, 0);
    txtInfoDetail->clear();
    txtIdpel->clear();
    txtIdpel->setFocus();
    clearTemplate();
    clearBill();
}

void TOpenAmountForm::btnInqPostpaidClick()
{
    if (cbxProduct->currentIndex() < 0 || inquiryProduct().isEmpty()) {
        showInfo(NoProductText);
        return;
    }
    const QByteArray number = latin1(txtIdpel);
    // A long enough number starts an inquiry. A shorter one over a shown bill leads to paying: any
    // short text if shortNumberFocusesPay is set, otherwise only an empty field. With
    // shortestNumber at 4, "12" over a bill goes to the pay button with the flag and is refused
    // without it.
    if (number.size() >= m_twin.shortestNumber) {
        // A number turned down here leaves the screen, and a bill already on it, as they were.
        if (!numberAccepted())
            return;
        // The former template and bill have to go first, because inquiry then asks quoted()
        // whether this answer brought a bill.
        clearTemplate();
        clearBill();
        txtInfoDetail->clear();
        inquiry(number);
        txtIdpel->clear();
    } else if ((number.isEmpty() || m_twin.shortNumberFocusesPay) &&
               billShown(BillShown, true)) {
        if (m_twin.shortNumberFocusesPay)
            buBayarSmart->setFocus();
        else
            txtBayar->setFocus();
    } else {
        showInfo(m_twin.numberWrongText);
        buClearClick();
    }
}

void TOpenAmountForm::inquiry(const QByteArray &Number)
{
    TInquiryRequest request;
    request.product = inquiryProduct();
    request.payload = paytv::inquiryPayload(Number);
    request.route = Route{m_entry};
    request.logBefore = "Inquiry " + Number + ":" + request.product;
    // Built beforehand, so the lambda carries a value of its own and needs neither the request nor
    // the form.
    const QByteArray head =
        "Inquiry Resp id." + Number +
        (m_twin.logsProductInAnswer ? " pc." + request.product : QByteArray());
    request.logAfter = [head](const THostAnswer &Answer) {
        return head + " 0." + Answer.mti() + " 3." + Answer.field(3) + " 4." + Answer.field(4) +
               " 39." + Answer.field(39);
    };
    const THostAnswer answer = inquire(request);
    if (!answer.received()) {
        showInfo(InquiryTroubleText);
    } else if (quoted()) {
        // Kept from the moment of the quote: the payment uses these two and not the list's current
        // choice.
        m_product = request.product;
        m_logged = loggedProduct();
        showQuote(answer, Number);
    } else {
        dropConnection();
        // A refusal shows the host's field 62, or the trouble text when that is empty, with each
        // "|" replaced by the break this screen uses.
        QByteArray text = answer.field(62);
        if (text.isEmpty())
            text = InquiryTroubleText;
        showInfo(ReplaceAll(text, "|", m_twin.inquiryBreak));
        buClearClick();
    }
}

void TOpenAmountForm::showQuote(const THostAnswer &Answer, const QByteArray &Number)
{
    // A fixed-price product reads every answer as fixed, whatever its language item says.
    const QByteArray field48 =
        m_twin.fixedOnly ? Answer.field(48).left(6) + "0" + Answer.field(48).mid(7)
                         : Answer.field(48);
    // On a fixedOnly screen the seventh character has just been replaced and the rest kept:
    // "1234561890" is read as "1234560890".
    const std::optional<paytv::Quote> quote = paytv::readQuote(Answer.field(4), field48);
    if (!quote) {
        // The inquiry was accepted, so its template is already kept; buClearClick drops it and an
        // amount that could not be read is not payable.
        showInfo(paytv::unpayableText(Number));
        buClearClick();
        return;
    }
    txtBayar->setFocus();
    ShownBill bill;
    // Every piece of field 62 is a line, "00" pieces too.
    bill.lines = Explode("|", Answer.field(62));
    bill.customer = Number;
    // For a fixed bill these are the fee and the total. For an open one with bounds 10000 and
    // 500000, they appear under "Min Bayar" and "Mak Bayar".
    bill.adminFee = quote->low;
    bill.total = quote->high;
    m_open = quote->open;
    showBill(bill);
    isOpenPayment(m_open);
}

void TOpenAmountForm::buBayarSmartClick()
{
    if (!billShown(BillShown, false)) {
        showInfo(NothingToPrintText);
        txtIdpel->setFocus();
        return;
    }
    const qint64 cash = rupiahOf(txtBayar);
    if (m_open) {
        // Both bounds are allowed: with 10000 to 500000, exactly 10000 passes and 9999 is refused.
        // The bill stays, so another amount can be typed.
        if (cash < bill().adminFee || cash > bill().total) {
            showInfo(paytv::boundsText(bill().adminFee, bill().total));
            txtBayar->setFocus();
            return;
        }
    } else if (!checkCash(txtBayar, txtTotal, txtKembali)) {
        return;
    }
    // A "no" clears the bill too, so paying it later takes a new inquiry.
    if (!ask("Yakin Akan melakukan pembayaran ?")) {
        buClearClick();
        return;
    }

    const QByteArray third = line(2);
    TPaymentRequest request;
    request.product = m_product;
    request.customer = bill().customer;
    request.route = Route{m_entry};
    // An open bill sends the cash typed, a fixed one its total: for 50000 due and 100000 handed
    // over, 50000 is sent.
    request.fields.amount = QByteArray::number(m_open ? cash : bill().total);
    request.logBefore = "Payment  " + third + " produk " + m_logged +
                        " pay:" + txtBayar->text().toLatin1();
    request.logAfter = [third](const THostAnswer &Answer) {
        return "Payment id." + third + " 0." + Answer.mti() + " 3." + Answer.field(3) + " 39." +
               Answer.field(39);
    };
    const ReceiptStyle style{ReceiptForm::MainOnly, ReceiptFlagRule::One};
    // A local copy, so the same-day rule changed for a purchase holds for this payment alone.
    PaymentRules rules = paymentRules(style);
    if (purchase())
        rules.sameDay = SameDayRule::AfterKnown;
    // pay runs first, as its outcome is an argument, and both calls get the same rules. The screen
    // is then cleared whatever the outcome, so the same quote cannot be paid again from here.
    finishPayment(pay(request, buBayarSmart, rules), request, rules);
    buClearClick();
}
