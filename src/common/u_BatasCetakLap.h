// The page-range dialog of the report viewer: all pages, or "Dari Hal" to "Sampai Hal". It
// writes its choice into the viewer's RangeMode, FromPage, ToPage and PrintConfirmed and stays
// open, with "F16:I_TR" 9, while the range is not a valid one of the viewer's PageCount pages.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class THeaderStrip;
class TF_Laporan;

// The text of "F16:I_TR" 9: an incomplete or impossible range.
inline constexpr char InvalidPageRangeText[] = "Halaman yang akan dicetak tidak valid !";

class TF_BatasCetakLap : public QDialog
{
    Q_OBJECT
public:
    explicit TF_BatasCetakLap(TF_Laporan *Viewer);

    THeaderStrip *cntHeader;
    QRadioButton *rbDefault; // "Default (cetak semua)"
    QRadioButton *rbCustom;  // "Dari Hal"
    QLineEdit *edFrom;
    QLabel *lblTo; // "Sampai Hal"
    QLineEdit *edTo;
    QPushButton *buCetak;
    QPushButton *buBatal;

    void FormShow();
    void buCetakClick();
    void buBatalClick();
    void rbCustomClick();
    void edFromClick();
    void edFromEnter();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // False, with the message shown, when the typed range is not one of the viewer's pages.
    bool takeRange();

    TF_Laporan *m_viewer;
};
