// The reprint screen of the utility menu: the bills paid for one customer on one day, found with
// the administration server's "502" (first their count, then each in turn), listed, and printed
// again as copies. The rules and texts below the widgets are products/paidBillCheck.h; the
// screen keeps the found bills as plain values and decides from them, never from the grid.
#pragma once

#include "shell/workForm.h"

#include "products/paidBillCheck.h"

#include <QByteArray>
#include <QDate>
#include <QList>

class QDateEdit;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

class TF_cekpelunasan : public TWorkForm
{
    Q_OBJECT
public:
    explicit TF_cekpelunasan(QWidget *parent = nullptr);

    TWorkFormHeader *cntHeader;
    QTabWidget *pgMain; // one page, "Cetak Ulang"
    QLineEdit *txtKodePembayaran;
    QDateEdit *dtpTanggalTransaksi;
    QPushButton *dxProses;
    QTableWidget *sgMulti;
    QPushButton *buHapus;
    QPushButton *buClear;
    QPushButton *dxCetak;
    QPushButton *BitBtn2; // the frame's close button, "T&UTUP"

    const QList<paidcheck::PaidBillRow> &rows() const { return m_rows; }

    void FormShow();
    void dxProsesClick();
    // False, with the box shown, when Id is listed already.
    bool CheckDuplicateCustomer(const QByteArray &Id);
    void LookupPaidBills(const QByteArray &Id, const QDate &Date);
    void AddPaidBillRow(const paidcheck::PaidBillRow &Row);
    void buHapusClick(QObject *Sender);
    void DeletePaidBillRow(int Number);
    void dxCetakClick();

    // Puts the rows on the grid.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A key typed in the payment code: true when it is taken here.
    bool txtKodePembayaranKeyPress(QKeyEvent *Key);

private:
    void focusId();

    QList<paidcheck::PaidBillRow> m_rows;
};
