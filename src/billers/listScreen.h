// The frame of the screens that fetch customers' bills one inquiry at a time into one list and
// pay it in one run from the cash field (water, batch multipayment, telecom): the controls they
// all have and how each is built, the cash gate under the grid and the row of buttons. A screen
// adds its own lists, grid columns and steps.
#pragma once

#include "shell/paymentRunScreen.h"
#include "shell/productForm.h"

#include "transaction/paymentRunList.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QVBoxLayout;
class TRunCashGate;
class TvkRupiahEdit;

class TListScreen : public TProductForm
{
    Q_OBJECT
public:
    QComboBox *cbxProduk = nullptr;
    QLineEdit *txtIdpel = nullptr;
    QPushButton *btnProses = nullptr;
    QTableWidget *sgPerorangan = nullptr;
    TvkRupiahEdit *txtTotal = nullptr;
    TvkRupiahEdit *txtBayar = nullptr;
    TvkRupiahEdit *txtKembali = nullptr;
    QPushButton *buClear = nullptr;
    QPushButton *BitBtn2 = nullptr;

    const PaymentList &list() const { return m_list; }
    // The report of the last run, for the tests and the benchmark.
    const std::optional<PaymentRunReport> &lastRun() const { return m_lastRun; }
    // The grid's hint: the selected row's answer.
    QString sgPeroranganGridHint() const;
    // Each time the screen is opened (not when its window comes back).
    virtual void FormShow() = 0;

protected:
    // Name: the screen's object name.
    TListScreen(QWidget *parent, const char *Title, const char *Name, int Width,
                PaymentList::Grouping Grouping);

    // The screen's layout, from under the header to above the frame's corner.
    QVBoxLayout *frame() const { return m_frame; }
    // cbxProduk, whose items carry their code behind 150 blanks: the field shows the name, and
    // the cashier's choice runs Changed.
    void buildProductList(std::function<void(int)> Changed);
    // txtIdpel of MaxLength characters, Enter in it going on to "&PROSES" (btnProses), which
    // runs Inquire (kept as the inquiry action).
    void buildCustomerField(int MaxLength, std::function<void()> Inquire);
    // The amounts under the grid and the cash gate that runs Pay; Check, when given, before
    // "Cetak Rekening ?". Enter on each inquiry button inquires or goes on to the cash.
    void buildAmounts(std::function<void()> Pay, std::function<bool()> Check,
                      std::initializer_list<QPushButton *> InquiryButtons);
    // "&BATAL", which runs Clear on a click or Enter, before the frame's corner where "&TUTUP"
    // stands (Enter on it closes the screen).
    void buildButtonRow(std::function<void()> Clear);
    void showEvent(QShowEvent *event) override;
    // A customer already in the list.
    void showDuplicate(const QByteArray &Id);
    // After the screen's own clearing: the cash gate back at its start, the cash and change 0
    // and the customer field empty with the focus.
    void resetEntry();
    // The customer field emptied, with the focus, for the next customer.
    void nextCustomer();
    // The typed customer checked for characters the host cannot take, Inquire run, and the
    // field ready for the next customer.
    void inquireTyped(const std::function<void()> &Inquire);
    // The rows must add up to the answers' totals before anything is paid.
    bool sumMatches(qint64 AnswersTotal);

    PaymentList m_list;
    TPaymentRunScreen *m_runs;
    TRunCashGate *m_gate = nullptr;
    std::function<void()> m_inquiryAction;
    std::optional<PaymentRunReport> m_lastRun;

private:
    QVBoxLayout *m_frame;
};
