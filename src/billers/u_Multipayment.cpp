/*
 * Collects bills of several products into one list and pays them in one run. The category fills
 * the product list, and the chosen product's code selects the host entry. btnProsesClick checks
 * the input, then inquire fetches the pages, each of which addRows takes whole or refuses. m_list,
 * m_rows and m_names run in parallel, one entry per bill in the same order, so they are filled and
 * cleared together. During payList, callbacks gather the paid periods and missing sheets by
 * unitKey; the result lines are built from them before the screen is cleared.
 */
#include "billers/u_Multipayment.h"

#include "billers/u_infoPayment.h"

#include "products/pagedInquiry.h"

#include "shell/formHost.h"
#include "shell/inquiryKeys.h"
#include "shell/widgetKit.h"

#include "transaction/paymentRunPayer.h"

#include "host/adminCodes.h"
#include "host/u_DM.h"

#include "common/uSettingsState.h"
#include "common/uStatusState.h"
#include "common/u_EMessage.h"

#include "vkunit/vkRupiahEdit.h"
#include "vkunit/vkStrings.h"
#include "vkunit/vkUtility.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace widgetkit;

namespace
{

constexpr int IdpelLength = 20;
// Blanks put between name and code in the product list, so "PLN POSTPAID|100301" becomes the name,
// 150 blanks and "100301". The gap must stay at least NameWidth wide, or the code of a short name
// would end up in productName().
constexpr int CodeGapBlanks = 150;
constexpr int NameWidth = 50;
// An entry's position is its case number in fillProducts, so a change of order here needs the same
// change there.
const char *const Categories[] = {"PLN", "MULTIFINANCE", "TELKOMUNIKASI", "TELEVISI", "PDAM"};

QByteArray groupedCurr(qint64 Rupiah)
{
    return GroupThousandsCurr(currencyFromRupiah(Rupiah));
}

// The key of one payment, for example "100301|1234". The run's callbacks write under it and
// resultLines reads under it, so product and customer must come in this order everywhere.
QByteArray unitKey(const QByteArray &Product, const QByteArray &Id)
{
    return Product + '|' + Id;
}

} // namespace

void RegisterMultipaymentForm()
{
    RegisterWorkForm("mnMultiPayment",
                     [](QWidget *parent) -> QWidget * { return new Tf_multipayment(parent); });
}

Tf_multipayment::Tf_multipayment(QWidget *parent)
    : TListScreen(parent, MultipaymentTitle, "Tf_multipayment", 900,
                  PaymentList::Grouping::PerCustomer)
{
    QVBoxLayout *layout = frame();
    auto *entry = new QGridLayout;
    cbxkategori = named(new QComboBox(this), "cbxkategori");
    for (const char *category : Categories)
        cbxkategori->addItem(QString::fromLatin1(category));
    // activated follows a user's choice only, and also comes when the same category is picked
    // again, which then reloads its products.
    connect(cbxkategori, &QComboBox::activated, this,
            [this](int Index) { guarded([this, Index] { cbxkategoriChange(Index); })(); });
    buildProductList([this](int Index) { cbxProdukChange(Index); });
    buildCustomerField(IdpelLength, [this] { btnProsesClick(); });
    guardTypedText(txtIdpel, QStringLiteral("CUSTOMER ID"), infoReport());
    entry->addWidget(new QLabel(QStringLiteral("KATEGORI"), this), 0, 0);
    entry->addWidget(cbxkategori, 0, 1);
    entry->addWidget(new QLabel(QStringLiteral("PRODUK"), this), 1, 0);
    entry->addWidget(cbxProduk, 1, 1);
    entry->addWidget(new QLabel(QStringLiteral("CUSTOMER ID"), this), 2, 0);
    entry->addWidget(txtIdpel, 2, 1);
    entry->addWidget(btnProses, 2, 2);
    entry->setColumnStretch(3, 1);
    layout->addLayout(entry);

    layout->addWidget(new QLabel(QStringLiteral("DAFTAR TRANSAKSI"), this));
    // The heads stand in the order of the Column enum, and refresh fills its cells in that same
    // order; a new column has to be added in all three places.
    sgPerorangan = listGrid(this, "sgPerorangan",
                            {"NO", "CUSTOMER ID", "PRODUK", "NAMA", "LEMBAR", "PERIODE", "TAGIHAN",
                             "ADMIN BANK", "TOT.TAGIHAN", "PCODE(hidden)", "ID",
                             "Resp Msg (hidden)"});
    gridHint(sgPerorangan, [this] { return sgPeroranganGridHint(); });
    layout->addWidget(sgPerorangan, 1);

    buildAmounts([this] { payList(); }, [this] { return sumMatches(m_answersTotal); }, {btnProses});
    buildButtonRow([this] { buClearClick(); });

    // Nothing that changes the list or starts a run takes input while a run runs.
    m_runs->lockDuring({cbxkategori, cbxProduk, txtIdpel, btnProses, sgPerorangan, txtBayar,
                        buClear, BitBtn2});
    // Comes last because it hides grid columns and clears widgets that must exist by then.
    FormCreate();
}

void Tf_multipayment::FormCreate()
{
    // The three columns are only hidden: refresh still writes the product code, the unit number
    // and the raw answer into them.
    setFooterVisible(false);
    for (int column : {int(ColCode), int(ColUnit), int(ColAnswer)})
        sgPerorangan->setColumnHidden(column, true);
    buClearClick();
}

void Tf_multipayment::FormShow()
{
    txtIdpel->setFocus();
    // On the connection that is open: nothing is routed yet.
    sendOpeningEcho();
    // Must follow the echo, because it ends in route(), which may select another entry. It also
    // puts the product choice back on the first item at each showing.
    fillProducts();
}

void Tf_multipayment::fillProducts()
{
    m_items.clear();
    switch (cbxkategori->currentIndex()) {
    case 0:
        // The mask is read by position, and a position beyond its end counts as off: "101" offers
        // both products, "1" only the postpaid one.
        if (PlnMenuMask.size() > 0 && PlnMenuMask[0] == '1')
            m_items.append("PLN POSTPAID|100301");
        if (PlnMenuMask.size() > 2 && PlnMenuMask[2] == '1')
            m_items.append("PLN NON TAGLIST|100311");
        break;
    case 1:
        // Without a data module the category is simply empty, and btnProsesClick then answers with
        // NoProductText.
        m_items = DM ? DM->LoadMultifinanceList() : QByteArrayList();
        break;
    case 2:
        m_items = DM ? DM->LoadTelecomList() : QByteArrayList();
        break;
    case 3:
        m_items = DM ? DM->LoadPayTvList(false) : QByteArrayList();
        break;
    case 4:
        m_items = DM ? DM->LoadPdamList() : QByteArrayList();
        break;
    default:
        break;
    }
    cbxProduk->clear();
    // The items are changed in place, not just in the combo box, because product() and
    // productName() cut their parts out of m_items by the combo's index.
    for (QByteArray &item : m_items) {
        item = ReplaceAll(item, "|", QByteArray(CodeGapBlanks, ' '));
        cbxProduk->addItem(QString::fromLatin1(item));
    }
    // With index -1 the lookup in m_items gives an empty item, so product() is empty and route()
    // selects nothing.
    cbxProduk->setCurrentIndex(m_items.isEmpty() ? -1 : 0);
    route();
}

void Tf_multipayment::cbxkategoriChange(int)
{
    fillProducts();
}

void Tf_multipayment::cbxProdukChange(int)
{
    route();
}

QByteArray Tf_multipayment::product() const
{
    // Takes the last six characters. A code of four characters comes with two blanks of the gap,
    // which trimmed() removes.
    return m_items.value(cbxProduk->currentIndex()).right(6).trimmed();
}

QByteArray Tf_multipayment::productName() const
{
    return m_items.value(cbxProduk->currentIndex()).left(NameWidth).trimmed();
}

// A code no entry serves keeps the connection open.
void Tf_multipayment::route()
{
    const Route to = Route::forProduct(product());
    if (!product().isEmpty() && !to.unroutable)
        core().ports().selectEntry(to.entry);
}

// Empties the three parallel lists and their total together. m_lines stays, so lastLines() still
// answers after payList has cleared the screen.
void Tf_multipayment::buClearClick()
{
    m_list.clear();
    m_rows.clear();
    m_names.clear();
    m_answersTotal = 0;
    refresh();
    resetEntry();
}

void Tf_multipayment::btnProsesClick()
{
    if (m_list.size() >= multipayment::MaximumRows) {
        showInfo(multipayment::MaximumRowsText);
        return;
    }
    const QByteArray id = latin1(txtIdpel);
    if (id.trimmed().isEmpty()) {
        // An empty customer field is no error here: the focus moves on to the cash field without a
        // message.
        txtBayar->setFocus();
        return;
    }
    const QByteArray code = product();
    if (code.isEmpty()) {
        showInfo(NoProductText);
        return;
    }
    if (Route::forProduct(code).unroutable) {
        showInfo(NoRouteText);
        return;
    }
    // Spares the host an inquiry for a customer already listed under this product. addRows repeats
    // the test with the number the host answers, which may differ from the typed one.
    if (m_list.hasCustomer(id.trimmed(), code)) {
        showInfo("Customer ID : " + id + " untuk produk " + productName() +
                 " sudah terdapat pada list !!!");
        nextCustomer();
        return;
    }
    inquireTyped([&] { inquire(id, code); });
}

void Tf_multipayment::inquire(const QByteArray &Id, const QByteArray &Code)
{
    water::PagedInquiry request;
    request.first.product = Code;
    request.first.payload = multipayment::inquiryPayload(Id);
    // Every inquiry goes to its own product's host, whatever a run used last.
    request.first.route = Route::forProduct(Code);
    const QByteArray head = "id." + Id + " pc." + Code;
    request.first.logBefore = "mp.Inquiry " + head;
    request.first.logAfter = [head](const THostAnswer &Answer) {
        return "mp.Inquiry Resp " + head + water::answerLogTail(Answer);
    };
    water::nextPageLines(request, Id, Code);
    request.markWidth = multipayment::PageMarkWidth;
    const water::PagedResult result = water::inquirePages(
        core(), request, [this, &Id, &Code](const THostAnswer &Answer, bool First) {
            return addRows(Answer, Id, Code, First);
        });
    const water::PagedNotice notice = water::pagedNotice(result, Id, "\r\n");
    if (notice.dropConnection)
        dropConnection();
    if (!notice.text.isEmpty())
        ShowMessageCode(notice.code, notice.number, notice.text);
    // This empties the whole list, including the bills of customers inquired earlier, not just the
    // pages of this inquiry.
    if (notice.clearList)
        buClearClick();
}

// Takes one page of an answer, all or nothing: each refusal returns before the first change, so
// the parallel lists and the total stay in step. The customer is tested on the first page only,
// since from the second page on it is in the list through its own earlier bills.
bool Tf_multipayment::addRows(const THostAnswer &Answer, const QByteArray &Id,
                              const QByteArray &Code, bool First)
{
    const multipayment::AnswerRows answer = multipayment::answerRows(Answer, Code, Id);
    if (!answer.ok()) {
        showInfo(answer.refusal);
        return false;
    }
    // The host may name the customer otherwise than typed: once per product all the same.
    if (First && m_list.hasCustomer(answer.customerId, Code)) {
        showInfo("Customer ID : " + answer.customerId + " untuk produk " + productName() +
                 " sudah terdapat pada list !!!");
        return false;
    }
    // Gathers the listed bills of this product for all customers, not just this one, as the basis
    // of the period check. Index r is valid in both lists because they run in parallel.
    QList<multipayment::Row> ofProduct;
    for (int r = 0; r < m_list.size(); ++r) {
        if (m_list.rows().at(r).product == Code)
            ofProduct.append(m_rows.at(r));
    }
    const QList<QByteArray> repeated = multipayment::repeatedPeriods(answer, ofProduct);
    if (!repeated.isEmpty()) {
        for (const QByteArray &text : repeated)
            showInfo(text);
        return false;
    }
    water::listBillRows(m_list, m_rows, answer.rows, Code, Answer.body());
    // One name per bill: an answer with three rows appends the same name three times, which keeps
    // m_names as long as m_list.
    m_names.append(QByteArrayList(answer.rows.size(), productName()));
    // The total is summed from the answers, apart from the list's own amounts; the sum check given
    // to buildAmounts in the constructor uses this figure.
    m_answersTotal += answer.total;
    // Counts inquired customers, not pages: an answer of three pages raises it once. It rises for
    // products of every category.
    if (First)
        ++PdamGroupCounter;
    refresh();
    return true;
}

void Tf_multipayment::refresh()
{
    const QList<PaymentRow> &rows = m_list.rows();
    sgPerorangan->clearContents();
    sgPerorangan->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const multipayment::Row &bill = m_rows.at(r);
        setGridRow(sgPerorangan, r,
                   {QByteArray::number(r + 1), rows[r].customerId, m_names.at(r),
                    rows[r].customerName, bill.sheets, bill.period, groupedCurr(bill.bill),
                    groupedCurr(bill.admin), groupedCurr(rows[r].amount), rows[r].product,
                    QByteArray::number(rows[r].unit), rows[r].answer},
                   ColBill, ColTotal);
    }
    if (!rows.isEmpty())
        sgPerorangan->resizeColumnsToContents();
    // Shows the total kept from the answers, not a sum of the rows drawn above.
    setRupiah(txtTotal, m_answersTotal);
}

PaymentRules Tf_multipayment::runRules()
{
    PaymentRules rules = paymentRules({ReceiptForm::MainOnly, ReceiptFlagRule::One});
    rules.sheets = true;
    rules.endText = false; // the result window tells every outcome
    rules.notPaid = [](const TPaymentRequest &, const PaymentOutcome &) { return QByteArray(); };
    // A template that cannot be packed anew goes as it was.
    rules.repack = [this](const QByteArray &Template) {
        QByteArray why;
        const QByteArray packed = multipayment::repackedTemplate(Template, &why);
        if (!packed.isEmpty())
            return packed;
        core().ports().logLine("mp.Payment repack failed: " + why);
        return Template;
    };
    // Extends the plan it is given. A sheet that is not accepted is noted under the payment's key
    // as a pair, for example {2, 3} for Sheet 2 with Sheets 3, and resultLines passes these pairs
    // to the line of a paid unit.
    rules.sheetPlanFor = [this](SheetPlan Plan, const TPaymentRequest &Request, int Sheets) {
        water::listSheetLines(Plan, Request.customer);
        const QByteArray key = unitKey(Request.product, Request.customer);
        Plan.onSheet = [this, key, Sheets](int Sheet, const PaymentOutcome &Outcome, bool) {
            if (!Outcome.accepted())
                m_missingSheets[key].append({Sheet, Sheets});
        };
        return Plan;
    };
    return rules;
}

TPaymentRequest Tf_multipayment::unitRequest(const PaymentUnit &Unit)
{
    TPaymentRequest request;
    const QByteArray id = Unit.key.customerId;
    const QByteArray code = Unit.key.product;
    request.customer = id;
    request.product = code;
    request.fields.amount = QByteArray::number(Unit.amount);
    request.route = Route::forProduct(code);
    request.logBefore = "mp.Payment id." + id + " 4." + request.fields.amount;
    // Does more than logging: it also stores the period the answer names. Without a received
    // answer nothing is stored, and resultLines falls back to the unit's own label. The values are
    // captured by copy because the callback runs after this method has returned.
    request.logAfter = [this, id, code, label = Unit.label](const THostAnswer &Answer) {
        if (!Answer.received())
            return QByteArray();
        m_paidPeriods.insert(unitKey(code, id), multipayment::paymentPeriod(Answer, label));
        return "mp.Payment id." + id + " pc." + code + water::answerLogTail(Answer);
    };
    return request;
}

QByteArrayList Tf_multipayment::resultLines(const PaymentRunReport &Report) const
{
    QByteArrayList lines;
    for (const UnitOutcome &u : Report.units) {
        const QByteArray id = u.unit.key.customerId;
        const QByteArray key = unitKey(u.unit.key.product, id);
        const QByteArray period = m_paidPeriods.value(key, u.unit.label);
        const QByteArray product = m_runProducts.value(u.unit.key.product, u.unit.key.product);
        switch (u.result.state) {
        case UnitState::Paid:
            lines.append(multipayment::paidLine(product, id, period, m_missingSheets.value(key)));
            break;
        // Sent is told like Unknown, since a payment that has gone out without a final result must
        // not be shown as refused.
        case UnitState::Sent:
        case UnitState::Unknown:
            lines.append(multipayment::unknownLine(product, id, period, u.result.text));
            break;
        case UnitState::Refused:
        case UnitState::NotSent:
            lines.append(multipayment::refusedLine(product, id, period, u.result.text));
            break;
        }
    }
    return lines;
}

void Tf_multipayment::payList()
{
    // buClearClick leaves these tables alone, so they are emptied here; otherwise a customer paid
    // again would show the period or missing sheets of an earlier run.
    m_paidPeriods.clear();
    m_missingSheets.clear();
    // Each product's name as the list shows it, for the result lines.
    m_runProducts.clear();
    for (int r = 0; r < m_list.size() && r < m_names.size(); ++r)
        m_runProducts.insert(m_list.rows().at(r).product, m_names.at(r));
    CoreUnitPayer payer(core(), runRules(),
                        [this](const PaymentUnit &Unit) { return unitRequest(Unit); });
    const qint64 cash = rupiahOf(txtBayar);
    m_lastRun = m_runs->pay(m_list, payer, cash, {.keepGoing = {}, .summaryWindow = false});
    // Without a report there is nothing to tell, and the list stays as it is.
    if (!m_lastRun)
        return;
    payer.finish(*m_lastRun);
    m_lines = resultLines(*m_lastRun);
    {
        Tf_infoMultiPayment result(m_lines, runTotals(m_lastRun->units, cash), this);
        result.exec();
    }
    // The list is cleared whatever the outcome of its units, so a bill that was refused has to be
    // inquired again before another run.
    buClearClick();
}
