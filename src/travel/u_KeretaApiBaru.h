// The new train flow's schedule search, Tf_kaiBaru: the cashier picks the stations, the dates,
// one way or round trip, the class and the passenger counts; "CEK JADWAL" asks the train host
// (product 307331, step "00") for the schedule file and shows its class offers in two grids,
// one order button per offer, painted in its row. Choosing the offers fills KeretaApi; the fare
// step follows.
#pragma once

#include "shell/workForm.h"

#include "travel/trainGrid.h"
#include "travel/trainSchedule.h"

#include "products/trainBooking.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTimer;
class TComboBox;
class TUpDown;
class TvkRupiahEdit;

class Tf_kaiBaru : public TWorkForm
{
    Q_OBJECT
public:
    explicit Tf_kaiBaru(QWidget *parent = nullptr);
    ~Tf_kaiBaru() override;

    QLabel *lblJudul;
    QDateEdit *dtpPergi;
    TComboBox *cbxSTAwal;
    TComboBox *cbxSTAkhir;
    QButtonGroup *rdPerjalanan;
    QRadioButton *rbSekaliJalan;
    QRadioButton *rbPulangPergi;
    QDateEdit *dtpPulang;
    QComboBox *cbxKelas;
    TvkRupiahEdit *txtDewasa;
    TUpDown *UpDown1;
    TvkRupiahEdit *txtBayi;
    TUpDown *UpDown2;
    QPushButton *btncekJadwal;
    QTableWidget *gridPergi;
    QTableWidget *gridPulang;
    QPushButton *buClear;
    QTimer *tmrRemove;

    // The order button of each data row, by row; the empty last row has none.
    QList<TrainOrderButton> OutboundButtons;
    QList<TrainOrderButton> ReturnButtons;

    void FormCreate();
    void FormShow();
    void buClearClick();
    void rdPerjalananClick();
    void dtpPergiChange();
    // The search and the choice run through TWorkForm's guard: one at a time.
    void btncekJadwalClick();
    // A schedule file's offers into the grids, behind the rows already there.
    void ShowSchedule(const QByteArray &Text);
    // The order button of that row of the outbound or the return grid clicked.
    void ChooseTrain(bool Outbound, int Index);
    // The fare step "01", the booking form and, when it was left towards the payment, the
    // hand-over; the deferred clearing starts whatever happened.
    void RequestFares();
    // After the fare step, whatever its outcome: the grids are cleared three quarters of a
    // second later, once the click that started it has been handled.
    void startDeferredClearing();

    static constexpr int ClearingDelayMs = 500;
    static constexpr int ClearingWaitMs = 250;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Row {
        QByteArray train;  // name
        QByteArray number; // train number of the header
        TTrainOffer offer;
    };

    void buildControls();
    QTableWidget *makeGrid(const char *name, bool Outbound);
    void clearGrid(QTableWidget *Grid, QList<TrainOrderButton> &Buttons, QList<Row> &Rows);
    void appendRows(QTableWidget *Grid, QList<TrainOrderButton> &Buttons, QList<Row> &Rows,
                    const QList<TScheduleTrain> &Trains, bool Outbound);
    void searchFailed();
    void handOverToPayment();

    QList<Row> m_outboundRows;
    QList<Row> m_returnRows;
    QDateTime m_outboundArrival; // of the chosen outbound offer
    QTimer *m_clearingWait;
    std::unique_ptr<TrainLineLayouts> m_lineLayouts; // the grids' lines, laid out once
    QPointer<QWidget> m_payment; // the payment form of the last booking handed over
};
