// The plane booking form, Tf_pesawat_order: the chosen flight(s) as the summary page, the
// orderer's contact data and one group per passenger (adults, children, infants), checked
// against the age windows at the departure and booked on the plane host ("370000" on the offer's
// answer). A booking accepted with its code closes the form; the search then offers the
// insurance and opens the payment.
#pragma once

#include "travel/travelDialog.h"

#include "products/planeBooking.h"

#include <QByteArray>
#include <QDate>
#include <QList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTextBrowser;
class QWidget;

// The passengers of the last booking attempt.
inline int BookedPassengerCount = 0;

class Tf_pesawat_order : public TTravelDialog
{
    Q_OBJECT
public:
    struct Passenger {
        PlanePassengerKind kind = PlanePassengerKind::Adult;
        QGroupBox *group = nullptr;
        QComboBox *title = nullptr;
        QLabel *number = nullptr;
        QLineEdit *name = nullptr;
        QLineEdit *id = nullptr;
        QDateEdit *birth = nullptr;
        QLineEdit *phone = nullptr; // adults only
        QCheckBox *insured = nullptr;
    };

    // OfferAnswer: the chosen offer's answer (without its exchange characters); Page: its summary.
    Tf_pesawat_order(QWidget *parent, const QByteArray &OfferAnswer, const QByteArray &Page,
                     const QDate &Departure, int Adults, int Children, int Infants);

    QScrollArea *scrollBox;
    QTextBrowser *wbInfo;
    QGroupBox *grpKontak;
    QComboBox *cbbTitel;
    QLineEdit *txtNama;
    QLineEdit *txtAlamat;
    QLineEdit *txtTelepon;
    QDateEdit *dtpTanggalLahir;
    QWidget *container;
    QCheckBox *chkSama = nullptr; // with the first adult
    QPushButton *btnBooking;
    QPushButton *btnCancel;
    // Shown adults first, then children, then infants.
    QList<Passenger> passengers;

    // After an accepted booking: its code, and the booking's answer in place of the offer's.
    const QByteArray &bookingCode() const { return m_bookingCode; }
    const QByteArray &offerAnswer() const { return m_offerAnswer; }
    const QByteArrayList &passengerLines() const { return PassengerLines; }

    void FormShow();
    void SameAsOrdererClick();
    void copyOrdererToFirstAdult();
    void btnBookingClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    void BuildPassengerGroup(PlanePassengerKind Kind, int Count, int Offset);
    // The checks and the lines; false after a refusal, which has been shown and focused.
    bool gather();
    bool sameAsOrderer() const;

    QByteArray m_offerAnswer;
    QByteArray m_bookingCode;
    QByteArrayList PassengerLines;
    QDate m_departure; // OrderDepartureDate
};

// Enter moves on and is never typed; the kind's characters pass (Ctrl+A, Ctrl+C, backspace,
// Ctrl+V and Ctrl+X always), letters upper-cased unless the field's Tag is 1.
enum class PassengerKeys { Name, Digits, Identity, Email };
void attachPassengerKeys(QWidget *Field, PassengerKeys Keys);
