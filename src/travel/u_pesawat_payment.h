// The plane payment form, Tf_pesawat_payment: opened by the search after a booking, it asks the
// plane host what the booking costs ("380000"), shows the flights and the passengers, takes the
// cash in two Enters and "Cetak Rekening ?", pays the ticket ("180000") with the premiums of the
// insured passengers, prints the host's receipt, buys their insurance and closes. Leaving an
// unpaid booking cancels it ("370000"). What it shows and where the payment stands are plain
// values that refresh() puts on the widgets; a payment without a usable answer is never paid
// again or cancelled until the host has been asked again.
#pragma once

#include "shell/productForm.h"

#include "products/bookingPayment.h"
#include "products/planeBooking.h"

#include <QByteArray>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;
class QTimer;
class TRunCashGate;
class TvkRupiahEdit;

inline constexpr char PlaneCodeTooShortText[] = "Kode Pembayaran yang Anda masukan terlalu pendek.";
inline constexpr char PlaneCancelFailedText[] = "GAGAL MEMPROSES RESPON MESSAGE PEMBATALAN";

class Tf_pesawat_payment : public TProductForm
{
    Q_OBJECT
public:
    // Where the payment stands as the host's answers left it.
    enum PayState {
        NothingToPay = 0,
        Due = 1,      // an accepted inquiry: the amount is shown
        Finished = 2, // paid or finally refused: closes without a cancellation
        Closing = 3,  // "&TUTUP" after an accepted inquiry
        Retry = 5,    // a refused payment that may be tried again
    };

    // Code: the booking's code; Template: the booking's answer (without its exchange
    // characters), which the inquiry goes on; SearchForm is closed by "&TUTUP".
    Tf_pesawat_payment(QWidget *parent, const QByteArray &Code, const QByteArray &Template,
                       QWidget *SearchForm = nullptr);

    QWidget *Panel14;
    QLineEdit *txtIdpel;
    QPushButton *btnProses;
    QLabel *labelProses;
    QTextBrowser *wbInfo;
    TvkRupiahEdit *txtTotal;
    TvkRupiahEdit *txtBayar;
    TvkRupiahEdit *txtKembali;
    QPushButton *BitBtn2;
    QPushButton *buClear;
    QTimer *tmrLazy;

    // The plain state.
    int payState() const { return m_payState; }
    const BookingPaymentState &state() const { return m_state; }
    const QByteArray &bookingCode() const { return m_bookingCode; }
    const QByteArray &planeTotal() const { return PlaneTotal; }
    const TArrayPenumpang &passengers() const { return m_passengers; }
    const QByteArray &page() const { return m_page; }
    // The answer the next inquiry or cancellation goes on.
    const QByteArray &stepTemplate() const { return m_stepTemplate; }
    bool changeShown() const;

    void FormShow();
    void tmrLazyTimer();
    void btnProsesClick();
    // Enter in the cash field: the change, then the payment; after an unknown outcome, the
    // inquiry again.
    void txtBayarEnter();
    // "&BATAL": the questions and the cancellation by state, then cleared and closed. False when
    // the cashier kept the form.
    bool buClearClick();
    void BitBtn2Click();

    void refresh();

    Leaving leaving() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dxButton1Click() override;
    void cancelForAnotherScreen() override;

private:
    void buildControls();
    void inquire(const QByteArray &Code);
    void payBooking();
    void afterPaid(const PaymentOutcome &Outcome, const TPaymentRequest &Request,
                   const PaymentRules &Rules);
    // A paid ticket's policies, the balance and the end text, then closed.
    void ticketPaid();
    void cancelBooking();
    void clearAndClose();
    qint64 total() const;

    QPointer<QWidget> m_searchForm;
    QByteArray m_codeEntry; // the hidden code field
    QByteArray m_bookingCode;
    QByteArray m_stepTemplate;
    QByteArray PlaneTotal;
    QByteArray m_page;
    QByteArray m_shownPage;
    TArrayPenumpang m_passengers;
    int m_payState = NothingToPay;
    BookingPaymentState m_state;
    TRunCashGate *m_gate = nullptr;
    bool m_shown = false;
    bool m_closed = false;
};
