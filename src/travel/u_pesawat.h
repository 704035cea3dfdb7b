// The plane search, Tf_pesawat: the cashier picks the dates, the airports, an airline or all
// and the passenger counts; "CEK &JADWAL" polls the plane host (product 307321, "370000") for
// offers, one per answer, each shown as it arrives. The polling runs from the event loop, one
// poll a turn, so the cashier can stop it ("&SUDAHI PENCARIAN"), select and sort rows while it
// runs. A round trip fills the two leg grids and, once the search is over, a summary of the
// chosen pair with the summed price. The form keeps its offers as plain values; one refresh
// puts them on the grids, which are never read back.
#pragma once

#include "shell/workForm.h"

#include "products/planeOffer.h"
#include "products/planeSearch.h"

#include "host/u_ProsesThread.h"

#include "common/uSharedState.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPointer>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QModelIndex;
class QPushButton;
class QSplitter;
class QTableView;
class QTextBrowser;
class QTimer;
class TUpDown;
class TvkRupiahEdit;
class PlaneOfferModel;
class PlaneOfferProxy;

// The unit state of u_pesawat: the last search's counts, list indexes and date (the booking
// reads them), and the answer of the offer being booked.
inline int AdultCount = 0;
inline int ChildCount = 0;
inline int InfantCount = 0;
inline int OriginIndex = 0;
inline int DestinationIndex = 0;
inline QDateTime PlaneDepartureDate;
inline QByteArray SelectedOfferAnswer;
void ResetPlaneState();
inline const bool PlaneStateReset = RegisterSharedStateReset(ResetPlaneState);

// Host HTML of the booking summary into Browser from memory: the style header, Html, the end.
void ShowPlaneHtml(QTextBrowser *Browser, const QByteArray &Html);

// One offer as the form keeps it: the record and the answer that carried it.
struct PlaneOffer {
    TRow row;
    QByteArray answer;
};

class Tf_pesawat : public TWorkForm
{
    Q_OBJECT
public:
    explicit Tf_pesawat(QWidget *parent = nullptr);
    ~Tf_pesawat() override;

    QDateEdit *dtpTglPergi;
    QCheckBox *chkPulang;
    QDateEdit *dtpTglPulang;
    QComboBox *cbbAsal;
    QComboBox *cbbTujuan;
    QComboBox *cbbMaskapai;
    QPushButton *btnCekJadwal;
    QPushButton *btnBayar;
    TvkRupiahEdit *txtDewasa;
    TvkRupiahEdit *txtAnak;
    TvkRupiahEdit *txtBayi;
    TUpDown *udDewasa;
    TUpDown *udAnak;
    TUpDown *udBayi;
    QLabel *labelProses;
    QTableView *grdData;
    QWidget *pnlPP;
    QTableView *grdPergi;
    QSplitter *splitter;
    QTableView *grdPulang;
    QPushButton *btnClear;
    QTimer *tmrPoll;

    // The button's Tag: 1 while a search runs.
    int searchTag() const { return m_search ? 1 : 0; }
    bool searching() const { return bool(m_search); }
    int layoutMode() const { return m_layout; }

    // What the form keeps.
    const QList<PlaneOffer> &oneWayOffers() const { return m_oneWay; }
    const QList<PlaneOffer> &outboundOffers() const { return m_outbound; }
    const QList<PlaneOffer> &returnOffers() const { return m_return; }
    // The pair the round-trip summary shows; empty when none.
    const QList<PlaneOffer> &summary() const { return m_summary; }

    void FormCreate();
    void LoadAirports();
    void LoadAirlines();
    void SetPlaneLayout(int Mode);
    void btnCekJadwalClick();
    void btnClearClick();
    void chkPulangClick();
    void dtpTglPergiChange();
    void cntHeaderDblClick();
    void grdDataSelectCell();
    // Row: the row's offer (or summary row); -1 for none. During a search it ends the search
    // and the booking opens after it.
    void grdDataDblClickCell(const QModelIndex &Index);
    // The booking form for the offer of Row, then the insurance offer and the payment.
    void openBooking(int Row);
    void grdPergiMouseUp();
    void grdPulangMouseUp();
    void btnBayarClick();
    // The next poll, or the end of the search; one a turn of the event loop.
    void pollTurn();
    void AddOfferRow(int Grid, const PlaneOffer &Offer);
    void AddOfferFromAnswer(const THostAnswer &Answer);
    void FilterReturnOffers();
    void BuildRoundTripSummary();

    // The grids.
    enum { GridData, GridPergi, GridPulang };

    // A turn that finds another exchange running waits this long before it tries again.
    static constexpr int BusyRetryMs = 50;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    QTableView *makeGrid(const char *name, int Grid, const char *hint);
    void stopPress();
    void finishSearch();
    // Ends a search without its closing texts: the form closed or went away.
    void abandonSearch();
    void resetButton(bool Enabled);
    void refresh();
    void refreshGrid(int Grid);
    // The offer of the selected row of a leg grid, or of its first shown row.
    std::optional<int> chosen(int Grid) const;
    QByteArray airlineCode() const;

    PlaneOfferModel *m_models[3] = {};
    PlaneOfferProxy *m_proxies[3] = {};
    QList<PlaneOffer> m_oneWay;
    QList<PlaneOffer> m_outbound;
    QList<PlaneOffer> m_return;
    QList<PlaneOffer> m_summary;
    QByteArray m_returnFilter; // the pairing key the return grid shows; empty: every row
    int m_layout = 0;
    std::optional<TPlaneSearch> m_search;
    std::optional<BusyWindowScope> m_busy;
    std::optional<RepaintThrottle> m_repaints; // the search's polls run from a timer, no handler's
    bool m_pollInFlight = false;
    quint64 m_generation = 0; // of the search a poll in flight belongs to
    std::optional<int> m_bookingAfterSearch; // the row a double click during a search chose
    QList<QPointer<QWidget>> m_payments;     // the payment forms this search opened
};
