// The newer train flow's payment form, Tf_KeretaAPI_inquiry: the amount due for the booking
// (step "06"), the cash, the ticket payment "180000" with its receipt and, when the host
// announces two sheets, the second one; then the insurance bought in the offer, the balance, and
// back to the search form. Leaving unpaid cancels the booking ("05"). What it shows (the bill)
// and where the payment stands (BookingPaymentState) are plain values, put on the widgets by
// refresh().
#pragma once

#include "shell/productForm.h"

#include "products/bookingPayment.h"

#include <QByteArray>
#include <QPointer>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TvkRupiahEdit;

inline constexpr char TrainInquiryFailedText[] =
    "Proses Inquiry mengalami gangguan.\r\rSilahkan ulangi lagi !";
inline constexpr char CashWrongText[] = "NOMINAL PEMBAYARAN YANG ANDA MASUKAN SALAH.";
inline constexpr char ZeroBillText[] = "Jumlah tagihan NOL, tidak dapat dicetak!";
inline constexpr char SecondSheetFailedText[] = "TERJADI KENDALA SAAT PENGAMBILAN STRUK";

class Tf_KeretaAPI_inquiry : public TProductForm
{
    Q_OBJECT
public:
    // BookingId: the booking to pay; SearchForm is shown again when this form closes.
    Tf_KeretaAPI_inquiry(QWidget *parent, const QByteArray &BookingId, QWidget *SearchForm);

    QLineEdit *txtIdpel;
    QPushButton *btnInqPostpaid;
    QGroupBox *grpInfo;
    QPlainTextEdit *txtInfoDetail;
    TvkRupiahEdit *txtAdminFee;
    TvkRupiahEdit *txtTotal;
    QLabel *lblAdminBank;
    TvkRupiahEdit *txtBayar;
    QPushButton *buBayarSmart;
    TvkRupiahEdit *txtKembali;
    QPushButton *BitBtn2;
    QPushButton *buClear;
    QLineEdit *txtTmpResponse;

    const BookingPaymentState &state() const { return m_state; }
    const QByteArray &bookingId() const { return m_bookingId; }

    void FormShow();
    void btnInqPostpaidClick();
    void buBayarSmartClick();
    void BitBtn2Click();
    void buClearClick();

    // The bill, the booking number and the template on the widgets.
    void refresh();

    Leaving leaving() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void dxButton1Click() override;
    void cancelForAnotherScreen() override;

private:
    void inquireBooking();
    void payBooking();
    // After an accepted payment: the second sheet, the insurance, the balance, the end text.
    void afterPaid(const PaymentOutcome &Outcome, const TPaymentRequest &Request,
                   const PaymentRules &Rules);
    // A paid ticket's policies, the balance and the end text, then back to the search.
    void ticketPaid();
    // The day's journals may hold the booking's payment.
    void readJournals();
    void cancelBooking();
    // Hidden, and the search form shown again.
    void leave();

    QByteArray m_bookingId;
    QPointer<QWidget> m_searchForm;
    BookingPaymentState m_state;
    bool m_shown = false;
};
