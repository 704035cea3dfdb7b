/*
 * Sells one person a travel insurance or, for the other products in the list, shows the
 * contract-number bill that the base class runs with billFlow(). The chosen item's code decides:
 * FormCreate() fills the list and its codes, a choice goes through cbxProductChange() to
 * ResetScreen(), and standAlone() selects which half is visible. A purchase runs in
 * btnBeliClick(), which checks the entries, keeps a request template, pays through the base and
 * clears the template. The premium, InsuranceValue, is shared state outside the form and is read
 * again at each purchase.
 */
#include "billers/u_Asuransi.h"

#include "products/insuranceRecord.h"

#include "shell/widgetKit.h"

#include "host/u_DM.h"

#include "common/typedText.h"
#include "common/uLoginState.h"
#include "common/uSharedLists.h"
#include "common/u_EMessage.h"

#include "platform/uProgramClock.h"

#include "vkunit/vkRupiahEdit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace widgetkit;

namespace
{

constexpr int CoverDaysAhead = 30;

ContributionFlow billFlow()
{
    ContributionFlow flow;
    flow.numberLabel = QStringLiteral("NO KONTRAK ");
    flow.months = false;
    flow.phone = false;
    flow.memo120 = false;
    flow.receipt = {ReceiptForm::MainOnly, ReceiptFlagRule::One};
    return flow;
}

// Two-digit day and month, four-digit year, no separators: 5 March 2025 becomes "05032025". An
// invalid date gives an empty text.
QByteArray dayText(const QDate &Day)
{
    return Day.toString(QStringLiteral("ddMMyyyy")).toLatin1();
}

QDateEdit *datePicker(QWidget *Parent, const char *Name)
{
    auto *picker = named(new QDateEdit(Parent), Name);
    picker->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    picker->setCalendarPopup(true);
    return picker;
}

} // namespace

// An empty item keeps its place, so the others do not shift: without a mobile number the text ends
// in " #  # ".
QByteArray standAloneData120(const QByteArray &Name, const QByteArray &Ktp, const QDate &Birth,
                             const QDate &Cover, const QByteArray &Mobile)
{
    return Name + " # " + Ktp + " # " + dayText(Birth) + " # " + dayText(Cover) + " # " + Mobile +
           " # ";
}

Tf_Asuransi::Tf_Asuransi(QWidget *parent) : TContributionForm(parent, billFlow())
{
    setObjectName(QStringLiteral("Tf_Asuransi"));

    auto *product = new QHBoxLayout;
    cbxProduct = named(new QComboBox(this), "cbxProduct");
    cbxProduct->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbxProduct->setMinimumContentsLength(30);
    // activated is emitted for the user's choice only, so filling the list and setting its index
    // in FormCreate() does not run cbxProductChange().
    connect(cbxProduct, &QComboBox::activated, this, guarded([this] { cbxProductChange(); }));
    product->addWidget(new QLabel(QStringLiteral("PRODUK"), this));
    product->addWidget(cbxProduct);
    product->addStretch(1);
    body()->insertLayout(0, product);

    grpData = named(new QGroupBox(QStringLiteral("  DATA PELANGGAN  "), this), "grpData");
    auto *form = new QFormLayout(grpData);
    txtNama = named(new QLineEdit(grpData), "txtNama");
    txtNoKtp = named(new QLineEdit(grpData), "txtNoKtp");
    txtNoHp = named(new QLineEdit(grpData), "txtNoHp");
    // Field 120 joins these texts with " # ": neither "#" nor "|" may be in them.
    guardTypedText(txtNama, QStringLiteral("NAMA"), infoReport());
    guardTypedText(txtNoKtp, QStringLiteral("NO KTP"), infoReport());
    guardTypedText(txtNoHp, QStringLiteral("NO HANDPHONE"), infoReport());
    dtpTglLahir = datePicker(grpData, "dtpTglLahir");
    dtpAktifAsuransi = datePicker(grpData, "dtpAktifAsuransi");
    txtTotalBayar = rupiahEdit(grpData, "txtTotalBayar");
    txtTotalBayar->setReadOnly(true);
    btnBeli = named(new QPushButton(QStringLiteral("  BELI   "), grpData), "btnBeli");
    connect(btnBeli, &QPushButton::clicked, this, guarded([this] { btnBeliClick(); }));
    form->addRow(QStringLiteral("NAMA "), txtNama);
    form->addRow(QStringLiteral("NO KTP"), txtNoKtp);
    form->addRow(QStringLiteral("TGL LAHIR"), dtpTglLahir);
    form->addRow(QStringLiteral("TGL MULAI AKTIF ASURANSI"), dtpAktifAsuransi);
    form->addRow(QStringLiteral("TOTAL BAYAR"), txtTotalBayar);
    form->addRow(QStringLiteral("NO HANDPHONE"), txtNoHp);
    form->addRow(QString(), btnBeli);
    body()->insertWidget(2, grpData, 1);
    FormCreate();
}

void Tf_Asuransi::FormCreate()
{
    const QByteArrayList items = dataModule().LoadInsuranceList();
    for (const QByteArray &item : items) {
        cbxProduct->addItem(QString::fromLatin1(item));
        // The item's last six bytes are its code. m_codes gets one entry per item in the same
        // order, so the list's index finds the code; adding or sorting items in the box alone
        // would pair them wrongly.
        m_codes.append(item.right(6));
    }
    ProductList.reset();
    // With no items the index is -1, for which value() gives an empty code; standAlone() is then
    // false and the screen is the bill flow.
    cbxProduct->setCurrentIndex(m_codes.isEmpty() ? -1 : 0);
    setProductCode(m_codes.value(cbxProduct->currentIndex()));
}

void Tf_Asuransi::cbxProductChange()
{
    setProductCode(m_codes.value(cbxProduct->currentIndex()));
    ResetScreen();
}

// Both halves stay built and only their visibility changes. A bill product ends in the base's
// resetBill(); the rest prepares a new purchase. It also runs after an accepted purchase, so the
// next customer starts with empty texts and default dates.
void Tf_Asuransi::ResetScreen()
{
    const bool alone = standAlone();
    grpData->setVisible(alone);
    for (QWidget *w : {static_cast<QWidget *>(grpInfo), static_cast<QWidget *>(lblIdpel),
                       static_cast<QWidget *>(txtIdpel), static_cast<QWidget *>(btnInqPostpaid)})
        w->setVisible(!alone);
    if (!alone) {
        resetBill();
        return;
    }
    txtNama->clear();
    txtNoKtp->clear();
    txtNoHp->clear();
    setRupiah(txtTotalBayar, rupiahFromCurrency(InsuranceValue));
    const QDate today = ProgramNow().date();
    // The limit is moved before the date is set, because QDateEdit pulls a date beyond its maximum
    // back to it. On 10 June this allows up to 10 July and proposes 11 June, the earliest day
    // btnBeliClick() accepts.
    dtpAktifAsuransi->setMaximumDate(today.addDays(CoverDaysAhead));
    dtpAktifAsuransi->setDate(today.addDays(1));
    dtpTglLahir->setDate(today.addYears(-25));
    txtNama->setFocus();
    core().ports().selectEntry(InsuranceEntry);
}

void Tf_Asuransi::btnBeliClick()
{
    const QByteArray name = latin1(txtNama);
    const QByteArray ktp = latin1(txtNoKtp);
    const QByteArray mobile = latin1(txtNoHp);
    // One reading of the clock serves the cover check, the private data and the unknown-outcome
    // text, so they agree even when midnight passes while the question is open.
    const QDateTime now = ProgramNow();
    const QDate cover = dtpAktifAsuransi->date();
    // A premium the login did not give would sell a policy for nothing.
    if (InsuranceValue <= 0) {
        showInfo(NoPremiumText);
        return;
    }
    if (name.isEmpty()) {
        showInfo("NAMA PELANGGAN TIDAK BOLEH KOSONG.");
        return;
    }
    if (ktp.isEmpty()) {
        showInfo("NOMOR KTP TIDAK BOLEH KOSONG");
        return;
    }
    // The picker has a maximum but no minimum, so today and earlier days are stopped here: on 10
    // June the first accepted day is 11 June.
    if (cover <= now.date()) {
        showInfo("MASA AKTIF ASURANSI MINIMAL TANGGAL " +
                 now.date().addDays(1).toString(QStringLiteral("dd-MM-yyyy")).toLatin1());
        return;
    }
    if (!checkTypedText({{txtNama, QStringLiteral("NAMA")},
                         {txtNoKtp, QStringLiteral("NO KTP")},
                         {txtNoHp, QStringLiteral("NO HANDPHONE")}},
                        infoReport()))
        return;
    if (!ask("Yakin Akan melakukan pembelian asuransi ?"))
        return;

    const QByteArray premium = QByteArray::number(rupiahFromCurrency(InsuranceValue));
    const QByteArray data48 =
        insurancePrivateData(ktp, "0", "1", now, name, InsuranceValue, InsuranceLabelStandAlone);
    const QByteArray data120 = standAloneData120(name, ktp, dtpTglLahir->date(), cover, mobile);
    keepTemplate(TDM::BuildIsoRequest("0200", "180000", premium, data48, {}, data120));

    TPaymentRequest request;
    request.product = InsuranceProduct;
    request.customer = ktp;
    request.route = Route{InsuranceEntry};
    request.fields.amount = premium;
    request.logBefore = "Payment equity " + name + " ktp" + ktp + " aktif " + dayText(cover) +
                        " produk " + productCode() + " pay:" + txtTotalBayar->text().toLatin1();
    const ReceiptStyle style{ReceiptForm::MainOnly, ReceiptFlagRule::Fixed, false};
    PaymentRules rules = paymentRules(style);
    // Each purchase is a new policy, but one without a word may have been sold: the day's
    // journals hold the next for that KTP until it is known.
    rules.sameDay = SameDayRule::AfterKnown;
    // The name and time are captured by value: the text for an unknown outcome carries them, so
    // that this purchase can be told from another one for the same KTP. Other outcomes are left to
    // showOutcome().
    rules.notPaid = [this, name, now](const TPaymentRequest &Request,
                                      const PaymentOutcome &Outcome) {
        if (Outcome.kind() == PaymentOutcome::Kind::Unknown) {
            const QByteArray text = unknownOutcomeText("KTP " + Request.customer) +
                                    "\r\nNAMA: " + name +
                                    ", JAM: " + now.toString(QStringLiteral("hh:mm:ss")).toLatin1();
            showInfo(text);
            return text;
        }
        return showOutcome(Outcome, Request, {ReceiptForm::MainOnly});
    };
    const PaymentOutcome outcome = pay(request, btnBeli, rules);
    clearTemplate();
    // Only an accepted purchase empties the entries; after another outcome they stay for the
    // cashier.
    if (outcome.accepted())
        ResetScreen();
    finishPayment(outcome, request, rules);
}
