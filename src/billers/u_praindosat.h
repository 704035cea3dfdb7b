// The airtime screen: prepaid airtime and WIFI ID vouchers for a phone number, priced by the
// host from the "615" price list (loaded once per program run), bought, and a WIFI ID purchase
// checked again on the second page. WIFI ID goes to its own host (entry 29), every other
// provider to the airtime host (entry 11).
#pragma once

#include "shell/productForm.h"

#include "products/priceLists.h"

#include <QByteArray>
#include <QList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TvkRupiahEdit;

class Tf_praindosat : public TProductForm
{
    Q_OBJECT
public:
    explicit Tf_praindosat(QWidget *parent = nullptr);

    QTabWidget *PageControl1;
    QWidget *TabSheet1;
    QComboBox *cbx_provider;
    QComboBox *CBDenom;
    QLineEdit *EMsisdn;
    QPushButton *dxButton2; // CEK HARGA
    TvkRupiahEdit *txtTotal;
    QPushButton *dxButton3; // BAYAR
    QPushButton *dxButton1; // TUTUP
    QPushButton *buReset;
    QWidget *TabSheet2;
    QComboBox *cbxmsisdnCek;
    QLineEdit *txtmsisdnCekTRX;
    QPushButton *dxButton6; // CEK STATUS
    QPushButton *dxButton4; // TUTUP
    QPushButton *dxButton5; // BATAL

    // The price the last accepted price check gave; 0 while none is quoted.
    qint64 price() const { return m_price; }

    void FormShow();
    void reset();
    void isidenom(const QByteArray &Provider);
    bool cek_produk() const;
    void dxButton2Click();
    void dxButton3Click();
    void dxButton6Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadPriceList();
    void fillProviders();
    void lockEntry(bool Locked);
    void setPrice(qint64 Price);
    bool wifi() const { return m_provider == "WIFI ID"; }
    QByteArray purchaseNotPaid(const PaymentOutcome &Outcome, const TPaymentRequest &Request);
    // The day's WIFI ID sale of Number whose outcome was unknown, settled by what the status
    // check found; Printed: its receipt came out.
    void settleHeldSale(const QByteArray &Number, const PaymentOutcome &Status, bool Printed);

    QList<pricelist::PriceEntry> m_entries;
    QByteArray m_provider; // the provider the denominations are of
    int m_entry = 0;
    qint64 m_price = 0;
    QByteArray m_number; // the number the price was checked for
    QByteArray m_code;   // and the product code
};

// actPulsaPrabayar.
void RegisterAirtimeForms();
