// The multibiller collective list (collectors of category "XXXXXX"): members of multifinance,
// telecom, pay-TV and water products, each checked with its product's host and stored under
// that product, the product also kept beside the tables, so that the printed list and pay-all
// reach the same host after the host has listed the member back under the category code.
#pragma once

#include "kolektif/collectiveListForm.h"

class Tf_KolektifPDAM : public TCollectiveListForm
{
    Q_OBJECT
public:
    explicit Tf_KolektifPDAM(QWidget *parent = nullptr);

    QComboBox *cbxProduk;

    // A catalogue row "name|code" as a product item: the "|" made 150 blanks.
    static QByteArray productItem(const QByteArray &Row);
    // The product code of an item: its last 6 characters.
    static QByteArray productOf(const QByteArray &Item);

protected:
    void btnTambahAnggotaClick() override;
    QByteArray storedProductOf(int Row) const override;
    QByteArray billProductOf(int Row) const override;
    void fillEntryLists() override;
};
