// The text-report viewer: shows a report's monospaced lines read-only over the main window's
// work area and prints them, on a dot-matrix printer in pages with a page line at each foot
// (page range asked from two pages on) or on a page printer through the printer dialog.
// ShowReport is the one entry point of the report screens.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QDialog>
#include <QPointer>

#include "common/reportLayout.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class THeaderStrip;

// Mode 1 shows the viewer modally, titled "[KAVO] " + OperatorName + "-PP " + Subtitle + ", " +
// now; any other mode prints the lines at once on the dot-matrix path with an empty title. The
// viewer is gone when it returns.
void ShowReport(int Mode, const QByteArrayList &Lines, const QByteArray &Subtitle);

// The main window's part: the viewer stands at Window's left edge from the bottom of Above to
// 5 pixels over Window's bottom, as wide as Window, and hides MenuColumn while it is shown.
// Without a host (tests) it has no parent and hides nothing.
void setReportViewerHost(QWidget *Window, QWidget *MenuColumn, QWidget *Above);

class TF_Laporan : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Laporan(QWidget *Owner = nullptr);
    ~TF_Laporan() override;

    enum PrinterOption { DotMatrix = 0, Tinta = 1 };

    THeaderStrip *cntHeader;
    QGroupBox *gPrinterOption; // "Printer Option"
    QRadioButton *rbDotMatrix; // "Dot Matrix"
    QRadioButton *rbTinta;     // "Tinta"
    QPushButton *BitBtn3;      // "&Cetak"
    QPushButton *BitBtn2;      // "C&lose"
    QPlainTextEdit *me;
    QLabel *Pprosesprint; // "Dalam Prosess ......."

    QByteArray ReportTitle;
    QByteArray PageHeader;
    QByteArray PageSuffix;
    QByteArrayList PrintLines;
    int FromPage = 0;
    int ToPage = 0;
    int PageCount = 0;
    int RangeMode = 1;      // 1 all pages, 2 FromPage to ToPage
    int PrintConfirmed = 0; // 1 print, 0 cancelled

    // The report's items, split into the memo's lines (memoLines).
    void setReportLines(const QByteArrayList &Items);
    QByteArrayList reportLines() const { return m_lines; }
    void setReportTitle(const QByteArray &Title);

    int printerOption() const;
    void setPrinterOption(PrinterOption Option);

    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose();
    void BitBtn3Click();
    void BitBtn2Click();
    // The pages of the memo's lines for the current printer; sets PageCount.
    ReportPages Paginate();
    // PrintLines := the raw lines of pages First to Last, for the printer Paginate found.
    void BuildPages(const ReportPages &Pages, int First, int Last);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void printDotMatrix();
    void printTinta();

    QByteArrayList m_lines;
    bool m_columnHidden = false;
    bool m_lq300 = false;
};
