// The twins' common part: one bill by customer or contract number from a product list whose
// every product has its own host, quoted with a fixed amount (admin fee and total) or an open
// one (any cash from a minimum to a maximum). The pay-TV and multifinance screens add only their
// product table, their number rule, their echo and their log lines.
//
// The quote (memo lines, number, amounts or bounds, the amount mode, the product and its entry,
// beside the template the base keeps) is plain state that the base's refresh() and
// isOpenPayment() put on the widgets; the inquiry action and the payment decide from it.
#pragma once

#include "shell/productForm.h"

#include "products/payTvProducts.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TvkRupiahEdit;

class TOpenAmountForm : public TProductForm
{
    Q_OBJECT
public:
    // What differs between the twins, as data.
    struct Twin {
        const char *formName;
        const char *title;
        const char *numberLabel;
        const QByteArrayList *pictures; // control names, in order
        int shortestNumber;             // a shorter number is refused before any request
        QByteArray numberWrongText;
        bool logsProductInAnswer; // the answer's log line names the product code
        // Every answer is a fixed price (no open amounts), shown without an admin fee.
        bool fixedOnly = false;
        const char *totalLabel = "Total Rp.";
        // A refused inquiry's "|" becomes this.
        const char *inquiryBreak = "\r";
        // Any number too short, with a bill shown, moves the focus to BAYAR; otherwise only an
        // empty one does, to the cash.
        bool shortNumberFocusesPay = false;
    };

    TOpenAmountForm(const Twin &Twin, QWidget *parent);

    QComboBox *cbxProduct;
    QLineEdit *txtIdpel;
    QPushButton *btnInqPostpaid;
    QList<QLabel *> pictures;
    QPlainTextEdit *txtInfoDetail;
    QLabel *lblAdmin;
    TvkRupiahEdit *txtAdminFee;
    QLabel *lblTotal;
    TvkRupiahEdit *txtTotal;
    QLabel *lblInfoAdmin;
    TvkRupiahEdit *txtBayar;
    QLabel *lblKembali;
    TvkRupiahEdit *txtKembali;
    QPushButton *buBayarSmart;
    QPushButton *buClear;
    QPushButton *BitBtn2;

    // The amount mode of the quote, or of the labels while nothing is quoted.
    bool openMode() const { return m_open; }
    // Sets the mode and its labels: open shows "Min Bayar", "Mak Bayar" and the note and hides
    // the change; fixed the other way round.
    void isOpenPayment(bool Open);

    void btnInqPostpaidClick();
    void buBayarSmartClick();
    void buClearClick();

protected:
    // The item chosen in the product list, and the product code of an inquiry for it.
    QByteArray chosenItem() const;
    virtual QByteArray inquiryProduct() const { return paytv::itemCode(chosenItem()); }
    // The product the payment's log line names: the list item's own code.
    virtual QByteArray loggedProduct() const { return paytv::itemCode(chosenItem()); }
    // The product change of the screen.
    virtual void cbxProductChange() = 0;
    // Before a request: the typed-text check of the number, where the screen's rule asks.
    virtual bool numberAccepted() { return true; }
    // The chosen product is a purchase (a voucher or package), which a customer may make again
    // the same day once the earlier one's outcome is known; a bill is paid once a day.
    virtual bool purchase() const { return false; }

    // The list filled with the catalogue's rows, and the product change run for its first item,
    // so that the first inquiry goes to that product's host.
    void fillProducts(const QByteArrayList &Rows);
    // The brand picture of a product: at most one is shown.
    void showPicture(const QByteArray &Name);
    // The chosen product's host, selected now; its inquiries and payment go there. Entry 0
    // leaves the host as it is.
    void setEntry(int Entry);
    bool quoted() const { return !paymentTemplate().isEmpty(); }

    // The layout row under the product list where a screen adds its own controls.
    QGridLayout *productGrid() const { return m_productGrid; }

private:
    void inquiry(const QByteArray &Number);
    void showQuote(const THostAnswer &Answer, const QByteArray &Number);

    Twin m_twin;
    QGridLayout *m_productGrid = nullptr;
    bool m_open = false;
    int m_entry = 0;
    QByteArray m_product; // the code the quote was asked for
    QByteArray m_logged;  // the product the payment's log line names
};
