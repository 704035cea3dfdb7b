/*
 * Registers the two branchless work forms and builds the transfer one. The constructor puts the
 * bank list above a BranchlessPage and hands that page two callbacks, so product and bank code are
 * read from the list when the page asks for them, not copied while the form is built. A change of
 * bank drops the check the page holds, which ties a payment to the bank that was checked.
 */
#include "billers/u_WKETransfer.h"

#include "billers/u_WKESavingAccount.h"

#include "products/branchlessBanks.h"

#include "shell/formHost.h"
#include "shell/widgetKit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace widgetkit;

void RegisterBranchlessForms()
{
    RegisterWorkForm("actLPSavingAccount",
                     [](QWidget *parent) -> QWidget * { return new Tf_SavingAccount(parent); });
    RegisterWorkForm("actLPTransfer",
                     [](QWidget *parent) -> QWidget * { return new Tf_TransferUang(parent); });
}

Tf_TransferUang::Tf_TransferUang(QWidget *parent)
    : TBranchlessForm(parent, QStringLiteral("TRANSFER"), "Tf_TransferUang")
{
    resize(760, 560);
    auto *bank = new QHBoxLayout;
    cbxbankTransfer = named(new QComboBox(this), "cbxbankTransfer");
    // transferProduct is later given the bare index of an item, so the order of branchlessBanks()
    // has to be kept here.
    for (const BranchlessBank &b : branchlessBanks())
        cbxbankTransfer->addItem(QString::fromLatin1(bankItem(b)));
    cbxbankTransfer->setMinimumContentsLength(40);
    cbxbankTransfer->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    bank->addWidget(new QLabel(QStringLiteral("BANK TUJUAN TRANSFER"), this));
    bank->addWidget(cbxbankTransfer, 1);
    body()->addLayout(bank);

    BranchlessPageWords words{"txtNorekTransfer",
                              "txtNominalTransfer",
                              "btnCekRekTransfer",
                              "txtInfoTransfer",
                              "txtAdminTransfer",
                              "txtTotalTransfer",
                              "txtPinTransfer",
                              nullptr,
                              "btnBayarTransfer",
                              QStringLiteral("NO REKENING TUJUAN"),
                              QStringLiteral("NOMINAL TRANSFER"),
                              QStringLiteral("T&RANSFER"),
                              "NOMINAL TRANSFER TIDAK BOLEH 0",
                              "YAKIN MELAKUKAN TRANSFER ?",
                              TransferNoAnswerText};
    // Both lambdas read cbxbankTransfer when called, so the list has to exist before the page
    // first calls them.
    page = new BranchlessPage(
        *this, this, words, [this] { return transferProduct(cbxbankTransfer->currentIndex()); },
        [this] { return bankCode(); });
    body()->addWidget(page->box(), 1);
    // The check named the bank: another one shown may not be paid on it.
    dropsQuote(cbxbankTransfer, [this] { page->dropCheck(); });

    FormCreate();
}

void Tf_TransferUang::FormCreate()
{
    setFooterVisible(false);
    cbxbankTransfer->setCurrentIndex(0);
}

void Tf_TransferUang::buClearClick()
{
    page->clear();
}

QByteArray Tf_TransferUang::bankCode() const
{
    // The code comes from the shown text and not from the index, so the wording bankItem gives an
    // item must stay readable for bankCodeOfItem.
    return bankCodeOfItem(cbxbankTransfer->currentText().toLatin1());
}
