// The travel-insurance offer, Tf_asuransiConfirm: up to four passengers of InsuredPassengers,
// each with a tick box; "&KE PEMBAYARAN" keeps the ticked ones in InsuredPassengers. Beside it
// the add-on buyTravelInsurance, which a payment screen runs after its ticket was paid: one
// purchase of product 900011 per remaining passenger on the insurance host, each journaled
// before it leaves and never sent twice.
#pragma once

#include "travel/travelDialog.h"

#include "products/travelInsurance.h"

#include <QByteArray>
#include <QDialog>
#include <QList>

#include <array>
#include <memory>

class PaymentJournal;
struct PaymentUnit;

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TProductForm;

// The product labels a caller gives the offer (the form does not show them).
inline constexpr char OfferLabelOlderTrain[] = "KAI";
inline constexpr char OfferLabelNewerTrain[] = "KERETA API II";
inline constexpr char OfferLabelPlane[] = "PESAWAT";

class Tf_asuransiConfirm : public TTravelDialog
{
    Q_OBJECT
public:
    static constexpr int Rows = 4;

    explicit Tf_asuransiConfirm(QWidget *parent = nullptr);

    // Set by the caller before the form is shown.
    QByteArray TicketCode;
    QByteArray ProductLabel;

    QGroupBox *grpData;
    QLabel *lblInfo;
    std::array<QLabel *, Rows> lblNo;
    std::array<QLabel *, Rows> lblKode;
    std::array<QLabel *, Rows> lblNama;
    std::array<QLabel *, Rows> lblTujuan;
    std::array<QCheckBox *, Rows> chkYa;
    QPushButton *btnBooking;

    // The entries the rows show, in row order (at most four).
    const QList<QByteArray> &entries() const { return m_entries; }

    void FormShow();
    // "&KE PEMBAYARAN", the only way out.
    void btnBookingClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QList<QByteArray> m_entries;
};

// The offer over InsuredPassengers with TicketCode on every row, modal; afterwards
// InsuredPassengers holds the ticked entries. Nothing is shown when it holds no entry.
void showInsuranceOffer(const QByteArray &TicketCode, const QByteArray &ProductLabel,
                        QWidget *Parent = nullptr);

// The add-on after a paid ticket: for each entry of InsuredPassengers, a purchase on entry 32
// with TravelBookingCode, the premium InsuranceValue and one field 48 built now, each on a
// template of its own, under the flow's rule; its receipt printed or its box shown. Screen is the
// calling payment form: its run lock, journal and busy window carry the purchases. The caller
// selects its own entry again and refreshes the balance afterwards.
// TicketJournal: the ticket payment's journal, still open, that holds the purchases as its
// units after the ticket's (policyUnits): they are paid as units of that run. Without it they
// are a run of their own.
void buyTravelInsurance(TProductForm *Screen, const TravelInsuranceFlow &Flow,
                        std::unique_ptr<PaymentJournal> TicketJournal = nullptr);

// The purchases InsuredPassengers asks for, with TravelBookingCode, as the units that follow the
// ticket in its payment's journal (numbered from 2): each passenger's name and premium.
QList<PaymentUnit> policyUnits();

// The premiums of the passengers InsuredPassengers holds at InsuranceValue each, in rupiah: what
// a ticket payment adds for the purchases that follow it.
qint64 insuredPremiums();
