// The older train flow's passenger form, Tf_kai_update_book: after the first booking the cashier
// adds up to four adults and four infants ("T&ambah"), each insured when the flow offers it, and
// "B&ooking" sends them with the booking data (the second booking, MTI "0201"). Accepted, the
// insurance offer and then the payment screen follow; "&Batal Booking" goes back to the search.
// The passengers it shows are its own plain values, put on the grids by refresh().
#pragma once

#include "shell/workForm.h"

#include "products/oldTrain.h"

#include <QByteArray>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

class Tf_kai_update_book : public TWorkForm
{
    Q_OBJECT
public:
    explicit Tf_kai_update_book(QWidget *parent = nullptr);

    QLabel *lblJudul;
    QComboBox *cmbUsia;
    QLineEdit *txtNama;
    QDateEdit *dtBirth;
    QLabel *lblTelp;
    QLineEdit *txtTelp;
    QLabel *lblID;
    QLineEdit *txtID;
    QCheckBox *isAsuransi;
    QPushButton *dxButton2;
    QTableWidget *GridDewasa;
    QTableWidget *GridBayi;
    QTableWidget *GridAnak;
    QPlainTextEdit *Memo1;
    QPlainTextEdit *Memo2;
    QPushButton *btnBooking;
    QPushButton *btnBatal;
    QPushButton *btnHapus;
    QPushButton *btnHapusAll;

    // The first booking's answer without its two exchange characters (the hidden memo).
    void setBookingAnswer(const QByteArray &Answer);
    const QByteArray &bookingAnswer() const { return m_firstAnswer; }
    const TPassengerList &passengers() const { return m_passengers; }
    // The second booking's answers, one a line (the hidden trace).
    const QByteArrayList &trace() const { return m_trace; }

    void FormCreate();
    void FormShow();
    void cntHeaderPaint();
    void cmbUsiaChange();
    void dxButton2Click();
    void btnBookingClick();
    void btnBatalClick();
    void btnHapusClick();
    void btnHapusAllClick();

    // Closes the form and shows the search form again with an empty grid.
    void tutup();
    // Empties name, phone and identity number; the name takes the focus.
    void reset_form();
    // Writes one passenger into its slot.
    void insert_data(PassengerKind Kind, int Slot, const TPassenger &Passenger);
    QByteArray create_bit47() const;
    // Nothing when the first answer is too short to book on.
    std::optional<QByteArray> create_bit48() const;

    void refresh();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    PassengerKind kind() const;
    void toPayment(const QByteArray &Answer);

    QByteArray m_firstAnswer;
    QByteArrayList m_trace;
    TPassengerList m_passengers;
};
