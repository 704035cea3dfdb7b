// The deposit-slip screen of the utility menu: this month's and last month's deposits against
// the bills paid, day by day, with the shortfall; mandatory slips for a shortfall and manual
// slips recorded with the administration server and printed on the bank's slip form; recorded
// slips the bank has not approved deleted again. The rules and texts below the widgets are
// products/depositSlips.h; the screen keeps what it shows as plain values and decides from them.
#pragma once

#include "shell/workForm.h"

#include "products/depositSlips.h"

#include <QByteArray>
#include <QByteArrayList>

#include <functional>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TvkRupiahEdit;

class TF_InputBuktiSetorFtp : public TWorkForm
{
    Q_OBJECT
public:
    explicit TF_InputBuktiSetorFtp(QWidget *parent = nullptr);

    QTabWidget *pg1;
    // Page 0: this month.
    QWidget *tsWajib;
    QLabel *TXTBLN;
    QPlainTextEdit *me;
    QLabel *lblKrngSetor;
    // Page 1: deletion.
    QWidget *tsHapus;
    QComboBox *txtListCN;
    QLineEdit *txtInfoTglSetor;
    QLineEdit *txtInfoJumlahSetor;
    QPlainTextEdit *txtInfoRemarks;
    // Page 2: manual slip.
    QWidget *tsManual;
    TvkRupiahEdit *vkRupiahEdit1;
    QPlainTextEdit *Memo1;
    // Page 3: last month.
    QWidget *tsBulanLalu;
    QLabel *TXTBLNLalu;
    QPlainTextEdit *txtlalu;
    QLabel *lblKrngBlnLalu;
    // The depositor.
    QGroupBox *gbPenyetor;
    QLineEdit *txtNamaPenyetor;
    QPlainTextEdit *txtAlamatPenyetor;
    QLineEdit *txtTelpPenyetor;
    QGroupBox *rgPrinter;
    QRadioButton *rbDotMatrix; // "DOT MATRIX", index 0
    QRadioButton *rbTinta;     // "TINTA", index 1
    QPushButton *buRefresh;
    QPushButton *buCetakWajib;
    QPushButton *dxButton1; // the frame's close button, "T&UTUP"
    QLabel *lblNote;

    // One month as the screen shows it.
    struct MonthView {
        depositslip::MonthTable table;
        bool built = false; // a table was made since the screen opened
        bool known = false; // and its summary was read
    };
    const MonthView &currentMonth() const { return m_current; }
    const MonthView &lastMonth() const { return m_previous; }
    int page() const { return m_page; }
    const QByteArrayList &slipList() const { return m_slips; }

    void FormShow();
    void pg1Change(int Index);
    void buRefreshClick();
    void buCetakWajibClick();
    void txtListCNChange(int Index);

    void ClearSlipFields();
    void RefreshSlipInfo();
    void UpdateSlipButton();
    // Kind 0 mandatory, 1 manual; nothing when no number can be given (the reason was shown).
    std::optional<QByteArray> NextSlipNumber(int Kind);
    bool InsertSlip(const depositslip::SlipRecord &Record);
    void PrintSlip(const QByteArray &Number, Currency Amount, const QByteArray &Name,
                   const QByteArray &Address, const QByteArray &Phone, depositslip::SlipKind Kind);

    // Puts the plain values on the widgets.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMonth(depositslip::Month Kind);
    void loadSlipList();
    void deleteChosenSlip(const QByteArray &Number);
    // The depositor's texts as they go out: the address memo's line breaks as blanks.
    QByteArray depositorName() const;
    QByteArray depositorAddress() const;
    QByteArray depositorPhone() const;
    bool depositorTextsFit();
    // Shows a box now, or once the busy window of a confirmed action is down.
    void afterBusy(std::function<void()> Box);

    MonthView m_current;
    MonthView m_previous;
    int m_page = depositslip::LastMonthPage;
    bool m_mandatoryPagesShown = true;
    QByteArrayList m_slips;
    int m_chosen = -1; // in m_slips
    depositslip::SlipDetails m_details;
    depositslip::SlipButton m_button;
    bool m_settingPage = false; // the program, not the cashier, changes the page
    bool m_holdBoxes = false;
    QList<std::function<void()>> m_heldBoxes;
};

// The texts of the slip screen that more than one step shows.
namespace slipscreen
{
inline constexpr char InfoCode[] = "F05:I-TR";
QByteArray slipInfoFailedText();                       // the slip list, a slip's details
QByteArray summaryFailedText(const QByteArray &Month); // a month that could not be read
QByteArray notPrintedText(const QByteArray &Number);   // recorded, not printed
} // namespace slipscreen
