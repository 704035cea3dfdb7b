/*
 * Sells game vouchers by pairing a list of games with a list of the chosen game's denominations.
 * The constructor loads the price list into m_games, and setDenom rebuilds the second list from
 * the entry at the game's index. The product code sent for inquiry is read back from the
 * denomination's item text, and changing either list drops the quote.
 */
#include "billers/u_VoucherGame.h"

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

constexpr int GameEntry = 27;

// GameTwin keeps the address of this empty list, so it must live as long as the twin does.
const QByteArrayList NoPictures;

const TOpenAmountForm::Twin GameTwin{
    "Tf_VoucherGame",
    "PEMBELIAN VOUCHER GAME",
    "NO HP PELANGGAN",
    &NoPictures,
    6,
    "NOMOR PELANGGAN YANG ANDA MASUKKAN SALAH, MOHON TELITI KEMBALI.",
    true,
    true,
    "HARGA JUAL Rp.",
    "\r\n",
    true,
};

} // namespace

void RegisterGameVoucherForms()
{
    RegisterWorkForm("actVoucherGame",
                     [](QWidget *parent) -> QWidget * { return new Tf_VoucherGame(parent); });
}

Tf_VoucherGame::Tf_VoucherGame(QWidget *parent) : TOpenAmountForm(GameTwin, parent)
{
    // Digits only, and a paste keeps its digits.
    keepDigitsOnly(txtIdpel);

    lblKodeVoucer = plainLabel(this, "lblKodeVoucer", QStringLiteral("KODE VOUCER"));
    cbxKodeVoucer = named(new QComboBox(this), "cbxKodeVoucer");
    productGrid()->addWidget(lblKodeVoucer, 1, 0);
    productGrid()->addWidget(cbxKodeVoucer, 1, 1);
    // The denomination decides what is sold: another one drops the quote.
    dropsQuote(cbxKodeVoucer, [this] { buClearClick(); });

    setEntry(GameEntry);
    QByteArrayList names;
    for (const QByteArray &row : dataModule().LoadGameVoucherList()) {
        // The combo box rows follow the order of m_games; setDenom uses the row number as index,
        // so neither may be sorted or filtered alone.
        m_games.append(pricelist::readEntry(row));
        names.append(m_games.last().name);
    }
    // The list shows the names alone.
    {
        const QSignalBlocker quiet(cbxProduct);
        for (const QByteArray &name : names)
            cbxProduct->addItem(QString::fromLatin1(name));
        cbxProduct->setCurrentIndex(names.isEmpty() ? -1 : 0);
    }
    // Connected after the filling, so the first game raises no change and setDenom has to be
    // called by hand below.
    connect(cbxProduct, &QComboBox::currentIndexChanged, this,
            guarded([this] { cbxProductChange(); }));
    setDenom();
}

void Tf_VoucherGame::showEvent(QShowEvent *event)
{
    TOpenAmountForm::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void Tf_VoucherGame::FormShow()
{
    txtIdpel->setFocus();
    sendOpeningEcho();
}

void Tf_VoucherGame::setDenom()
{
    const QSignalBlocker quiet(cbxKodeVoucer);
    cbxKodeVoucer->clear();
    const int game = cbxProduct->currentIndex();
    // With an empty price list the index is -1, and the denominations stay empty.
    if (game < 0 || game >= m_games.size())
        return;
    for (const pricelist::Denomination &denomination : m_games[game].denominations)
        cbxKodeVoucer->addItem(QString::fromLatin1(pricelist::denominationItem(denomination)));
    cbxKodeVoucer->setCurrentIndex(cbxKodeVoucer->count() ? 0 : -1);
}

QByteArray Tf_VoucherGame::inquiryProduct() const
{
    return pricelist::itemCode(cbxKodeVoucer->currentText().toLatin1());
}

void Tf_VoucherGame::cbxProductChange()
{
    // setDenom blocks the denomination list's signals, so the quote must be dropped here
    // explicitly.
    buClearClick();
    setDenom();
}
