/*
 * Sells prepaid airtime on one page and asks after a WIFI ID purchase on the other. Showing the
 * form resets it and loads the price list, which fills the provider and nominal boxes; the chosen
 * provider also fixes the host entry. A price check stores number, product code, price and payment
 * template together and locks the entry, and the payment works from those stored values, not from
 * the widgets. The order is therefore list, choice, price check, payment; reset throws the quote
 * away. A status check uses its own template and may settle a purchase the journal still holds as
 * unknown.
 */
#include "billers/u_praindosat.h"

#include "shell/formHost.h"
#include "shell/paymentRunScreen.h"
#include "shell/widgetKit.h"

#include "host/classIsoZUV.h"
#include "host/serviceEntries.h"
#include "host/u_DM.h"

#include "common/uLoginState.h"
#include "common/uSharedLists.h"
#include "common/u_EMessage.h"

#include "platform/uProgramClock.h"

#include "vkunit/vkRupiahEdit.h"
#include "vkunit/vkStrings.h"
#include "vkunit/vkUtility.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>

using namespace widgetkit;

namespace
{

// Limits both number fields and pads the number in both payloads, so the padding, which would also
// cut, does not shorten a typed number.
constexpr int NumberLength = 20;
constexpr int WifiEntry = 29;
// Must match the provider name in the price list exactly: settleHeldSale finds the voucher codes
// by it, and wifi() compares m_provider with the same spelling.
constexpr char Wifi[] = "WIFI ID";
constexpr char WarningCode[] = "F02:W-TR";
constexpr quint8 PlainNumber = 100;
constexpr char StatusProduct[] = "5XXX01";
constexpr char FailureText[] = "  Terjadi Kegagalan saat proses pembelian pulsa prabayar  ";
constexpr char InquiryTroubleText[] =
    "  Proses Inquiry mengalami gangguan.\r\rSilahkan ulangi lagi !  ";
const QString NumberField = QStringLiteral("NO HANDPHONE");

} // namespace

void RegisterAirtimeForms()
{
    RegisterWorkForm("actPulsaPrabayar",
                     [](QWidget *parent) -> QWidget * { return new Tf_praindosat(parent); });
}

Tf_praindosat::Tf_praindosat(QWidget *parent)
    : TProductForm(parent, QStringLiteral(" - PEMBELIAN PULSA PRABAYAR [HP] - "))
{
    setObjectName(QStringLiteral("Tf_praindosat"));
    setMessageArea("F02");
    headerStrip()->setObjectName(QStringLiteral("dxContainer1"));
    QFont title(QStringLiteral("Tahoma"), 9);
    title.setBold(true);
    headerStrip()->setTitleFont(title);
    // The frame's close button stands outside the pages; each page has its own.
    closeButton()->hide();
    resize(640, 330);

    auto *layout = new QGridLayout(this);
    // The top margin reserves the header strip's height plus 6 pixels, because the grid itself
    // starts at the top edge of the form.
    layout->setContentsMargins(8, TWorkFormHeader::DefaultHeight + 6, 8, 8);
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    layout->addWidget(PageControl1, 0, 0);

    TabSheet1 = named(new QWidget, "TabSheet1");
    auto *page1 = new QGridLayout(TabSheet1);
    cbx_provider = named(new QComboBox(TabSheet1), "cbx_provider");
    CBDenom = named(new QComboBox(TabSheet1), "CBDenom");
    EMsisdn = named(new QLineEdit(TabSheet1), "EMsisdn");
    EMsisdn->setMaxLength(NumberLength);
    keepDigitsOnly(EMsisdn);
    // Enter checks the price only for a number beginning "08"; the button itself does not test.
    enterRuns(EMsisdn, guarded([this] {
                  if (cek_produk())
                      dxButton2Click();
              }));
    dxButton2 = named(new QPushButton(QStringLiteral("CEK HARGA"), TabSheet1), "dxButton2");
    connect(dxButton2, &QPushButton::clicked, this, guarded([this] { dxButton2Click(); }));
    txtTotal = rupiahEdit(TabSheet1, "txtTotal");
    txtTotal->setReadOnly(true);
    // Enter in the price field does not depend on the button being enabled, so dxButton3Click
    // tests the price again itself.
    enterRuns(txtTotal, guarded([this] { dxButton3Click(); }));
    dxButton3 = named(new QPushButton(QStringLiteral("&BAYAR"), TabSheet1), "dxButton3");
    connect(dxButton3, &QPushButton::clicked, this, guarded([this] { dxButton3Click(); }));
    dxButton1 = named(new QPushButton(QStringLiteral("&TUTUP"), TabSheet1), "dxButton1");
    connect(dxButton1, &QPushButton::clicked, this, [this] { dxButton1Click(); });
    buReset = named(new QPushButton(QStringLiteral("&BATAL"), TabSheet1), "buReset");
    connect(buReset, &QPushButton::clicked, this, guarded([this] { reset(); }));
    page1->addWidget(plainLabel(TabSheet1, "lblProvider", QStringLiteral("PROVIDER")), 0, 0);
    page1->addWidget(cbx_provider, 0, 1);
    page1->addWidget(plainLabel(TabSheet1, "lblDenom", QStringLiteral("NOMINAL")), 1, 0);
    page1->addWidget(CBDenom, 1, 1);
    page1->addWidget(plainLabel(TabSheet1, "lblMsisdn", QStringLiteral("NO HANDPHONE")), 2, 0);
    page1->addWidget(EMsisdn, 2, 1);
    page1->addWidget(dxButton2, 2, 2);
    page1->addWidget(plainLabel(TabSheet1, "lblTotal", QStringLiteral("HARGA PULSA Rp")), 3, 0);
    page1->addWidget(txtTotal, 3, 1);
    page1->addWidget(dxButton3, 3, 2);
    auto *buttons1 = new QHBoxLayout;
    buttons1->addStretch(1);
    buttons1->addWidget(buReset);
    buttons1->addWidget(dxButton1);
    page1->addLayout(buttons1, 4, 0, 1, 3);
    page1->setColumnStretch(1, 1);
    page1->setRowStretch(5, 1);
    PageControl1->addTab(TabSheet1, QStringLiteral("   TRANSAKSI PULSA   "));

    TabSheet2 = named(new QWidget, "TabSheet2");
    auto *page2 = new QGridLayout(TabSheet2);
    cbxmsisdnCek = named(new QComboBox(TabSheet2), "cbxmsisdnCek");
    cbxmsisdnCek->addItem(QString::fromLatin1(Wifi));
    txtmsisdnCekTRX = named(new QLineEdit(TabSheet2), "txtmsisdnCekTRX");
    txtmsisdnCekTRX->setMaxLength(NumberLength);
    keepDigitsOnly(txtmsisdnCekTRX);
    enterRuns(txtmsisdnCekTRX, guarded([this] { dxButton6Click(); }));
    dxButton6 = named(new QPushButton(QStringLiteral("CEK STATUS"), TabSheet2), "dxButton6");
    connect(dxButton6, &QPushButton::clicked, this, guarded([this] { dxButton6Click(); }));
    dxButton4 = named(new QPushButton(QStringLiteral("&TUTUP"), TabSheet2), "dxButton4");
    connect(dxButton4, &QPushButton::clicked, this, [this] { dxButton1Click(); });
    dxButton5 = named(new QPushButton(QStringLiteral("&BATAL"), TabSheet2), "dxButton5");
    connect(dxButton5, &QPushButton::clicked, this, guarded([this] { reset(); }));
    page2->addWidget(plainLabel(TabSheet2, "lblProduk", QStringLiteral("PRODUK")), 0, 0);
    page2->addWidget(cbxmsisdnCek, 0, 1);
    page2->addWidget(plainLabel(TabSheet2, "lblMsisdnCek", QStringLiteral("NO HANDPHONE")), 1, 0);
    page2->addWidget(txtmsisdnCekTRX, 1, 1);
    page2->addWidget(dxButton6, 1, 2);
    auto *buttons2 = new QHBoxLayout;
    buttons2->addStretch(1);
    buttons2->addWidget(dxButton5);
    buttons2->addWidget(dxButton4);
    page2->addLayout(buttons2, 2, 0, 1, 3);
    page2->setColumnStretch(1, 1);
    page2->setRowStretch(3, 1);
    PageControl1->addTab(TabSheet2, QStringLiteral("   CEK TRANSAKSI   "));

    // This also fires when code changes the index, which is why fillProviders and reset block the
    // signal while they set the box.
    connect(cbx_provider, &QComboBox::currentIndexChanged, this, guarded([this] {
                isidenom(cbx_provider->currentText().toLatin1());
                CBDenom->setFocus();
            }));
    connect(CBDenom, &QComboBox::currentIndexChanged, this, [this] { EMsisdn->setFocus(); });
    // Connected after both tabs were added, because the first addTab already changes the current
    // index and would run reset on a half-built screen. When it fires, the new page is current, so
    // reset works on the page being opened; a quote on the first page lasts until the user comes
    // back to it.
    connect(PageControl1, &QTabWidget::currentChanged, this, guarded([this] { reset(); }));
    setPrice(0);
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored. Running FormShow for them would wipe a number or quote the user is working on.
void Tf_praindosat::showEvent(QShowEvent *event)
{
    TProductForm::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void Tf_praindosat::FormShow()
{
    {
        // Going back from the second page would otherwise run reset through currentChanged, and
        // then once more below.
        const QSignalBlocker quiet(PageControl1);
        PageControl1->setCurrentIndex(0);
    }
    reset();
    sendOpeningEcho();
    loadPriceList();
}

// Fetches the list in two steps: the reply to "615" names a report file, and that file holds the
// list text. The text goes into the shared AirtimeList, so a later opening fills the boxes without
// asking the host. Where a step fails the function returns with AirtimeList still unset and the
// nominal box empty.
void Tf_praindosat::loadPriceList()
{
    if (AirtimeList) {
        fillProviders();
        return;
    }
    {
        const QSignalBlocker quiet(CBDenom);
        CBDenom->clear();
    }
    TDM &dm = dataModule();
    QByteArray answer;
    dm.SendAdminRequest("615", "615", true, answer);
    if (answer.isEmpty())
        return;
    TIsoZUV reply;
    reply.Unpack(answer.mid(2));
    // Field 62 has two meanings here: with code "00" it names the file to download, with another
    // code it is the text shown to the user.
    if (reply.GetBit(39) != "00") {
        showInfo(reply.GetBit(62));
        return;
    }
    QByteArray file;
    const bool fetched = dm.DownloadReportFile(reply.GetBit(62), file);
    // A failed download is checked as empty text, so whatever it may have left in file does not
    // reach the list.
    const pricelist::ListText list = pricelist::checkListText(fetched ? file : QByteArray());
    if (list.state == pricelist::ListState::Empty) {
        showInfo("GAGAL MENGAMBIL DAFTAR HARGA PULSA PRABAYAR,\r\nCOBA ULANGI KEMBALI.");
        return;
    }
    if (list.state == pricelist::ListState::Incomplete) {
        showInfo("DAFTAR HARGA PULSA YANG DI TERIMA TIDAK LENGKAP,\r\nCOBA ULANGI KEMBALI.");
        return;
    }
    // Stored only whole, so that an incomplete list is asked for again at the next opening.
    AirtimeList = QByteArrayList{list.text};
    fillProviders();
}

// Parses the stored text and fills both boxes, choosing the first provider. With signals blocked
// isidenom does not run, so the provider, its entry and its nominals are set here directly, and
// the focus stays where it is. Unlike isidenom, this does not switch the connection; the entry
// just goes into m_entry for the next request. An empty list leaves both boxes at index -1.
void Tf_praindosat::fillProviders()
{
    m_entries = pricelist::listEntries(AirtimeList ? AirtimeList->value(0) : QByteArray());
    {
        const QSignalBlocker quiet(cbx_provider);
        cbx_provider->clear();
        for (const pricelist::PriceEntry &entry : m_entries)
            cbx_provider->addItem(QString::fromLatin1(entry.name));
        cbx_provider->setCurrentIndex(m_entries.isEmpty() ? -1 : 0);
    }
    // The first provider's denominations.
    const QSignalBlocker quiet(CBDenom);
    CBDenom->clear();
    if (!m_entries.isEmpty()) {
        m_provider = m_entries.first().name;
        // Its price check goes to its own host, whatever the main window connected.
        m_entry = ServiceEntryForAirtimeProvider(m_provider);
        for (const pricelist::Denomination &d : m_entries.first().denominations)
            CBDenom->addItem(QString::fromLatin1(pricelist::denominationItem(d)));
    }
    CBDenom->setCurrentIndex(CBDenom->count() ? 0 : -1);
}

// Makes Provider the current one: m_provider, m_entry, the connection and the nominal box change
// together. The loop does not stop at a match, so two entries of the same name with 3 and 2
// nominals give 5 items. A name not in the list empties the box but leaves m_provider and m_entry
// as they were.
void Tf_praindosat::isidenom(const QByteArray &Provider)
{
    // Clearing and refilling would otherwise fire currentIndexChanged and throw the focus to the
    // number field.
    const QSignalBlocker quiet(CBDenom);
    CBDenom->clear();
    if (!AirtimeList)
        return;
    for (const pricelist::PriceEntry &entry : m_entries) {
        if (entry.name != Provider)
            continue;
        m_provider = entry.name;
        m_entry = ServiceEntryForAirtimeProvider(entry.name);
        core().ports().selectEntry(m_entry);
        for (const pricelist::Denomination &d : entry.denominations)
            CBDenom->addItem(QString::fromLatin1(pricelist::denominationItem(d)));
    }
    CBDenom->setCurrentIndex(CBDenom->count() ? 0 : -1);
}

// Works on the current page. The status page just loses its number; the purchase page loses its
// whole quote and returns to the first provider, which also brings the connection back from the
// status check's entry.
void Tf_praindosat::reset()
{
    if (PageControl1->currentIndex() == 1) {
        txtmsisdnCekTRX->clear();
        txtmsisdnCekTRX->setFocus();
        return;
    }
    // Must come before setFocus below, since a disabled field cannot take the focus.
    lockEntry(false);
    EMsisdn->clear();
    setPrice(0);
    // Template, number and code belong to one quote and go together with the price, so nothing of
    // an old quote can be combined with a new one.
    clearTemplate();
    m_number.clear();
    m_code.clear();
    EMsisdn->setFocus();
    if (cbx_provider->count() > 0) {
        {
            const QSignalBlocker quiet(cbx_provider);
            cbx_provider->setCurrentIndex(0);
        }
        // Called directly because the box may already stand at 0, where setCurrentIndex sends no
        // signal. With the signal blocked above, the nominals are filled once in both cases.
        isidenom(cbx_provider->currentText().toLatin1());
    }
}

// Gives no message of its own: Enter after "0812..." checks the price, while Enter after
// "62812..." does nothing.
bool Tf_praindosat::cek_produk() const
{
    return EMsisdn->text().startsWith(QLatin1String("08"));
}

// Locked while a quote stands, so that provider, nominal and number on the screen remain those the
// price was given for. BATAL is not in the list and stays usable, as it is the way out of a quote.
void Tf_praindosat::lockEntry(bool Locked)
{
    for (QWidget *w : {static_cast<QWidget *>(cbx_provider), static_cast<QWidget *>(CBDenom),
                       static_cast<QWidget *>(EMsisdn), static_cast<QWidget *>(dxButton2)})
        w->setEnabled(!Locked);
}

void Tf_praindosat::setPrice(qint64 Price)
{
    m_price = Price;
    setRupiah(txtTotal, Price);
    // BAYAR follows the price kept, exactly while it is above 0.
    dxButton3->setEnabled(Price > 0);
}

// Asks the host for the price of the chosen nominal. The old template and price are dropped first,
// so a check that stops early leaves nothing to pay. It also means a template found after inquire
// can only come from this inquiry.
void Tf_praindosat::dxButton2Click()
{
    clearTemplate();
    setPrice(0);
    const QByteArray number = latin1(EMsisdn);
    if (number.isEmpty()) {
        ShowMessageCode(WarningCode, PlainNumber, "\rNOMOR HANDPHONE MASIH KOSONG");
        EMsisdn->setFocus();
        return;
    }
    // The code is read back out of the item text that denominationItem built, so the two functions
    // must agree on its format.
    const QByteArray code = pricelist::itemCode(CBDenom->currentText().toLatin1());
    if (code.isEmpty()) {
        showInfo(NoProductText);
        return;
    }
    if (!checkTypedText({{EMsisdn, NumberField}}, infoReport()))
        return;
    TInquiryRequest request;
    request.product = code;
    // The payload is the number padded to 20 characters, its first digit again, and "0". For
    // "08123456789" that is 11 digits, 9 blanks, "0" and "0": 22 characters.
    request.payload = number.leftJustified(NumberLength, ' ', true) + number.left(1) + "0";
    request.route = Route{m_entry};
    request.logBefore = "Inquiry  " + number + " pcode" + code;
    request.logAfter = [](const THostAnswer &Answer) {
        return "Inquiry Resp  0." + Answer.mti() + " 3." + Answer.field(3) + " 4." +
               Answer.field(4) + " 39." + Answer.field(39) + " 62." + Answer.field(62);
    };
    const THostAnswer answer = inquire(request);
    if (!paymentTemplate().isEmpty()) {
        // Kept for the payment, which reads these two fields and not the widgets.
        m_number = number;
        m_code = code;
        lockEntry(true);
        const qint64 quoted = answerAmount(answer.field(4));
        // No price to pay on: nothing may be sent on this answer.
        if (quoted <= 0)
            clearTemplate();
        // With a quote of 0 or less BAYAR stays disabled and the entry stays locked. BATAL frees
        // it, and so does Enter in the price field, by way of the zero test in dxButton3Click.
        setPrice(quoted);
        if (quoted > 0)
            dxButton3->setFocus();
        return;
    }
    dropConnection();
    QByteArray text = answer.field(62);
    if (text.isEmpty())
        text = InquiryTroubleText;
    showInfo(text);
    EMsisdn->clear();
    EMsisdn->setFocus();
}

// Called through rules.notPaid, it shows the user what became of a purchase that was not accepted
// and returns the text. The cases are tested in order: unknown, then other outcomes that are not a
// refusal, which go to the shared showOutcome, and last the host's refusals.
QByteArray Tf_praindosat::purchaseNotPaid(const PaymentOutcome &Outcome,
                                          const TPaymentRequest &Request)
{
    const QByteArray &Number = Request.customer;
    const ReceiptStyle style{ReceiptForm::MainOnly, ReceiptFlagRule::One};
    if (Outcome.unknown()) {
        // The airtime may have been sent: never called a failure, and never sold again here.
        const QByteArray text = unknownOutcomeText(
            Number, "ID PELANGGAN", wifi() ? OutcomeCheck::StatusPage : OutcomeCheck::ReprintMenu);
        showInfo(text);
        return text;
    }
    if (!Outcome.refused())
        return showOutcome(Outcome, Request, style);
    dropConnection();
    const QByteArray field62 = Outcome.answer().field(62);
    // For WIFI ID, code "16" means the host is still processing the purchase. It is therefore
    // handled as a sale under way, with receipt and balance refresh, and not reported as a
    // failure.
    if (wifi() && Outcome.code() == "16") {
        core().printReceipt(Outcome.answer(), style);
        showInfo("TRANSAKSI SEDANG DI PROSES");
        core().ports().refreshBalance();
        return "TRANSAKSI SEDANG DI PROSES";
    }
    const QByteArray text = field62.isEmpty() ? QByteArray(FailureText) : hostText(field62);
    showInfo(text);
    return text;
}

// Pays the stored quote. Answering no to the question leaves quote and lock in place, so BAYAR can
// be pressed again without a new price check.
void Tf_praindosat::dxButton3Click()
{
    if (m_price <= 0) {
        showInfo("Jumlah tagihan NOL, silahkan ulangi kembali!");
        lockEntry(false);
        EMsisdn->setFocus();
        return;
    }
    if (!ask("Yakin Akan melakukan pembelian ?"))
        return;
    const QByteArray number = m_number;
    const QByteArray priceText = QByteArray::number(m_price);
    TPaymentRequest request;
    request.product = m_code;
    request.customer = number;
    request.route = Route{m_entry};
    request.fields.amount = priceText;
    request.logBefore = "Payment   " + number + ":" + GroupThousands(priceText);
    request.logAfter = [](const THostAnswer &Answer) {
        return "payment Resp  0." + Answer.mti() + " 3." + Answer.field(3) + " 39." +
               Answer.field(39) + " 62." + Answer.field(62);
    };
    const ReceiptStyle style{ReceiptForm::MainOnly, ReceiptFlagRule::One};
    PaymentRules rules = paymentRules(style);
    rules.sameDay = SameDayRule::AfterKnown;
    if (wifi()) {
        rules.showEnd = [this] { showInfo("TRANSAKSI SUKSES"); };
        // The same code is handled as still processing in purchaseNotPaid and in settleHeldSale;
        // the three places must stay in step.
        rules.openCodes = {"16"};
    } else {
        // Another provider's purchase prints nothing: the host's text is shown instead.
        rules.printReceipt = false;
        rules.showEnd = {};
    }
    rules.notPaid = [this](const TPaymentRequest &Request, const PaymentOutcome &Outcome) {
        return purchaseNotPaid(Outcome, Request);
    };
    const PaymentOutcome outcome = pay(request, dxButton3, rules);
    finishPayment(outcome, request, rules);
    // Follows finishPayment and takes the place of the end message, which was emptied above for
    // these providers.
    if (outcome.accepted() && !wifi())
        showInfo(hostText(outcome.answer().field(62)));
    // Runs whatever the outcome was, so the next purchase needs a new price check.
    reset();
}

// Asks the host what became of a WIFI ID purchase and passes the finding to the journal. The
// connection goes to the WIFI ID entry before the number is tested; returning to the first page
// selects the provider's entry again.
void Tf_praindosat::dxButton6Click()
{
    core().ports().selectEntry(WifiEntry);
    const QByteArray number = latin1(txtmsisdnCekTRX);
    if (number.isEmpty()) {
        ShowMessageCode(WarningCode, PlainNumber, "\rNOMOR HANDPHONE MASIH KOSONG ");
        txtmsisdnCekTRX->setFocus();
        return;
    }
    if (!checkTypedText({{txtmsisdnCekTRX, NumberField}}, infoReport()))
        return;
    if (!ask("Yakin Akan melakukan cek transaksi ?"))
        return;
    // A status check is no payment: it is built on a request of its own and never journaled.
    PaymentTemplate status;
    // The payload is the 6-character product, "0", the number padded to 20 and "00", 29 characters
    // in all. The template is local, so the screen's own is not touched.
    status.keep(TDM::BuildIsoRequest("0200", "170000", "000000000000",
                                     QByteArray(StatusProduct) + "0" +
                                         number.leftJustified(NumberLength, ' ', true) + "00",
                                     {}, {}));
    TPaymentRequest request;
    request.product = StatusProduct;
    request.customer = number;
    request.route = Route{WifiEntry};
    // The check does not know what the purchase cost, so the amount is a filler and amountKnown
    // says so.
    request.fields.amount = "0";
    request.fields.processingCode = "170000";
    request.amountKnown = false;
    request.logBefore = "cek transaksi   " + number + ":";
    request.logAfter = [](const THostAnswer &Answer) {
        return "payment Resp  0." + Answer.mti() + " 3." + Answer.field(3) + " 39." +
               Answer.field(39) + " 62." + Answer.field(62);
    };
    const PaymentOutcome outcome = core().askStatus(status, request);
    if (outcome.accepted()) {
        // Printing comes before settling because the journal records whether the receipt came out.
        const bool printed =
            core().printReceipt(outcome.answer(), {ReceiptForm::MainOnly, ReceiptFlagRule::One});
        settleHeldSale(number, outcome, printed);
        showInfo("TRANSAKSI SUKSES");
        core().ports().refreshBalance();
    } else {
        settleHeldSale(number, outcome, false);
        dropConnection();
        const QByteArray field62 = outcome.answer().field(62);
        showInfo(field62.isEmpty() ? QByteArray(FailureText) : field62);
    }
    reset();
}

// Closes the journal's unknown sale once the status is definite. An accepted status settles it as
// paid and a refusal with a code other than "16" as refused; "16" or no answer leaves the journal
// alone.
void Tf_praindosat::settleHeldSale(const QByteArray &Number, const PaymentOutcome &Status,
                                   bool Printed)
{
    // No answer, or the host still processing it, tells nothing yet.
    if (!Status.accepted() && !(Status.refused() && Status.code() != "16"))
        return;
    // The status names no product: the day's held sale of the number among the WIFI ID
    // denominations is the one it answers for.
    QByteArrayList products;
    for (const pricelist::PriceEntry &entry : std::as_const(m_entries)) {
        if (entry.name == Wifi) {
            for (const pricelist::Denomination &d : entry.denominations)
                products.append(d.code);
        }
    }
    // Without WIFI ID codes, for instance when no price list could be loaded, the held sale cannot
    // be picked out by product, so the journal is left as it is.
    if (products.isEmpty())
        return;
    const QString root = paymentJournalRoot();
    // Looks at the program clock's current date only. Finding nothing is no error; the caller
    // shows the status either way.
    const std::optional<JournalUnit> held =
        PaymentJournal::unknownToday(root, ProgramNow().date(), Number, products);
    if (!held)
        return;
    UnitResult known;
    // A paid sale counts as one sheet, printed 1 or 0 according to Printed. A refused one keeps
    // the host's code and text instead.
    if (Status.accepted()) {
        known.state = UnitState::Paid;
        known.reference = Status.answer().field(37);
        known.receiptPrinted = Printed;
        known.sheets = 1;
        known.sheetsPrinted = Printed ? 1 : 0;
    } else {
        known.state = UnitState::Refused;
        known.code = Status.code();
        known.text = Status.answer().field(62);
    }
    PaymentJournal journal(root, [] { return ProgramNow(); });
    // A failure here goes to the log and does not stop the caller, which still shows the status to
    // the user.
    if (!journal.settle(*held, known, UserId, PaymentPointId, TerminalId))
        core().ports().logLine("cek transaksi " + Number + ": the journal could not be settled");
}
