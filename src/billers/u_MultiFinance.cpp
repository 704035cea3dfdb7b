/*
 * Runs the contract-number screen on top of TOpenAmountForm. The constructor hands the base its
 * fixed texts and pictures, fills the products and sends the echo; a product change sets picture,
 * entry and labels, then clears the screen.
 */
#include "billers/u_MultiFinance.h"

#include "host/u_DM.h"

#include "common/typedText.h"

#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>

namespace
{

const QString ContractField = QStringLiteral("NO KONTRAK");

const TOpenAmountForm::Twin MultifinanceTwin{
    "Tf_MultiFinance",
    "PEMBAYARAN MULTI FINANCE",
    "NO KONTRAK ",
    &paytv::multifinancePictures(),
    3,
    "NO KONTRAK YANG ANDA MASUKKAN SALAH, MOHON TELITI KEMBALI.",
    false,
};

} // namespace

Tf_MultiFinance::Tf_MultiFinance(QWidget *parent) : TOpenAmountForm(MultifinanceTwin, parent)
{
    guardTypedText(txtIdpel, ContractField, infoReport());
    pictures.value(0)->show();
    fillProducts(dataModule().LoadMultifinanceList());
    sendOpeningEcho();
}

void Tf_MultiFinance::showEvent(QShowEvent *event)
{
    TOpenAmountForm::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore after minimising; it must
    // neither move the focus nor send another echo.
    if (!event->spontaneous())
        FormShow();
}

void Tf_MultiFinance::FormShow()
{
    txtIdpel->setFocus();
    // A quoted bill keeps its mode; the open labels are for a screen with nothing quoted.
    if (!quoted())
        isOpenPayment(true);
    sendOpeningEcho();
}

bool Tf_MultiFinance::numberAccepted()
{
    return checkTypedText({{txtIdpel, ContractField}}, infoReport());
}

void Tf_MultiFinance::cbxProductChange()
{
    const paytv::ProductChange change = paytv::multifinanceChange(paytv::itemCode(chosenItem()));
    showPicture(change.picture);
    setEntry(change.entry);
    // Unchanged leaves the labels as the previous product set them; Closed or Open would override
    // that.
    if (change.labels != paytv::AmountLabels::Unchanged)
        isOpenPayment(change.labels == paytv::AmountLabels::Open);
    buClearClick();
}
