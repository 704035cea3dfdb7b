// The older train flow's schedule search, Tf_kai: the cashier picks the date and the two
// stations; "CEK JADWAL" asks the host (product 307311) for the schedule page by page, one train
// per page, and fills the grid as the pages come. The paging runs from the event loop, one page
// per turn, so that "STOP" (the button's caption meanwhile) is taken at once and nothing waits
// on a handler. A double click on a row books it (Tf_kai_book, then the passenger form).
#pragma once

#include "shell/workForm.h"

#include "products/oldTrain.h"

#include <QByteArray>
#include <QDate>
#include <QList>

#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTimer;

class Tf_kai : public TWorkForm
{
    Q_OBJECT
public:
    explicit Tf_kai(QWidget *parent = nullptr);
    ~Tf_kai() override;

    QLabel *lblJudul;
    QDateEdit *Datepicker;
    QComboBox *cbxSTAwal;
    QComboBox *cbxSTAkhir;
    QPushButton *btncekJadwal;
    QTableWidget *AdvStringGrid1;
    QPlainTextEdit *Memo1;
    QPushButton *BitBtn2;
    QPushButton *buClear;

    // --- What the form shows, as plain values --------------------------------------------------
    // The grid's rows, from row 1; an empty slot shows an empty row.
    const QList<std::optional<TScheduleRow>> &rows() const { return m_rows; }
    // The administration fee of the last search, grouped.
    const QByteArray &feeText() const { return m_fee; }
    // The row chosen, from 1; 0 for none.
    int selectedRow() const { return m_selected; }
    bool paging() const { return m_paging.running(); }

    void FormCreate();
    void FormShow();
    void cntHeaderPaint();
    void BitBtn2Click();
    void buClearClick();
    // "CEK JADWAL" or, while the pages come, "STOP".
    void btncekJadwalClick();
    void AdvStringGrid1SelectCell(int Row);
    void AdvStringGrid1DblClickCell(int Row);
    // After the first booking was accepted: the passenger form takes over with its answer.
    void proses_update_booking(const QByteArray &Answer);

    // Shown again after the passenger entry or the payment: an empty grid.
    void showAgain();

    // The grid and the button from the state.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildControls();
    void clearRows();
    void showRow(int Row);
    void setRow(int Row, const TScheduleRow &Values);
    void nextPage();
    void endPaging(const QByteArray &Text = {});
    void book(int Row);

    QList<std::optional<TScheduleRow>> m_rows;
    QByteArray m_fee;
    int m_selected = 0;
    QByteArray m_route;
    QDate m_date;
    TSchedulePaging m_paging;
    QTimer *m_pageTimer;
    std::optional<RepaintThrottle> m_pagingRepaints; // the pages come from a timer, no handler's
};

// The search form of the flow, when one is alive (the passenger and payment forms go back to it).
Tf_kai *oldTrainSearchForm();
