// The branchless transfer screen: cash of a walk-in customer sent to an account at the partner
// bank or at another bank, checked first, authorised with the customer's PIN. It is the savings
// screen's deposit page with the destination bank's list above it; a change of bank drops the
// check shown.
#pragma once

#include "billers/branchlessPage.h"

class QComboBox;

inline constexpr char TransferNoAnswerText[] =
    "PROSES TRANSFER MENGALAMI GANGGUAN,\rUNTUK INFORMASI LEBIH LANJUT MOHON HUBUNGI HELPDESK";

void RegisterBranchlessForms();

class Tf_TransferUang : public TBranchlessForm
{
    Q_OBJECT
public:
    explicit Tf_TransferUang(QWidget *parent = nullptr);

    QComboBox *cbxbankTransfer;
    BranchlessPage *page;

    void FormCreate();
    void buClearClick() override;
    void btnCekRekTransferClick() { page->checkClick(); }
    void btnBayarTransferClick() { page->payClick(); }
    // The chosen bank's code (the item's last three characters).
    QByteArray bankCode() const;
};
