/*
 * Builds the controls of a list-and-pay screen and runs the small steps around its inquiries and
 * its payment. The order of the build calls matters: buildCustomerField sets the field and the
 * inquiry action that buildAmounts hands to the buttons, and buildAmounts makes the gate that
 * resetEntry uses untested. Rows added to m_frame stand in the order of the calls. The list in
 * m_list is what the grid's hint and the sum check read.
 */
#include "billers/listScreen.h"

#include "products/pagedInquiry.h"

#include "shell/inquiryKeys.h"
#include "shell/runCashGate.h"
#include "shell/widgetKit.h"

#include "common/typedText.h"

#include "vkunit/vkRupiahEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace widgetkit;

TListScreen::TListScreen(QWidget *parent, const char *Title, const char *Name, int Width,
                         PaymentList::Grouping Grouping)
    : TProductForm(parent, QString::fromLatin1(Title)), m_list(Grouping),
      m_runs(new TPaymentRunScreen(this)), m_frame(new QVBoxLayout(this))
{
    setObjectName(QString::fromLatin1(Name));
    headerStrip()->setObjectName(QStringLiteral("cntHeader"));
    BitBtn2 = closeButton();
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    resize(Width, 520);
    m_frame->setContentsMargins(8, TWorkFormHeader::DefaultHeight + 6, 8, 46);
}

void TListScreen::buildProductList(std::function<void(int)> Changed)
{
    // Only made and wired here; placing the list and filling it are left to the screen.
    cbxProduk = named(new QComboBox(this), "cbxProduk");
    cbxProduk->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbxProduk->setMinimumContentsLength(30);
    showCodesInColumn(cbxProduk);
    // The activated signal comes from the user's choice and not from setCurrentIndex, so filling
    // the list in code does not run Changed. The index is captured because the guarded action
    // takes no argument.
    connect(cbxProduk, &QComboBox::activated, this,
            [this, Changed](int Index) { guarded([Changed, Index] { Changed(Index); })(); });
}

void TListScreen::buildCustomerField(int MaxLength, std::function<void()> Inquire)
{
    // Wrapped once and kept, so the button's click and the keys set up in buildAmounts run the
    // same action.
    m_inquiryAction = guarded(std::move(Inquire));
    txtIdpel = named(new QLineEdit(this), "txtIdpel");
    txtIdpel->setMaxLength(MaxLength);
    enterRuns(txtIdpel, [this] { btnProses->setFocus(); });
    btnProses = named(new QPushButton(QStringLiteral("&PROSES"), this), "btnProses");
    connect(btnProses, &QPushButton::clicked, this, m_inquiryAction);
}

void TListScreen::buildAmounts(std::function<void()> Pay, std::function<bool()> Check,
                               std::initializer_list<QPushButton *> InquiryButtons)
{
    // Sets the three field pointers, so it has to come before the lines that use them.
    QGridLayout *amounts = listAmounts(this, &txtTotal, &txtBayar, &txtKembali);
    noPaste(txtBayar);
    m_frame->addLayout(amounts);
    m_gate = new TRunCashGate(txtBayar, txtTotal, txtKembali, guarded(std::move(Pay)));
    if (Check)
        m_gate->checkAtSecondEnter(std::move(Check));
    for (QPushButton *button : InquiryButtons)
        inquiryButtonKeys(button, txtIdpel, txtBayar, m_inquiryAction);
}

void TListScreen::buildButtonRow(std::function<void()> Clear)
{
    auto *buttons = new QHBoxLayout;
    buClear = named(new QPushButton(QStringLiteral("&BATAL"), this), "buClear");
    const std::function<void()> clear = guarded(std::move(Clear));
    connect(buClear, &QPushButton::clicked, this, clear);
    enterRuns(buClear, clear);
    enterRuns(BitBtn2, guarded([this] { dxButton1Click(); }));
    buttons->addStretch(1);
    buttons->addWidget(buClear);
    buttons->addSpacing(110); // "&TUTUP" stands in the frame's corner
    m_frame->addLayout(buttons);
}

void TListScreen::showEvent(QShowEvent *event)
{
    TProductForm::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TListScreen::showDuplicate(const QByteArray &Id)
{
    showInfo("Customer ID : " + Id + " sudah terdapat pada list !!!");
}

void TListScreen::resetEntry()
{
    m_gate->reset();
    setRupiah(txtBayar, 0);
    setRupiah(txtKembali, 0);
    nextCustomer();
}

void TListScreen::nextCustomer()
{
    txtIdpel->clear();
    txtIdpel->setFocus();
}

void TListScreen::inquireTyped(const std::function<void()> &Inquire)
{
    // Refused text stays in the field to be corrected. After Inquire the field is emptied whether
    // or not a bill came, since Inquire returns no result.
    if (!checkTypedText({{txtIdpel, QStringLiteral("CUSTOMER ID")}}, infoReport()))
        return;
    Inquire();
    nextCustomer();
}

QString TListScreen::sgPeroranganGridHint() const
{
    const int r = sgPerorangan->currentRow();
    // No selection gives -1, and the grid can have a row with no list entry behind it. Grid row r
    // is taken as list row r, so both must keep the same order.
    if (r < 0 || r >= m_list.size())
        return {};
    return QString::fromLatin1(water::hintText(m_list.rows().at(r).answer));
}

bool TListScreen::sumMatches(qint64 AnswersTotal)
{
    // An empty text means that the sums agree; any other text is shown and the false result tells
    // the caller to stop.
    const QByteArray text =
        water::sumMismatchText(m_list.total(), AnswersTotal, txtTotal->text().toLatin1());
    if (!text.isEmpty())
        showInfo(text);
    return text.isEmpty();
}
