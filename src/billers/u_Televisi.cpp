/*
 * Runs the pay-TV screen on top of the open-amount form and registers it together with the
 * multi-finance screen. Choosing a product drops the quote and stores that product's settings in
 * m_change, which then decides the entry, the picture and whether a voucher list appears. The
 * inquiry's product code and purchase() are read from the same state, so m_change must match the
 * chosen item.
 */
#include "billers/u_Televisi.h"

#include "billers/u_MultiFinance.h"

#include "shell/formHost.h"
#include "shell/widgetKit.h"

#include "host/u_DM.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QSignalBlocker>

using namespace widgetkit;

namespace
{

const TOpenAmountForm::Twin PayTvTwin{
    "Tf_Televisi",
    "PEMBAYARAN TV BERLANGGANAN",
    "NO PELANGGAN",
    &paytv::payTvPictures(),
    6,
    "NOMOR PELANGGAN YANG ANDA MASUKKAN SALAH, MOHON TELITI KEMBALI.",
    true,
};

} // namespace

void RegisterPayTvForms()
{
    RegisterWorkForm("actTelevisi",
                     [](QWidget *parent) -> QWidget * { return new Tf_Televisi(parent); });
    RegisterWorkForm("actMultiFinance",
                     [](QWidget *parent) -> QWidget * { return new Tf_MultiFinance(parent); });
}

Tf_Televisi::Tf_Televisi(QWidget *parent) : TOpenAmountForm(PayTvTwin, parent)
{
    // Digits only, and a paste keeps its digits.
    keepDigitsOnly(txtIdpel);

    lblKodeVoucer = plainLabel(this, "lblKodeVoucer", QStringLiteral("KODE VOUCER"));
    cbxKodeVoucer = named(new QComboBox(this), "cbxKodeVoucer");
    productGrid()->addWidget(lblKodeVoucer, 1, 0);
    productGrid()->addWidget(cbxKodeVoucer, 1, 1);
    lblKodeVoucer->hide();
    cbxKodeVoucer->hide();
    // The voucher decides what is sold: another one drops the quote.
    dropsQuote(cbxKodeVoucer, [this] { buClearClick(); });

    // cbxProductChange uses both voucher widgets, so they are built before the product list is
    // filled.
    fillProducts(dataModule().LoadPayTvList(true));
    sendOpeningEcho();
}

void Tf_Televisi::showEvent(QShowEvent *event)
{
    TOpenAmountForm::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore after minimising; it must
    // not move the cashier's focus.
    if (!event->spontaneous())
        FormShow();
}

void Tf_Televisi::FormShow()
{
    txtIdpel->setFocus();
    // A quoted bill keeps the labels of its mode.
    if (!quoted())
        lblInfoAdmin->hide();
}

QByteArray Tf_Televisi::inquiryProduct() const
{
    const QByteArray family = paytv::itemCode(chosenItem());
    // Without vouchers the family code is itself the product; otherwise the chosen voucher's text
    // helps form the code.
    if (m_change.vouchers.isEmpty())
        return family;
    return paytv::voucherProductCode(family, cbxKodeVoucer->currentText().toLatin1());
}

void Tf_Televisi::cbxProductChange()
{
    buClearClick();
    lblKodeVoucer->hide();
    cbxKodeVoucer->hide();
    m_change = paytv::payTvChange(paytv::itemCode(chosenItem()));
    setEntry(m_change.entry);
    showPicture(m_change.picture);
    if (!m_change.vouchers.isEmpty()) {
        {
            // Refilling moves the current index, which would run the quote-dropping handler again;
            // the quote is already gone by then.
            const QSignalBlocker quiet(cbxKodeVoucer);
            cbxKodeVoucer->clear();
            for (const QByteArray &item : m_change.vouchers)
                cbxKodeVoucer->addItem(QString::fromLatin1(item));
            cbxKodeVoucer->setCurrentIndex(0);
        }
        lblKodeVoucer->show();
        cbxKodeVoucer->show();
    }
}
