// The older train flow's payment screen, Tf_kai_payment: the booking the host confirmed, the
// insured passengers' premiums added to it, two Enters in the cash field and "Cetak Rekening ?",
// then the payment (SendTrainPayment) on the booking data, spent before it leaves; the ticket's
// receipt, the insurance purchases and back to the search. A payment without a usable answer is
// of unknown outcome: its one text, no insurance, and the screen goes, so nothing pays it twice.
#pragma once

#include "shell/productForm.h"

#include "products/bookingPayment.h"
#include "products/oldTrain.h"

#include <QByteArray>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TRunCashGate;
class TvkRupiahEdit;

class Tf_kai_payment : public TProductForm
{
    Q_OBJECT
public:
    // Answer: the second booking's answer without its two exchange characters.
    Tf_kai_payment(QWidget *parent, const QByteArray &Answer);

    QLabel *lblJudul;
    QPlainTextEdit *display_payment;
    TvkRupiahEdit *txtTotal;
    TvkRupiahEdit *txtBayar;
    TvkRupiahEdit *txtKembali;
    QPushButton *dxKeluar;
    QPushButton *dxClose;
    QPlainTextEdit *mmo1;

    const TOldTrainBooking &booking() const { return m_booking; }
    const BookingPaymentState &state() const { return m_state; }
    // The premiums of the insured passengers, rupiah.
    qint64 premiums() const { return m_premiums; }

    void FormCreate();
    void FormShow();
    // After OK on "Cetak Rekening ?".
    void pay();
    // "&Batal": back to the search with an empty grid.
    void dxCloseClick();
    // "K&eluar": asked first; nothing is shown afterwards.
    void dxKeluarClick();

    // A held booking keeps the form when another screen is chosen; the older flow cancels nothing.
    Leaving leaving() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();

    TOldTrainBooking m_booking;
    BookingPaymentState m_state;
    qint64 m_premiums = 0;
    TRunCashGate *m_gate = nullptr;
    bool m_shown = false;
};
