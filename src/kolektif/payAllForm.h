// The pay-all screens' family base: a collector's members asked for their bills, listed with
// their sum, and paid in one run on the shared payment run and its journal, each row with a
// fresh inquiry; a summary of printed, failed and unknown receipts at the end. A member paid,
// or of unknown outcome, in any run of the business day is not offered again.
#pragma once

#include "shell/productForm.h"
#include "transaction/paymentRun.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>

#include <optional>

class QComboBox;
class QGroupBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class TPaymentRunScreen;

// One member as the tables give it, and as a grid row once its bill is known.
struct PayAllRow {
    QByteArray customerId;
    QByteArray name;
    qint64 amount = 0;
    QByteArray product; // the product its bill is asked and paid under
    QByteArray phone;   // health: the stored mobile number
    QByteArray stored;  // labour: the stored row, read once at loading
};

// What a loading inquiry said of one member.
struct PayAllLoad {
    std::optional<PayAllRow> row; // a bill to offer
    QByteArray code;              // field 39, empty when nothing came
    QByteArray text;              // field 62, or why the member gets no row
};

// The questions and texts of the screens.
inline constexpr char PayAllQuestion[] = "Yakin akan melakukan pembayaran KOLEKTIF ?";
inline constexpr char ChooseCollectorText[] = "PILIH KOLEKTOR TERLEBIH DAHULU";

struct PayAllCounts {
    int printed = 0, failed = 0, unknown = 0;
    qint64 printedAmount = 0, failedAmount = 0, unknownAmount = 0;
};

// The members of MembersOfCollector as rows: id, stored name, the product given (or, when
// empty, the stored one, which for the Category code is the product kept beside it, empty when
// none was kept) and the stored reserved text.
QList<PayAllRow> storedMembers(const QByteArray &CollectorId, const QByteArray &Product,
                               const QByteArray &Category = {});

// The summary of a run: the four lines of the form, then the unknown line of the same form.
QByteArrayList payAllSummaryLines(const PayAllCounts &Counts);

class TPayAllForm : public TProductForm
{
    Q_OBJECT
public:
    // The bill steps of a family: what its members are asked and paid under.
    struct BillRules {
        // The product asked and paid on the family's entry; empty: each member's stored product
        // on the entry that serves it.
        QByteArray product;
        QByteArray payTail = "00";  // behind the padded id when paying
        bool groupingTail = false;  // the tail is the receipt grouping and "0" instead
        bool echoBefore = false;    // the echo "001" before each member's requests
        bool logs = true;           // the inquiry and payment log lines
        ReceiptStyle receipt;
        bool sheets = false;
    };
    // A family as data: its words, its collectors, its grid and its bill steps.
    struct Family {
        QByteArray category;  // the collectors' category code
        QString title;        // the header strip's title
        int entry = 0;        // selected on a collector change and a run; 0: per row
        // The grid's headers; a row's cells follow them ("ID PELANGGAN", "NAMA", "TAGIHAN",
        // "KODE PRODUK", "NO HP").
        QStringList columns;
        BillRules bill;
    };

    TPayAllForm(QWidget *parent, const Family &Family);
    ~TPayAllForm() override;

    QComboBox *cbxTambahAnggota = nullptr;
    QProgressBar *progres1 = nullptr;
    QTableWidget *gridPelanggan = nullptr;
    QPlainTextEdit *txtSummary = nullptr;
    QPushButton *btnHapusAnggota = nullptr;
    QPushButton *btnBayarKolektif = nullptr;
    QPushButton *BitBtn2 = nullptr;

    // The data rows (grid rows 1 to n), in grid order.
    const QList<PayAllRow> &rows() const { return m_rows; }
    // The last run's report, for the screen's tests.
    const std::optional<PaymentRunReport> &lastRun() const { return m_lastRun; }
    const PayAllCounts &counts() const { return m_counts; }

    void cbxTambahAnggotaChange();
    void gridPelangganSelectCell(int Row, int Column);
    void btnHapusAnggotaClick();
    void btnBayarKolektifClick();

protected:
    // --- What a family changes (only labour: its members and bills take steps of their own) ---
    // The collector's members, each with its id, stored name, product and stored data.
    virtual QList<PayAllRow> members(const QByteArray &CollectorId);
    // The loading inquiry of one member.
    virtual PayAllLoad load(const PayAllRow &Member);
    // A member that is not asked at all (nothing sent), with the reason; empty: ask it.
    virtual QByteArray notAsked(const PayAllRow &Member);
    // Pays one row: a fresh inquiry, the payment and its outcome. Result.state NotSent with a
    // text when the row was not paid for a reason of its own (named in the summary). The
    // payment leaves through send().
    virtual UnitResult payRow(const PayAllRow &Row, PaymentOutcome &Outcome);
    // After an accepted payment: the receipt and any sheets; Progress after each.
    virtual void completeRow(const PayAllRow &Row, const PaymentOutcome &Outcome,
                             UnitResult &Result,
                             const std::function<void(const UnitResult &)> &Progress);

    // --- The bill steps ---------------------------------------------------------------------
    // The payment rules of the family's bills: its receipt form and sheets, a sheet's box with
    // "|" as CR, nothing shown for a refusal, the balance after the run and no end text.
    PaymentRules billPaymentRules();
    // A row whose inquiry while paying asks another amount than the one shown.
    static QByteArray changedAmountText(qint64 Shown, const QByteArray &Asked);

    const Family &family() const { return m_family; }
    // While a row is paid: sends its payment through the run's journaled payment, its "sent"
    // line first (NotJournaled, nothing sent, outside a row's payment).
    PaymentOutcome send(const PaymentByRules &Payment, PaymentTemplate &Template,
                        const TPaymentRequest &Request) const;
    void selectEntry();
    void log(const QByteArray &Line);

private:
    // What one row is asked and paid under: the family's product or the row's own.
    struct RowBill {
        QByteArray product;
        Route route;
        QByteArray payTail;
    };
    RowBill rowBill(const PayAllRow &Row) const;
    // The grid cells of a row from column 1 on (the number is column 0), by the headers.
    QByteArrayList cells(const PayAllRow &Row) const;
    int billColumn() const;
    class Payer;
    void loadCollector(const QByteArray &CollectorId);
    void addGridRow(const PayAllRow &Row);
    void renumber();
    void showSum();
    void showResult(int Index, const UnitResult &Result);
    void summarise(const PaymentRunReport &Report);
    // After a member stands as State: the balance, where the host may have taken its money.
    void afterMember(UnitState State);
    void selectAndEcho();

    Family m_family;
    QByteArray m_lastCollector;
    int m_selectedRow = -1;
    QList<PayAllRow> m_rows;
    QByteArrayList m_resultShown; // per row: the outcome text its grid row shows
    PaymentList m_list;
    TPaymentRunScreen *m_runs = nullptr;
    std::optional<PaymentRunReport> m_lastRun;
    PayAllCounts m_counts;
    QByteArrayList m_loadNotes;
    const UnitPayer *m_paying = nullptr; // the run's payer while a row is paid
};
