/*
 * Sells prepaid electricity tokens, takes non-bill charges and sends manual advices, each on its
 * own tab of one form. FormShow picks the visible tabs from MenuItemTag and binds the form's
 * single bill to the widgets of the tab in use. On the two paying tabs an accepted inquiry fills
 * that bill, the cash and a question are checked, and pay and finishPayment do the rest before the
 * tab is reset. The payment template is shared by the tabs, and manualAdvice replaces and then
 * clears it. A token payment whose outcome calls for an advice moves to the advice tab and runs
 * one by itself.
 */
#include "billers/u_plnprepaidvx.h"

#include "shell/formHost.h"
#include "shell/widgetKit.h"

#include "host/adminCodes.h"
#include "host/classColZuv.h"
#include "host/u_DM.h"

#include "common/uStatusState.h"
#include "common/vkLogging.h"

#include "platform/uProgramClock.h"

#include "vkunit/vkRupiahEdit.h"
#include "vkunit/vkUtility.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

using namespace widgetkit;

namespace
{

constexpr char NonBillProduct[] = "100311";
// The meter and IDPEL lengths serve twice: as the limit of the edit and as the least size
// accepted. A typed number can therefore only be wrong by being too short.
constexpr int MeterLength = 11;
constexpr int IdpelLength = 12;
constexpr int RegistrationLength = 13;
constexpr int NonBillShown = 10; // a memo longer than this holds a bill
// The number fields by their labels, as the typed-text refusals name them.
const QString NumberFieldName = QStringLiteral("NO METER/IDPEL");
const QString RegistrationFieldName = QStringLiteral("NO REGISTRASI");
const QString AdviceFieldName = QStringLiteral("NO METER / IDPEL");
// Numbers go into the inquiry payloads at this width: an 11-digit meter number is followed by 9
// blanks, a 12-digit IDPEL by 8.
constexpr int NumberWidth = 20;

constexpr char InquiryTimeout[] = "Timeout Transaksi \r\nSilahkan Ulangi Lagi";

// A piece of a fixed record: blank-padded on the right and cut to its width.
QByteArray fixed(const QByteArray &text, int width)
{
    return PadRight(text, width);
}

} // namespace


void RegisterPrepaidForms()
{
    // Both menu actions build the same form; which half of it is seen is settled later, in
    // FormShow.
    const WorkFormFactory make = [](QWidget *parent) -> QWidget * {
        return new TF_plnprepaidvx(parent);
    };
    RegisterWorkForm("actPLNPrepaidVX", make);
    RegisterWorkForm("actPLNNonTaglisVX", make);
}

// --- The form --------------------------------------------------------------------------------

TF_plnprepaidvx::TF_plnprepaidvx(QWidget *parent) : TProductForm(parent)
{
    setObjectName(QStringLiteral("TF_plnprepaidvx"));
    headerStrip()->setObjectName(QStringLiteral("dxContainer1"));
    closeButton()->setObjectName(QStringLiteral("dxButton1"));
    resize(684, 524);

    auto *layout = new QVBoxLayout(this);
    // Room for the header strip above and the button row below.
    layout->setContentsMargins(6, TWorkFormHeader::DefaultHeight + 4, 6, 46);
    pg2 = named(new QTabWidget(this), "pg2");
    layout->addWidget(pg2);
    tabPrepaid = named(new QWidget, "tabPrepaid");
    tabNonTaglis = named(new QWidget, "tabNonTaglis");
    tabAdvice = named(new QWidget, "tabAdvice");
    // The order of adding gives the indexes 0, 1 and 2, and buResetClick switches on them. Hiding
    // a tab does not renumber the others.
    pg2->addTab(tabPrepaid, QStringLiteral("PREPAID - PLN"));
    pg2->addTab(tabNonTaglis, QStringLiteral("NON TAGIHAN LISTRIK - PLN"));
    pg2->addTab(tabAdvice, QStringLiteral("MANUAL ADVICE - PLN"));
    buildPrepaidTab();
    buildNonTaglisTab();
    buildAdviceTab();
    bindBill(txtResponseSmart, txtAdminFeeSmart, txtTotalPrepaid);

    buReset = named(new QPushButton(QStringLiteral("&BATAL"), this), "buReset");
    // Connected without guarded, unlike the inquiry and payment buttons; buResetClick does its own
    // check for a running handler.
    connect(buReset, &QPushButton::clicked, this, &TF_plnprepaidvx::buResetClick);

    FormCreate();
}

void TF_plnprepaidvx::buildPrepaidTab()
{
    auto *grid = new QGridLayout(tabPrepaid);

    rgInput = named(new QGroupBox(tabPrepaid), "rgInput");
    auto *kinds = new QHBoxLayout(rgInput);
    rbNoMeter = named(new QRadioButton(QStringLiteral("NO METER"), rgInput), "rbNoMeter");
    rbIdpel = named(new QRadioButton(QStringLiteral("IDPEL"), rgInput), "rbIdpel");
    kinds->addWidget(rbNoMeter);
    kinds->addWidget(rbIdpel);
    rbNoMeter->setChecked(true);
    auto *kindGroup = new QButtonGroup(rgInput);
    kindGroup->addButton(rbNoMeter, 0);
    kindGroup->addButton(rbIdpel, 1);
    // idClicked comes only from a user's click. Code that calls setChecked on a radio button must
    // call rgInputClick itself, or the length limit stays that of the other kind.
    connect(kindGroup, &QButtonGroup::idClicked, this, [this] { rgInputClick(); });

    txtNoMeterSmart = named(new QLineEdit(tabPrepaid), "txtNoMeterSmart");
    txtNoMeterSmart->setMaxLength(MeterLength);
    numberKeys(txtNoMeterSmart, guarded([this] { buProsesSmartClick(); }));
    guardTypedText(txtNoMeterSmart, NumberFieldName, infoReport());
    buProsesSmart = named(new QPushButton(QStringLiteral("&PROSES"), tabPrepaid), "buProsesSmart");
    connect(buProsesSmart, &QPushButton::clicked, this, guarded([this] { buProsesSmartClick(); }));
    enterRuns(buProsesSmart, guarded([this] { buProsesSmartClick(); }));

    auto *info = new QGroupBox(QStringLiteral("Info Pembayaran"), tabPrepaid);
    auto *infoLayout = new QVBoxLayout(info);
    txtResponseSmart = infoMemo(info, "txtResponseSmart");
    infoLayout->addWidget(txtResponseSmart);

    gbNewToken = named(new QGroupBox(tabPrepaid), "gbNewToken");
    // Stays hidden until the first resetPrepaid, which FormShow runs for the menu tags 1 and 3.
    gbNewToken->setVisible(false);
    auto *amounts = new QGridLayout(gbNewToken);
    cmbNominalVoucher = named(new QComboBox(gbNewToken), "cmbNominalVoucher");
    for (const char *item : NominalVoucherItems)
        cmbNominalVoucher->addItem(QString::fromLatin1(item));
    cmbNominalVoucher->setCurrentIndex(0);
    // Connected only after the list is filled and its first item chosen. Adding the first item
    // already changes the index from -1 to 0, and the slot would then work on a total that has not
    // been created or bound yet.
    connect(cmbNominalVoucher, &QComboBox::currentIndexChanged, this,
            [this] { cmbNominalVoucherChange(); });
    enterRuns(cmbNominalVoucher, [this] { txtBayarPrepaid->setFocus(); });
    txtAdminFeeSmart = rupiahEdit(gbNewToken, "txtAdminFeeSmart");
    txtAdminFeeSmart->setEnabled(false);
    txtTotalPrepaid = rupiahEdit(gbNewToken, "txtTotalPrepaid");
    txtTotalPrepaid->setReadOnly(true);
    txtBayarPrepaid = rupiahEdit(gbNewToken, "txtBayarPrepaid");
    noPaste(txtBayarPrepaid, guarded([this] { buBayarSmartClick(); }));
    txtKembaliPrepaid = rupiahEdit(gbNewToken, "txtKembaliPrepaid");
    txtKembaliPrepaid->setReadOnly(true);
    buBayarSmart = named(new QPushButton(QStringLiteral("&BAYAR"), gbNewToken), "buBayarSmart");
    connect(buBayarSmart, &QPushButton::clicked, this, guarded([this] { buBayarSmartClick(); }));

    addAmountRows(amounts, gbNewToken,
                  {{"NOMINAL", cmbNominalVoucher},
                   {"ADMIN BANK", txtAdminFeeSmart},
                   {"TOTAL Rp", txtTotalPrepaid},
                   {"BAYAR Rp", txtBayarPrepaid},
                   {"KEMBALI Rp", txtKembaliPrepaid}},
                  buBayarSmart);

    grid->addWidget(rgInput, 0, 0, 1, 2);
    grid->addWidget(txtNoMeterSmart, 1, 0);
    grid->addWidget(buProsesSmart, 1, 1);
    grid->addWidget(info, 2, 0, 1, 2);
    grid->addWidget(gbNewToken, 0, 2, 3, 1);
    grid->setColumnStretch(0, 1);
}

void TF_plnprepaidvx::buildNonTaglisTab()
{
    auto *grid = new QGridLayout(tabNonTaglis);
    txtNoReg = named(new QLineEdit(tabNonTaglis), "txtNoReg");
    txtNoReg->setMaxLength(RegistrationLength);
    numberKeys(txtNoReg, guarded([this] { btnInqTaglisClick(); }));
    guardTypedText(txtNoReg, RegistrationFieldName, infoReport());
    btnInqTaglis = named(new QPushButton(QStringLiteral("&PROSES"), tabNonTaglis), "btnInqTaglis");
    connect(btnInqTaglis, &QPushButton::clicked, this, guarded([this] { btnInqTaglisClick(); }));
    enterRuns(btnInqTaglis, guarded([this] { btnInqTaglisClick(); }));

    auto *info = new QGroupBox(QStringLiteral("INFO PEMBAYARAN"), tabNonTaglis);
    auto *infoLayout = new QVBoxLayout(info);
    txtInfoTaglis = infoMemo(info, "txtInfoTaglis");
    noPaste(txtInfoTaglis);
    infoLayout->addWidget(txtInfoTaglis);

    txtAdminTaglis = rupiahEdit(tabNonTaglis, "txtAdminTaglis");
    txtAdminTaglis->setReadOnly(true);
    txtTotalTaglis = rupiahEdit(tabNonTaglis, "txtTotalTaglis");
    txtTotalTaglis->setReadOnly(true);
    txtBayarTaglis = rupiahEdit(tabNonTaglis, "txtBayarTaglis");
    noPaste(txtBayarTaglis, guarded([this] { btnBayarTaglisClick(); }));
    txtKembaliTaglis = rupiahEdit(tabNonTaglis, "txtKembaliTaglis");
    txtKembaliTaglis->setReadOnly(true);
    btnBayarTaglis =
        named(new QPushButton(QStringLiteral("&BAYAR"), tabNonTaglis), "btnBayarTaglis");
    connect(btnBayarTaglis, &QPushButton::clicked, this, guarded([this] { btnBayarTaglisClick(); }));

    auto *amounts = new QGridLayout;
    addAmountRows(amounts, tabNonTaglis,
                  {{"ADMIN BANK", txtAdminTaglis},
                   {"TOTAL Rp", txtTotalTaglis},
                   {"BAYAR Rp", txtBayarTaglis},
                   {"KEMBALI Rp", txtKembaliTaglis}},
                  btnBayarTaglis);

    grid->addWidget(new QLabel(QStringLiteral("NO REGISTRASI"), tabNonTaglis), 0, 0);
    grid->addWidget(txtNoReg, 0, 1);
    grid->addWidget(btnInqTaglis, 0, 2);
    grid->addWidget(info, 1, 0, 1, 3);
    grid->addLayout(amounts, 0, 3, 2, 1);
    grid->setColumnStretch(1, 1);
}

void TF_plnprepaidvx::buildAdviceTab()
{
    auto *grid = new QGridLayout(tabAdvice);
    txtManualAdvice = named(new QLineEdit(tabAdvice), "txtManualAdvice");
    txtManualAdvice->setMaxLength(IdpelLength);
    // No handler is passed here, so the advice is started by its button.
    numberKeys(txtManualAdvice, {});
    guardTypedText(txtManualAdvice, AdviceFieldName, infoReport());
    btnMAdv = named(new QPushButton(QStringLiteral("PROSES"), tabAdvice), "btnMAdv");
    connect(btnMAdv, &QPushButton::clicked, this, guarded([this] { btnMAdvClick(); }));
    grid->addWidget(new QLabel(QStringLiteral("NO METER / IDPEL"), tabAdvice), 0, 0);
    grid->addWidget(txtManualAdvice, 0, 1);
    grid->addWidget(btnMAdv, 0, 2);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
}

void TF_plnprepaidvx::resizeEvent(QResizeEvent *event)
{
    TProductForm::resizeEvent(event);
    // The base class goes first because the close button's place is read here. With that button at
    // x 560, 80 wide, and a size hint of 75, the width becomes 80 and the reset button starts at
    // 560 - 80 - 8 = 472.
    const QRect close = closeButton()->geometry();
    const QSize size = buReset->sizeHint().expandedTo(close.size());
    buReset->setGeometry(close.left() - size.width() - 8, close.top(), size.width(),
                         close.height());
}

void TF_plnprepaidvx::showEvent(QShowEvent *event)
{
    TProductForm::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TF_plnprepaidvx::FormCreate()
{
    // Runs once, at the end of the constructor, so the echo is sent when the form is built and not
    // at each show.
    CurrentNoMeter.clear();
    sendOpeningEcho();
    setFooterVisible(false);
}

void TF_plnprepaidvx::FormShow()
{
    const int token = pg2->indexOf(tabPrepaid);
    const int nonBill = pg2->indexOf(tabNonTaglis);
    const int advice = pg2->indexOf(tabAdvice);
    // Tags 1 and 3 differ only in the title: both offer tokens and advice. Tag 2 offers the
    // non-bill tab alone. Any other tag blanks the title and leaves tabs, binding and fields as
    // they were.
    switch (MenuItemTag) {
    case 1:
    case 3:
        setTitle(MenuItemTag == 1 ? QStringLiteral(" PEMBELIAN PLN (PREPAID PLN) ")
                                  : QStringLiteral(" PREPAID PLN  "));
        pg2->setTabVisible(token, true);
        pg2->setTabVisible(nonBill, false);
        pg2->setTabVisible(advice, true);
        // Chosen after the visibility changes, since hiding the current tab makes the tab widget
        // pick another one by itself.
        pg2->setCurrentIndex(token);
        bindBill(txtResponseSmart, txtAdminFeeSmart, txtTotalPrepaid);
        resetPrepaid();
        break;
    case 2:
        setTitle(QStringLiteral(" PEMBAYARAN PLN (NONTAGLIS PLN) "));
        pg2->setTabVisible(token, false);
        pg2->setTabVisible(nonBill, true);
        pg2->setTabVisible(advice, false);
        pg2->setCurrentIndex(nonBill);
        // The binding has to follow the tab, or showBill would write into the memo and totals of
        // the token tab.
        bindBill(txtInfoTaglis, txtAdminTaglis, txtTotalTaglis);
        resetTaglis();
        break;
    default:
        setTitle(QString());
        break;
    }
}

void TF_plnprepaidvx::buResetClick()
{
    // A reset in the middle of an inquiry or a payment would clear the number, bill and template
    // that the running handler still needs.
    if (handlerRunning())
        return;
    switch (pg2->currentIndex()) {
    case 0:
        resetPrepaid();
        break;
    case 1:
        resetTaglis();
        break;
    // The advice tab, index 2, has nothing to reset here.
    default:
        break;
    }
}

void TF_plnprepaidvx::rgInputClick()
{
    // A shorter limit makes the edit cut its text: a 12-digit IDPEL would lose its last digit and
    // then pass as an 11-digit meter number. The text is therefore dropped with each change of
    // kind.
    txtNoMeterSmart->setMaxLength(rbIdpel->isChecked() ? IdpelLength : MeterLength);
    txtNoMeterSmart->clear();
}

qint64 TF_plnprepaidvx::nominal() const
{
    // The amount is parsed from the text of the chosen item, so a change to NominalVoucherItems
    // must keep to what nominalOfText can read.
    return nominalOfText(cmbNominalVoucher->currentText().toLatin1());
}

void TF_plnprepaidvx::setTotalPrepaid()
{
    // The fee comes from the stored bill and the nominal from the list: a voucher of 50,000 with a
    // fee of 2,500 gives 52,500.
    setBillTotal(nominal() + bill().adminFee);
}

void TF_plnprepaidvx::cmbNominalVoucherChange()
{
    setTotalPrepaid();
}

void TF_plnprepaidvx::resetPrepaid()
{
    // After an automatic advice this runs while the advice tab is in front; the focus must then
    // stay there and not go to a hidden page.
    if (pg2->currentWidget() == tabPrepaid)
        txtNoMeterSmart->setFocus();
    CurrentNoMeter.clear();
    setRupiah(txtTotalPrepaid, 0);
    txtNoMeterSmart->clear();
    txtResponseSmart->clear();
    txtAdminFeeSmart->clear();
    setRupiah(txtKembaliPrepaid, 0);
    setRupiah(txtBayarPrepaid, 0);
    clearTemplate();
    clearBill();

    gbNewToken->setVisible(true);
    // The voucher list and the pay button stay locked until showToken has a bill for them.
    buBayarSmart->setEnabled(false);
    cmbNominalVoucher->setEnabled(false);
    // Without the blocker, going back to the first item would call setTotalPrepaid and write over
    // the total just set to zero. It holds until the method ends.
    const QSignalBlocker quiet(cmbNominalVoucher);
    cmbNominalVoucher->setCurrentIndex(0);
}

void TF_plnprepaidvx::buProsesSmartClick()
{
    // A blocked press sends nothing, but it still takes its count step.
    if (!InquiryAllowed) {
        inquiryCountStep();
        return;
    }
    if (billShown()) {
        // A bill is still shown: it goes, the number just typed stays.
        const QString typed = txtNoMeterSmart->text();
        resetPrepaid();
        txtNoMeterSmart->setText(typed);
    }

    if (!checkTypedText({{txtNoMeterSmart, NumberFieldName}}, infoReport()))
        return;
    // Blanks do not count towards the length, so "1234567890 " is 10 digits and is refused,
    // although it fills the 11 places of the edit.
    const QByteArray typed = latin1(txtNoMeterSmart);
    const QByteArray number = typed.trimmed();
    const bool idpel = rbIdpel->isChecked();
    if (number.size() < (idpel ? IdpelLength : MeterLength)) {
        showInfo(idpel ? "\r\nIDPEL YANG ANDA MASUKKAN SALAH, MOHON TELITI KEMBALI."
                       : "\r\nNOMOR METER YANG ANDA MASUKKAN SALAH, MOHON TELITI KEMBALI.");
        resetPrepaid();
        return;
    }
    // From here on this copy is the number: the edit is emptied, and the question, the payment and
    // an automatic advice all read CurrentNoMeter. Typing another number later does not change who
    // is paid for.
    CurrentNoMeter = typed;
    txtNoMeterSmart->clear();

    TInquiryRequest request;
    request.product = TokenProduct;
    // The payload is 42 bytes: the number in 20, 20 blanks and "00". The non-bill payload has no
    // blank second field and is 22 bytes.
    request.payload =
        fixed(CurrentNoMeter.trimmed(), NumberWidth) + RepeatChar(' ', NumberWidth) + "00";
    logInquiry(request, CurrentNoMeter, QByteArray());
    const THostAnswer answer = inquire(request);
    if (answer.acceptedFor(ProcessingCode::Inquiry)) {
        showToken(answer);
    } else {
        showInquiryFailure(answer, "[ext]-" + QByteArray(InquiryTimeout));
        resetPrepaid();
    }
    // Reached after an answered or failed inquiry. A refused text or a short number has returned
    // earlier and is not counted, unlike on the non-bill tab.
    inquiryCountStep();
}

void TF_plnprepaidvx::showToken(const THostAnswer &Answer)
{
    bindBill(txtResponseSmart, txtAdminFeeSmart, txtTotalPrepaid);
    ShownBill shown;
    shown.lines = infoLines(Answer.field(62));
    shown.customer = CurrentNoMeter;
    shown.adminFee = answerAdminFee(Answer);
    // This total holds for the voucher chosen at the moment. A later choice runs
    // cmbNominalVoucherChange, which adds the new nominal to the fee stored by showBill.
    shown.total = nominal() + shown.adminFee;
    showBill(shown);
    gbNewToken->setVisible(true);
    buBayarSmart->setEnabled(true);
    cmbNominalVoucher->setEnabled(true);
    // The amount is the buyer's choice, so the voucher comes next; Enter there leads on to the
    // cash field.
    cmbNominalVoucher->setFocus();
}

void TF_plnprepaidvx::buBayarSmartClick()
{
    if (!InquiryAllowed) {
        showInquiryBlock();
        return;
    }
    if (!checkCash(txtBayarPrepaid, txtTotalPrepaid, txtKembaliPrepaid))
        return;
    // The template is shared with the advice tab, which may have spent it under the bill shown.
    if (!billShown(0, false) || paymentTemplate().isEmpty()) {
        showInfo(NothingToPrintText);
        resetPrepaid();
        return;
    }
    // Read once, so that the question, the amount and the data of field 48 all speak of the same
    // voucher.
    const qint64 nominal = this->nominal();
    if (nominal <= 0) {
        showInfo("Nominal Voucher belum diisi!");
        return;
    }
    const char buyFlag = unsoldTokenBuyFlag(memoLinesOf(bill().lines), nominal);

    // Stays '0' unless the flag is '1' and the second question is answered with yes. A no to that
    // question does not stop the purchase; it goes on with '0'.
    char payKind = '0';
    const QByteArray question =
        "Yakin Akan melakukan transaksi Pembelian Voucher Prepaid PLN:\r\n\r\nNo.Meter/Idpel : " +
        CurrentNoMeter + "\r\n" +
        "Nominal                : " + GroupThousands(QByteArray::number(nominal)) + "\r\n\r\n" +
        "Pastikan KERTAS STRUK sudah terpasang ?";
    if (!ask(question)) {
        // Declining drops the bill as well, so the number has to be inquired again.
        resetPrepaid();
        return;
    }
    paymentConfirmed();
    if (buyFlag == '1' && ask("Apakah Ingin membeli UNSOLD TOKEN ?"))
        payKind = '1';

    const qint64 adminFee = bill().adminFee;
    TPaymentRequest request;
    request.product = TokenProduct;
    request.customer = CurrentNoMeter;
    // The amount holds nominal and fee together, while tokenPaymentData48 gets them apart. Its
    // data must be built before an advice runs, because manualAdvice puts its own template in
    // place of this one.
    request.fields.amount = QByteArray::number(nominal + adminFee);
    request.fields.data48 = tokenPaymentData48(paymentTemplate().bytes(), CurrentNoMeter, buyFlag,
                                               payKind, nominal, adminFee);
    PaymentRules rules = paymentRules();
    // A second token for the same meter is a new purchase, once the last one is known.
    rules.sameDay = SameDayRule::AfterKnown;
    // Kept in a variable because it is needed twice: finishPayment deals with the payment first,
    // then tokenAdviceNeeded decides on the follow-up.
    const PaymentOutcome outcome = pay(request, buBayarSmart, rules);
    finishPayment(outcome, request, rules);
    if (tokenAdviceNeeded(outcome)) {
        pg2->setCurrentWidget(tabAdvice);
        // manualAdvice takes its number from this edit, so the edit is filled first.
        // CurrentNoMeter must still be set here; resetPrepaid below empties it.
        txtManualAdvice->setText(QString::fromLatin1(CurrentNoMeter));
        manualAdvice();
    }
    resetPrepaid();
    clearTemplate();
}

// --- Non-bill charges ------------------------------------------------------------------------

void TF_plnprepaidvx::resetTaglis()
{
    txtNoReg->clear();
    txtInfoTaglis->clear();
    txtAdminTaglis->clear();
    txtBayarTaglis->clear();
    txtTotalTaglis->clear();
    txtKembaliTaglis->clear();
    // The focus is set without asking for the current tab, as resetPrepaid does, because the
    // callers run with this tab in front.
    txtNoReg->setFocus();
    clearTemplate();
    clearBill();
}

void TF_plnprepaidvx::btnInqTaglisClick()
{
    if (!InquiryAllowed) {
        inquiryCountStep();
        return;
    }
    const QByteArray number = latin1(txtNoReg);
    // Thirteen characters start the inquiry, an empty field with a bill on screen leads on to the
    // cash field, and any other size, such as 12, gives the message and a reset.
    if (!checkTypedText({{txtNoReg, RegistrationFieldName}}, infoReport())) {
        // Reported at the edit; the press still counts.
    } else if (number.size() == RegistrationLength) {
        nonBillInquiry();
    } else if (number.isEmpty() && billShown(NonBillShown)) {
        txtBayarTaglis->setFocus();
    } else {
        showInfo("NOMOR REGISTRASI YANG ANDA MASUKKAN SALAH, MOHON TELITI KEMBALI.");
        resetTaglis();
    }
    // Every press counts, also a refused or empty number.
    inquiryCountStep();
}

void TF_plnprepaidvx::nonBillInquiry()
{
    const QByteArray number = latin1(txtNoReg);
    // The old bill goes before the request, so a failed inquiry cannot leave it on screen to be
    // paid.
    txtInfoTaglis->clear();
    clearBill();
    TInquiryRequest request;
    request.product = NonBillProduct;
    request.payload = fixed(number.trimmed(), NumberWidth) + "00";
    logInquiry(request, number);
    const THostAnswer answer = inquire(request);
    if (answer.acceptedFor(ProcessingCode::Inquiry)) {
        showNonBill(answer);
    } else {
        // This branch covers silence and refusal alike, and the connection is dropped in both
        // cases.
        dropConnection();
        QByteArray text = answer.field(62);
        // Field 62 gives the reason shown. When it is empty or begins with '=', the timeout text
        // is shown in its place.
        if (text.isEmpty() || text.startsWith('='))
            text = InquiryTimeout;
        showInfo(hostText(text));
        resetTaglis();
    }
    // With the field empty, the next press on PROSES leads to the cash field and does not inquire
    // again.
    txtNoReg->clear();
}

void TF_plnprepaidvx::showNonBill(const THostAnswer &Answer)
{
    bindBill(txtInfoTaglis, txtAdminTaglis, txtTotalTaglis);
    ShownBill shown;
    shown.lines = infoLines(Answer.field(62));
    shown.adminFee = answerAdminFee(Answer);
    // Field 4 is taken as the total as it stands; the fee is shown beside it and not added. On the
    // token tab the total is built from nominal and fee.
    shown.total = answerAmount(Answer.field(4));
    showBill(shown);
    txtAdminTaglis->setEnabled(false);
    txtBayarTaglis->setFocus();
}

void TF_plnprepaidvx::btnBayarTaglisClick()
{
    if (!InquiryAllowed) {
        showInquiryBlock();
        return;
    }
    if (!billShown(NonBillShown, false)) {
        showInfo(NothingToPrintText);
        txtNoReg->setFocus();
        return;
    }
    if (!checkCash(txtBayarTaglis, txtTotalTaglis, txtKembaliTaglis))
        return;
    // A no leaves the bill and the cash in place, so the payment can be tried again without a new
    // inquiry; the token tab resets here.
    if (!ask("Yakin Akan melakukan pembayaran ?"))
        return;
    paymentConfirmed();

    // showNonBill stores no customer, so this line of the shown bill stands for it in the request
    // and in the log. It has to be read before resetTaglis clears the bill.
    const QByteArray line = this->line(2);
    TPaymentRequest request;
    request.product = NonBillProduct;
    request.customer = line;
    request.fields.amount = QByteArray::number(bill().total);
    request.logBefore = "payment id." + line + " pc.100311 ";
    request.logAfter = [line](const THostAnswer &answer) {
        return "payment id." + line + " pc.100311 0." + answer.mti() + " 3." + answer.field(3) +
               " 39" + answer.field(39);
    };
    finishPayment(pay(request, btnBayarTaglis), request);
    resetTaglis();
}

// --- Manual advice ---------------------------------------------------------------------------

void TF_plnprepaidvx::resetAdvice()
{
    txtManualAdvice->clear();
    txtManualAdvice->setFocus();
}

void TF_plnprepaidvx::btnMAdvClick()
{
    // Only the button comes this way, inside guarded. buBayarSmartClick calls manualAdvice
    // directly, being in a guarded handler already.
    manualAdvice();
}

void TF_plnprepaidvx::manualAdvice()
{
    if (!checkTypedText({{txtManualAdvice, AdviceFieldName}}, infoReport()))
        return;
    const QByteArray number = latin1(txtManualAdvice).trimmed();
    // Either kind of number will do, and nobody says which: 11 and 12 characters pass, 10 are
    // refused.
    if (number.size() < MeterLength) {
        showInfo("\r\nIDPEL/NO METER YANG ANDA MASUKKAN SALAH, MOHON TELITI KEMBALI.");
        resetAdvice();
        return;
    }
    const QByteArray data48 = manualAdviceData48(number, ProgramNow());
    // No inquiry comes before an advice, so the template is built here, with amount "0" and the
    // same data as the request. It replaces the template of a token bill that may still be on the
    // other tab.
    keepTemplate(TDM::BuildIsoRequest("0200", ProcessingCode::Payment, "0", data48, QByteArray(),
                                      QByteArray()));
    sendOpeningEcho();
    LogActivity("Advice Manual id." + number + " pc.100302");

    TPaymentRequest request;
    request.product = TokenProduct;
    request.customer = number;
    request.fields.amount = "0";
    // The operator enters no amount on this tab, so the request says that its zero is not a known
    // amount.
    request.amountKnown = false;
    request.fields.data48 = data48;
    PaymentRules rules = paymentRules();
    rules.sameDay = SameDayRule::Always;
    const PaymentOutcome outcome = pay(request, btnMAdv, rules);
    const THostAnswer &answer = outcome.answer();
    if (answer.received())
        LogActivity("RC :" + answer.field(39) + " sBit0:" + answer.mti() +
                    " sBit3:" + answer.field(3));
    // Written even when no answer came, so the log has a closing line for each advice sent; the RC
    // line above needs an answer.
    LogActivity("Advice Manual Resp id." + number + " pc.100302 0." + answer.mti() + " 3." +
                answer.field(3) + " 39." + answer.field(39));
    finishPayment(outcome, request, rules);
    resetAdvice();
    // The template is spent. A token bill still shown on the first tab can no longer be paid,
    // since buBayarSmartClick asks for a template too.
    clearTemplate();
}
