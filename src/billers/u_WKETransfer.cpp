#include "billers/u_WKETransfer.h"

#include "billers/u_WKESavingAccount.h"

#include "products/branchlessBanks.h"

#include "shell/formHost.h"
#include "shell/widgetKit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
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
    : TBranchlessForm(parent, QStringLiteral("TRANSFER"))
{
    setObjectName(QStringLiteral("Tf_TransferUang"));
    headerStrip()->setObjectName(QStringLiteral("cntHeader"));
    BitBtn2 = closeButton();
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    resize(760, 560);

    auto *body = new QVBoxLayout(this);
    body->setContentsMargins(8, TWorkFormHeader::DefaultHeight + 6, 8, 46);
    auto *bank = new QHBoxLayout;
    cbxbankTransfer = named(new QComboBox(this), "cbxbankTransfer");
    for (const BranchlessBank &b : branchlessBanks())
        cbxbankTransfer->addItem(QString::fromLatin1(bankItem(b)));
    cbxbankTransfer->setMinimumContentsLength(40);
    cbxbankTransfer->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    bank->addWidget(new QLabel(QStringLiteral("BANK TUJUAN TRANSFER"), this));
    bank->addWidget(cbxbankTransfer, 1);
    body->addLayout(bank);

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
    page = new BranchlessPage(
        *this, this, words, [this] { return transferProduct(cbxbankTransfer->currentIndex()); },
        [this] { return bankCode(); });
    body->addWidget(page->box(), 1);
    // The check named the bank: another one shown may not be paid on it.
    dropsQuote(cbxbankTransfer, [this] { page->dropCheck(); });

    auto *buttons = new QHBoxLayout;
    buClear = named(new QPushButton(QStringLiteral("&BATAL"), this), "buClear");
    connect(buClear, &QPushButton::clicked, this, guarded([this] { buClearClick(); }));
    buttons->addStretch(1);
    buttons->addWidget(buClear);
    buttons->addSpacing(110); // "&TUTUP" stands in the frame's corner
    body->addLayout(buttons);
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
    return bankCodeOfItem(cbxbankTransfer->currentText().toLatin1());
}
