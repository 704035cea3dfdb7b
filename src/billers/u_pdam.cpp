/*
 * Collects open water bills of several customers in one list and pays them in one run. A typed ID
 * goes from btnProsesClick to InquireCustomer, which has each answer page checked and listed by
 * AddBillRows; payList then has unitRequest make a payment out of each unit of the list. m_list
 * and m_rows run side by side, and refresh reads both by the same index, so they must be filled
 * and cleared together. m_codes stands beside the company combo in the same way. PdamSecondHost
 * has to agree with the port entry selected last, because cbxProdukChange switches entries by it.
 */
#include "billers/u_pdam.h"

#include "billers/u_plnPostpaidVX.h"

#include "products/pagedInquiry.h"

#include "shell/formHost.h"
#include "shell/inquiryKeys.h"
#include "shell/registrySettings.h"
#include "shell/widgetKit.h"

#include "host/adminCodes.h"
#include "host/u_DM.h"

#include "platform/registry.h"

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
constexpr int CodeGapBlanks = 150;

QByteArray grouped(qint64 Rupiah)
{
    return GroupThousands(QByteArray::number(Rupiah));
}

QByteArray groupedCurr(qint64 Rupiah)
{
    return GroupThousandsCurr(currencyFromRupiah(Rupiah));
}

// The combo index the default-company value names: a text that is no number gives the first
// company, an index outside the list none.
int defaultIndex(const QByteArray &Value, int Count)
{
    bool ok = false;
    const int index = Value.trimmed().toInt(&ok);
    if (!ok)
        return Count > 0 ? 0 : -1;
    // With 5 companies "3" gives 3, while "5" and "-1" give -1, which leaves the combo without a
    // selection; "abc" has already given 0 above.
    return index >= 0 && index < Count ? index : -1;
}

} // namespace

void RegisterWaterForm()
{
    RegisterWorkForm("actPDAM", [](QWidget *parent) -> QWidget * { return new Tf_pdam(parent); });
}

Tf_pdam::Tf_pdam(QWidget *parent)
    : TListScreen(parent, WaterTitle, "Tf_pdam", 860, PaymentList::Grouping::PerCustomer)
{
    QVBoxLayout *layout = frame();
    auto *entry = new QGridLayout;
    buildProductList([this](int Index) { cbxProdukChange(Index); });
    btnSetDefault = named(new QPushButton(QStringLiteral("&SET DEFAULT"), this), "btnSetDefault");
    connect(btnSetDefault, &QPushButton::clicked, this, guarded([this] { btnSetDefaultClick(); }));
    buildCustomerField(IdpelLength, [this] { btnProsesClick(); });
    guardTypedText(txtIdpel, QStringLiteral("CUSTOMER ID"), infoReport());
    entry->addWidget(new QLabel(QStringLiteral("PDAM"), this), 0, 0);
    entry->addWidget(cbxProduk, 0, 1);
    entry->addWidget(btnSetDefault, 0, 2);
    entry->addWidget(new QLabel(QStringLiteral("CUSTOMER ID"), this), 1, 0);
    entry->addWidget(txtIdpel, 1, 1);
    entry->addWidget(btnProses, 1, 2);
    entry->setColumnStretch(3, 1);
    layout->addLayout(entry);

    layout->addWidget(new QLabel(QStringLiteral("DAFTAR TRANSAKSI"), this));
    sgPerorangan = listGrid(this, "sgPerorangan",
                            {"NO", "CUSTOMER ID", "NAMA", "BL/TH", "TAGIHAN", "DENDA", "ADMIN BANK",
                             "TOT.TAGIHAN", "Resp Msg (hidden)", "Group (hidden)"});
    gridHint(sgPerorangan, [this] { return sgPeroranganGridHint(); });
    layout->addWidget(sgPerorangan, 1);

    buildAmounts([this] { payList(); }, [this] { return sumMatches(m_answersTotal); },
                 {btnProses, btnSetDefault});
    buildButtonRow([this] { buClearClick(); });

    // Nothing that changes the list or starts a run takes input while a run runs.
    m_runs->lockDuring({cbxProduk, txtIdpel, btnProses, btnSetDefault, sgPerorangan, txtBayar,
                        buClear, BitBtn2});
    // Runs last because it fills the combo, hides grid columns and clears the fields built above.
    FormCreate();
}

void Tf_pdam::FormCreate()
{
    setFooterVisible(false);
    sgPerorangan->setColumnHidden(ColAnswer, true);
    sgPerorangan->setColumnHidden(ColUnit, true);
    // Without DM the list is empty, the combo index becomes -1 and product() gives an empty code.
    const QByteArrayList items = DM ? DM->LoadPdamList() : QByteArrayList();
    for (const QByteArray &item : items) {
        // The blanks push the code far to the right of the name. The last six characters are then
        // the code: "X|400420" gives 400420, and a shorter code such as "X|4004" is read with two
        // blanks that trimmed() removes. A code longer than six characters would be cut.
        const QByteArray shown = ReplaceAll(item, "|", QByteArray(CodeGapBlanks, ' '));
        cbxProduk->addItem(QString::fromLatin1(shown));
        m_codes.append(shown.right(6).trimmed());
    }
    cbxProduk->setCurrentIndex(m_codes.isEmpty() ? -1 : 0);
    buClearClick();
}

QByteArray Tf_pdam::product() const
{
    // value() returns an empty array for an index outside the list, so -1 needs no test of its
    // own.
    return m_codes.value(cbxProduk->currentIndex());
}

void Tf_pdam::FormShow()
{
    const QByteArray value = readRegistryString(RegistryPath::DefaultWaterCompany);
    // The stored default is a position in the company list, not a code, so it follows the order in
    // which LoadPdamList gives the companies.
    if (!value.isEmpty())
        cbxProduk->setCurrentIndex(defaultIndex(value, int(m_codes.size())));
    const int entry = water::entryForProduct(product());
    // The entry is selected here without asking PdamSecondHost, which brings flag and port into
    // agreement, and before the echo is sent. An entry of 0 stands for a code without a host entry
    // and leaves both as they were.
    if (entry != 0) {
        core().ports().selectEntry(entry);
        PdamSecondHost = entry == water::SecondEntry;
    }
    sendOpeningEcho();
    txtIdpel->setFocus();
}

void Tf_pdam::cbxProdukChange(int)
{
    txtIdpel->setFocus();
    // The port is touched just when the company lies behind the other host. Moving between two
    // companies of the same host, or to a code with entry 0, changes nothing.
    const int entry = water::entryForProduct(product());
    if (entry == water::SecondEntry && !PdamSecondHost) {
        core().ports().selectEntry(entry);
        PdamSecondHost = true;
    } else if (entry == water::FirstEntry && PdamSecondHost) {
        core().ports().selectEntry(entry);
        PdamSecondHost = false;
    }
}

void Tf_pdam::btnSetDefaultClick()
{
    const QByteArray text = cbxProduk->currentText().toLatin1();
    if (!text.trimmed().isEmpty()) {
        writeRegistryString(RegistryPath::DefaultWaterCompany,
                            QByteArray::number(cbxProduk->currentIndex()));
        // The gap before the code is 150 blanks wide, so the first 100 characters do not reach the
        // code. A name of 20 characters is followed by 80 blanks here, and trimming leaves the
        // name alone.
        ShowMessageCode("U02:I-TR", 98,
                        "\"" + text.left(100).trimmed() + "\" DISIMPAN SEBAGAI DEFAULT");
    }
    txtIdpel->setFocus();
}

void Tf_pdam::buClearClick()
{
    // Both lists are emptied before refresh() runs, which then also sets the total to 0.
    m_list.clear();
    m_rows.clear();
    m_answersTotal = 0;
    PdamGroupCounter = 0;
    refresh();
    resetEntry();
}

void Tf_pdam::btnProsesClick()
{
    const QByteArray id = latin1(txtIdpel);
    // Enter on an empty field means that no more customers follow, so the cursor goes to the cash.
    if (id.trimmed().isEmpty()) {
        txtBayar->setFocus();
        return;
    }
    // An ID already listed is stopped before the host is asked. AddBillRows repeats the test with
    // the ID the host answers.
    if (m_list.hasCustomer(id.trimmed())) {
        showDuplicate(id);
        nextCustomer();
        return;
    }
    const QByteArray code = product();
    if (water::entryForProduct(code) == 0) {
        showInfo(NoProductText);
        return;
    }
    // The lambda refers to the local id and code, so it may not be kept beyond this method.
    inquireTyped([&] { InquireCustomer(id, code); });
}

void Tf_pdam::InquireCustomer(const QByteArray &Id, const QByteArray &Code)
{
    water::PagedInquiry request;
    request.first.product = Code;
    request.first.payload = water::inquiryPayload(Id);
    request.first.route = Route{water::entryForProduct(Code)};
    logInquiry(request.first, Id);
    water::nextPageLines(request, Id, Code);
    // The callback returns false when a page was refused and its rows were not added; pages
    // accepted before it are in the list by then.
    const water::PagedResult result = water::inquirePages(
        core(), request, [this, &Id, &Code](const THostAnswer &Answer, bool First) {
            return AddBillRows(Answer, Id, Code, First);
        });
    // Up to three steps follow: dropping the connection, showing the message and clearing.
    // Clearing goes through buClearClick, so customers fetched earlier leave the list too.
    const water::PagedNotice notice = water::pagedNotice(result, Id);
    if (notice.dropConnection)
        dropConnection();
    if (!notice.text.isEmpty())
        ShowMessageCode(notice.code, notice.number, notice.text);
    // A bill is never listed in part.
    if (notice.clearList)
        buClearClick();
}

// All checks stand before the first change, so a refused page leaves lists, total and counter
// untouched. The customer test applies to the first page alone, because on later pages the
// customer is already listed by the first one.
bool Tf_pdam::AddBillRows(const THostAnswer &Answer, const QByteArray &Id, const QByteArray &Code,
                          bool First)
{
    const water::AnswerRows answer = water::billRows(Answer.body(), Id);
    if (!answer.ok()) {
        showInfo(answer.refusal);
        return false;
    }
    // The host may name the customer otherwise than typed: one customer, one inquiry all the same.
    if (First && m_list.hasCustomer(answer.customerId)) {
        showDuplicate(answer.customerId);
        return false;
    }
    const QList<QByteArray> repeated = water::repeatedPeriods(answer, m_rows);
    if (!repeated.isEmpty()) {
        for (const QByteArray &text : repeated)
            showInfo(text);
        return false;
    }
    water::listBillRows(m_list, m_rows, answer.rows, Code, Answer.body());
    // This sum of the answers' own totals is what refresh() shows and what sumMatches is given
    // before payment, so it must grow together with the rows.
    m_answersTotal += answer.total;
    // The latest accepted page decides for the whole grid whether DENDA is visible.
    m_penaltyShown = answer.penaltyShown;
    // Counts customers, not pages: a customer with three pages raises it by one.
    if (First)
        ++PdamGroupCounter;
    refresh();
    return true;
}

void Tf_pdam::refresh()
{
    const QList<PaymentRow> &rows = m_list.rows();
    sgPerorangan->clearContents();
    sgPerorangan->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        // at() requires m_rows to have an entry for each row of m_list.
        const water::BillRow &bill = m_rows.at(r);
        setGridRow(sgPerorangan, r,
                   {QByteArray::number(r + 1), rows[r].customerId, rows[r].customerName,
                    bill.period, grouped(bill.bill), grouped(bill.penalty),
                    groupedCurr(bill.adminShare), groupedCurr(rows[r].amount), rows[r].answer,
                    QByteArray::number(rows[r].unit)},
                   ColBill, ColTotal);
    }
    sgPerorangan->setColumnHidden(ColPenalty, !m_penaltyShown);
    if (!rows.isEmpty())
        sgPerorangan->resizeColumnsToContents();
    setRupiah(txtTotal, m_answersTotal);
}

PaymentRules Tf_pdam::runRules()
{
    PaymentRules rules = paymentRules({ReceiptForm::With121, ReceiptFlagRule::One});
    rules.sheets = true;
    rules.refreshBalance = false;
    rules.refreshBalanceEachSheet = true;
    rules.notPaid = [this](const TPaymentRequest &Request, const PaymentOutcome &Outcome) {
        // The bars become line breaks in the text shown and also in the text handed back to the
        // run.
        const QByteArray text = ReplaceAll(
            rowFailureText(Request.customer, Outcome, ReceiptForm::With121), "|", "\r\n");
        showInfo(text);
        return text;
    };
    rules.sheetPlanFor = [](SheetPlan Plan, const TPaymentRequest &Request, int) {
        water::listSheetLines(Plan, Request.customer);
        return Plan;
    };
    return rules;
}

TPaymentRequest Tf_pdam::unitRequest(const PaymentUnit &Unit)
{
    TPaymentRequest request;
    const QByteArray id = Unit.key.customerId;
    request.customer = id;
    request.fields.amount = QByteArray::number(Unit.amount);
    // The route follows the unit's own company and not the combo, so one list may hold customers
    // of both hosts.
    request.route = Route{water::entryForProduct(Unit.key.product)};
    request.logBefore = "Payment id." + id + " 4." + request.fields.amount;
    // The ID is captured by value, since the request with this lambda outlives the method.
    request.logAfter = [id](const THostAnswer &Answer) {
        if (!Answer.received())
            return QByteArray();
        return "Payment Resp id." + id + " 0." + Answer.mti() + " 3." + Answer.field(3) + " 120." +
               QByteArray::number(sheetCount(Answer.field(120)));
    };
    return request;
}

void Tf_pdam::payList()
{
    CoreUnitPayer payer(core(), runRules(), unitRequest);
    m_lastRun = m_runs->pay(m_list, payer, rupiahOf(txtBayar));
    // Without a result the list stays as it was and can be paid or cleared later.
    if (!m_lastRun)
        return;
    payer.finish(*m_lastRun);
    buClearClick();
}
