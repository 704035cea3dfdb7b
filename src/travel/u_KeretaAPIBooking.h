// The newer train flow's booking form, Tf_KeretaApi_Booking: the fare summary, the orderer and
// one group per passenger, "B&OOKING" (step "02"), the booking result with "&PILIH KURSI" and
// "P&EMBAYARAN", and "&BATAL", which cancels a booking made ("05"). It fills KeretaApi; what it
// shows (the page, whether a booking was made) is its own plain state, put on the widgets by
// refresh().
#pragma once

#include "travel/travelDialog.h"

#include "products/trainBooking.h"

#include <QByteArray>
#include <QList>

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTextBrowser;
class QWidget;

// The widths of the typed fields.
inline constexpr int OrdererNameLength = 30;
inline constexpr int OrdererEmailLength = 30; // what the booking data carries
inline constexpr int OrdererPhoneLength = 15;

class Tf_KeretaApi_Booking : public TTravelDialog
{
    Q_OBJECT
public:
    // Builds the passenger groups for KeretaApi's counts.
    explicit Tf_KeretaApi_Booking(QWidget *parent = nullptr);

    struct AdultGroup {
        QGroupBox *grp = nullptr;    // grp_d_
        QComboBox *title = nullptr;  // cbx_td_
        QLineEdit *name = nullptr;   // txt_nd_
        QLineEdit *id = nullptr;     // txt_kd_
        QDateEdit *birth = nullptr;  // dtp_ld_, hidden
        QLineEdit *phone = nullptr;  // txt_hd_
    };
    struct InfantGroup {
        QGroupBox *grp = nullptr;   // grp_b_
        QComboBox *title = nullptr; // txt_tb_
        QLineEdit *name = nullptr;  // txt_nb_
        QDateEdit *birth = nullptr; // dtp_lb_, hidden
    };

    QScrollArea *scrollBox;
    QTextBrowser *wbInfo;
    QGroupBox *grpKontak;
    QComboBox *cbbTitel;
    QLineEdit *txtNamaP;
    QLineEdit *txtAlamat;
    QLineEdit *txtTelepon;
    QDateEdit *dtpTanggalLahir;
    QWidget *container;
    QCheckBox *lbl_cbx1 = nullptr; // with the first adult
    QList<AdultGroup> adults;
    QList<InfantGroup> infants;
    QPushButton *btnPilihKursi;
    QPushButton *btnBayar;
    QPushButton *btnBooking;
    QPushButton *btnCancel;

    // The page shown: the fare summary, later the booking result.
    void showPage(const QByteArray &Html);
    const QByteArray &page() const { return m_page; }
    // The booking answer shown, once "B&OOKING" was accepted.
    const std::optional<TBookingAnswer> &booked() const { return m_booked; }

    void FormCreate();
    void sameAsOrdererClick();
    void txtNamaPChange();
    void txtTeleponChange();
    void dtpTanggalLahirChange();
    void cbbTitelChange();
    void btnBookingClick();
    // "&PILIH KURSI": the seat map of the booked train; once the seats are saved, the payment.
    void btnPilihKursiClick();
    void btnBayarClick();
    void btnCancelClick();

    // Puts the page and the form's stage (entry or result) on the widgets.
    void refresh();

    static constexpr int PageHeight = 177;
    static constexpr int ResultGrowth = 75;

private:
    void buildControls();
    void buildPassengerGroups();
    void copyToFirstAdult();
    // The checks before "02": the first that fails shows its text; false then.
    bool gather();

    QByteArray m_page;
    std::optional<TBookingAnswer> m_booked;
};
