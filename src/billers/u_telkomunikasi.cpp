/*
 * Collects telecom bills into a list and pays the list in one run. Choosing a product sets the
 * code and the host connection for the next inquiry; an accepted inquiry adds a row, and payList
 * hands the rows to the payer and then empties the screen. Two lists run side by side: m_list
 * holds what the payment needs, m_bills the parsed details for the grid, and row r of one belongs
 * to entry r of the other. In the same way m_codes follows the order of the product box.
 */
#include "billers/u_telkomunikasi.h"

#include "products/telecomProducts.h"

#include "shell/formHost.h"
#include "shell/inquiryKeys.h"
#include "shell/widgetKit.h"

#include "host/adminCodes.h"
#include "host/u_DM.h"

#include "common/uSharedLists.h"
#include "common/u_EMessage.h"

#include "vkunit/vkRupiahEdit.h"
#include "vkunit/vkStrings.h"
#include "vkunit/vkUtility.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace widgetkit;

namespace
{

constexpr int IdpelLength = 12;
constexpr int ShortestId = 6;
// These blanks replace the bar between name and code, pushing the code far to the right of the
// name in the item text.
constexpr int CodeGapBlanks = 150;

QByteArray grouped(qint64 Rupiah)
{
    return GroupThousands(QByteArray::number(Rupiah));
}

} // namespace

void RegisterTelecomForm()
{
    RegisterWorkForm("actTelkomunikasi",
                     [](QWidget *parent) -> QWidget * { return new Tf_Telkomunikasi(parent); });
}

// Builds the widgets first and runs FormCreate last, because that fills the product box and the
// grid and so needs them to exist.
Tf_Telkomunikasi::Tf_Telkomunikasi(QWidget *parent)
    : TListScreen(parent, TelecomTitle, "Tf_Telkomunikasi", 780, PaymentList::Grouping::PerRow)
{
    QVBoxLayout *layout = frame();
    auto *entry = new QGridLayout;
    buildProductList([this](int Index) { cbxProdukChange(Index); });
    buildCustomerField(IdpelLength, [this] { btnProsesClick(); });
    keepDigitsOnly(txtIdpel);
    entry->addWidget(new QLabel(QStringLiteral("PRODUK"), this), 0, 0);
    entry->addWidget(cbxProduk, 0, 1, 1, 2);
    entry->addWidget(new QLabel(QStringLiteral("CUSTOMER ID"), this), 1, 0);
    entry->addWidget(txtIdpel, 1, 1);
    entry->addWidget(btnProses, 1, 2);

    // The brands' pictures stand in one place; the product change shows one of them.
    auto *pictures = new QHBoxLayout;
    const auto picture = [this, pictures](const char *Name, const char *Brand) {
        QLabel *label = plainLabel(this, Name, QString::fromLatin1(Brand));
        QFont font = label->font();
        font.setBold(true);
        font.setPointSize(font.pointSize() + 4);
        label->setFont(font);
        label->hide();
        pictures->addWidget(label);
        return label;
    };
    imgTelkom = picture("imgTelkom", "TELKOM");
    imgHalo = picture("imgHalo", "HALO");
    imgMatrix = picture("imgMatrix", "MATRIX");
    imgXplore = picture("imgXplore", "XPLOR");
    imgEsia = picture("imgEsia", "ESIA");
    imgSmart = picture("imgSmart", "SMARTFREN");
    imgTelkom->show();
    entry->addLayout(pictures, 0, 3, 2, 1);
    entry->setColumnStretch(3, 1);
    layout->addLayout(entry);

    layout->addWidget(new QLabel(QStringLiteral("DAFTAR TRANSAKSI"), this));
    // The order of the titles must match the cells that refresh writes and the Col constants used
    // there and in FormCreate.
    sgPerorangan = listGrid(this, "sgPerorangan",
                            {"NO", "CUSTOMER ID", "NAMA", "LEMBAR", "TAGIHAN", "ADMIN BANK",
                             "TOT.TAGIHAN", "Resp Msg (hidden)"});
    layout->addWidget(sgPerorangan, 1);

    buildAmounts([this] { payList(); }, {}, {btnProses});
    buildButtonRow([this] { buClearClick(); });

    // Nothing that changes the list or starts a run takes input while a run runs.
    m_runs->lockDuring({cbxProduk, txtIdpel, btnProses, sgPerorangan, txtBayar, buClear, BitBtn2});
    FormCreate();
}

// Fills the product box and m_codes in the same pass, so that a box index can be used directly as
// an index into m_codes.
void Tf_Telkomunikasi::FormCreate()
{
    setFooterVisible(false);
    sgPerorangan->setColumnHidden(ColTemplate, true);
    const QByteArrayList items = dataModule().LoadTelecomList();
    for (const QByteArray &item : items) {
        const QByteArray shown = ReplaceAll(item, "|", QByteArray(CodeGapBlanks, ' '));
        cbxProduk->addItem(QString::fromLatin1(shown));
        // The code is the last 6 characters of the item: "NAME|ABC123" becomes "NAME", 150 blanks
        // and "ABC123", and "ABC123" is stored.
        m_codes.append(shown.right(6));
    }
    ProductList.reset();
    // The first item is chosen as any other: its host and its picture.
    cbxProduk->setCurrentIndex(m_codes.isEmpty() ? -1 : 0);
    // Called directly because adding the first item already makes it current, so setting index 0
    // again sends no signal. With an empty list the index is -1.
    cbxProdukChange(cbxProduk->currentIndex());
    buClearClick();
}

void Tf_Telkomunikasi::FormShow()
{
    txtIdpel->setFocus();
    sendOpeningEcho();
}

// An index outside the list, such as -1, gives an empty code, which btnProsesClick later refuses.
// Rows already listed stay, since a row carries its own product; the list may therefore mix
// products.
void Tf_Telkomunikasi::cbxProdukChange(int Index)
{
    m_product = m_codes.value(Index);
    for (QLabel *p : {imgTelkom, imgHalo, imgMatrix, imgXplore, imgEsia, imgSmart})
        p->hide();
    QLabel *shown = nullptr;
    switch (telecomBrand(m_product)) {
    case TelecomBrand::Telkom:
        shown = imgTelkom;
        break;
    case TelecomBrand::Halo:
        shown = imgHalo;
        break;
    case TelecomBrand::Matrix:
        shown = imgMatrix;
        break;
    case TelecomBrand::Xplore:
        shown = imgXplore;
        break;
    case TelecomBrand::Esia:
        shown = imgEsia;
        break;
    case TelecomBrand::Smart:
        shown = imgSmart;
        break;
    case TelecomBrand::None:
        break;
    }
    if (!shown)
        return; // another code keeps the connection and shows no picture
    shown->show();
    // A product without a route shows its picture but leaves the connection where it was.
    const Route route = Route::forProduct(m_product);
    if (!route.unroutable)
        core().ports().selectEntry(route.entry);
}

// Both lists are emptied before refresh, which reads m_bills by the row index of m_list.
void Tf_Telkomunikasi::buClearClick()
{
    m_list.clear();
    m_bills.clear();
    refresh();
    resetEntry();
}

// Checks the typed number before the host is asked. An empty field is taken as the end of the
// entry and moves the focus to the payment field. A number of 5 digits is refused, one of 6
// passes. The duplicate test goes by the number alone, whatever product is chosen.
void Tf_Telkomunikasi::btnProsesClick()
{
    const QByteArray number = latin1(txtIdpel);
    if (number.trimmed().isEmpty()) {
        txtBayar->setFocus();
        return;
    }
    if (number.size() < ShortestId) {
        showInfo("Customer ID yang anda masukan terlalu pendek.");
        return;
    }
    if (m_list.hasCustomer(number.trimmed())) {
        showDuplicate(number);
        nextCustomer();
        return;
    }
    if (m_product.isEmpty()) {
        showInfo(NoProductText);
        return;
    }
    inquireTyped([&] { inquire(number); });
}

// Has three ends: no answer shows the trouble text, a filled template means the host accepted and
// gives a row, and an answer without a template is a refusal, shown with the host's text or a
// default.
void Tf_Telkomunikasi::inquire(const QByteArray &Number)
{
    TInquiryRequest request;
    request.product = m_product;
    request.payload = telecomPayload(Number);
    request.route = Route::forProduct(m_product);
    // Must come before the next statement, which wraps the logAfter that this call leaves in the
    // request.
    logInquiry(request, Number);
    // A missing answer gets no answer line.
    request.logAfter = [line = request.logAfter](const THostAnswer &Answer) {
        return Answer.received() ? line(Answer) : QByteArray();
    };
    // Each row keeps its own template; the screen's own stays empty.
    PaymentTemplate templ;
    const THostAnswer answer = core().inquire(request, templ, ProcessingCode::Inquiry);
    if (!answer.received()) {
        ShowMessageCode("U02:W-TR", 99, TelecomInquiryTroubleText);
    } else if (!templ.isEmpty()) {
        addRow(answer, Number);
    } else {
        dropConnection();
        const QByteArray text = answer.field(62);
        // The host's text marks line breaks with bars, so "A|B" is shown on two lines.
        showInfo(ReplaceAll(text.isEmpty() ? QByteArray(InquiryTroubleText) : text, "|", "\r"));
    }
}

// Turns an accepted answer into a row, unless the bill cannot be read or its customer is already
// listed; in both cases the user is told and neither list changes.
void Tf_Telkomunikasi::addRow(const THostAnswer &Answer, const QByteArray &Number)
{
    QByteArray why;
    const std::optional<PostpaidBill> bill = readPostpaidBill(Answer, Number, &why);
    if (!bill) {
        showInfo(why);
        return;
    }
    // The host may name the customer otherwise than typed: one bill, one row all the same.
    if (m_list.hasCustomer(bill->id)) {
        showDuplicate(bill->id);
        return;
    }
    PaymentRow row;
    row.product = m_product;
    row.customerId = bill->id;
    row.customerName = bill->name;
    row.amount = bill->amount;
    // The row keeps the whole answer, so its payment does not depend on later inquiries.
    row.answer = Answer.body();
    row.label = bill->reference1;
    m_list.addRow(row);
    // Must go with m_list.addRow above: were one of the two skipped, the grid would show one
    // customer's details against another's amount, or read past the end of m_bills.
    m_bills.append(*bill);
    refresh();
}

// Rebuilds the whole grid and the total from the lists, so it has to run after a change to them.
// It also runs for an empty list, which is how buClearClick brings the total up to date.
void Tf_Telkomunikasi::refresh()
{
    const QList<PaymentRow> &rows = m_list.rows();
    sgPerorangan->clearContents();
    sgPerorangan->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const PostpaidBill &bill = m_bills.at(r);
        setGridRow(sgPerorangan, r,
                   {QByteArray::number(r + 1), rows[r].customerId, rows[r].customerName,
                    bill.reference1, grouped(bill.bill()), grouped(bill.adminFee),
                    grouped(rows[r].amount), QByteArray()},
                   ColBill, ColTotal);
    }
    if (!rows.isEmpty())
        sgPerorangan->resizeColumnsToContents();
    setRupiah(txtTotal, m_list.total());
}

// The failure text is both shown and returned to the payment run, with its bars turned into line
// breaks for the message box.
PaymentRules Tf_Telkomunikasi::runRules()
{
    PaymentRules rules = paymentRules({ReceiptForm::MainOnly, ReceiptFlagRule::One});
    rules.sheets = false;
    rules.notPaid = [this](const TPaymentRequest &Request, const PaymentOutcome &Outcome) {
        const QByteArray text =
            ReplaceAll(rowFailureText(Request.customer, Outcome, ReceiptForm::MainOnly), "|", "\r");
        showInfo(text);
        return text;
    };
    return rules;
}

// Builds customer, amount and log lines for one unit of the run; it sets neither product nor
// route.
TPaymentRequest Tf_Telkomunikasi::unitRequest(const PaymentUnit &Unit)
{
    TPaymentRequest request;
    const QByteArray id = Unit.key.customerId;
    request.customer = id;
    request.fields.amount = QByteArray::number(Unit.amount);
    request.logBefore = "Payment id." + id + " 4." + request.fields.amount;
    // The id is captured by value because the function stays in the request after this call has
    // returned.
    request.logAfter = [id](const THostAnswer &Answer) {
        return "Payment id." + id + " pc." + Answer.field(48).left(6) + " 0." + Answer.mti() +
               " 3." + Answer.field(3) + " 39." + Answer.field(39);
    };
    return request;
}

// If no run took place, m_lastRun is empty and the list stays as it was, so the user can correct
// the entry and try again. After a run the payer finishes first and then the screen is cleared,
// including rows whose payment failed.
void Tf_Telkomunikasi::payList()
{
    CoreUnitPayer payer(core(), runRules(), unitRequest);
    m_lastRun = m_runs->pay(m_list, payer, rupiahOf(txtBayar));
    if (!m_lastRun)
        return;
    payer.finish(*m_lastRun);
    buClearClick();
}
