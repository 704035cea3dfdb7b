// The paid-bill report screen of the report menu: the daily list of paid bills (by date,
// cashier, product and counter) and the monthly recap by day, both asked from the reporting
// server with "509", fetched as report files and shown in the text-report viewer.
#pragma once

#include "shell/workForm.h"

#include <QByteArray>
#include <QByteArrayList>

#include <optional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class Tf_LapMultibillerFTP : public TWorkForm
{
    Q_OBJECT
public:
    explicit Tf_LapMultibillerFTP(QWidget *parent = nullptr);

    QGroupBox *gbFilter;
    QLabel *lblTanggal; // "TANGGAL PELUNASAN"
    QDateEdit *dt1;
    QLabel *lblSd; // "s/d", hidden with dt2
    QDateEdit *dt2;
    QLabel *lblPetugas;
    QComboBox *cmbPetugas;
    QLabel *lblProduk;
    QComboBox *cmbProduk;
    QLabel *lblLoket;
    QComboBox *cmbLoket;
    QGroupBox *rgJenisLap;
    QRadioButton *rbDaftar; // "DAFTAR PELUNASAN", index 0
    QRadioButton *rbRekap;  // "REKAP BULANAN", index 1
    QPushButton *Button3;   // "&TAMPILKAN "
    QPushButton *Button2;   // "T&UTUP"

    // The report kind chosen: 0 daily list, 1 monthly recap.
    int jenisLapIndex() const;
    void setJenisLapIndex(int Index);

    void FormShow();
    void rgJenisLapClick();
    void Button3Click();
    // The lines of one report, or nothing when it failed (the failure has been shown).
    std::optional<QByteArrayList>
    BuildPaidBillReport(const QByteArray &Kind, const QByteArray &Date1, const QByteArray &Date2,
                        const QByteArray &Counter, const QByteArray &Product,
                        const QByteArray &Cashier);
    void Button2Click();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyReportKindRight();
    void fillFilterLists(const QByteArray &Text);
};

// The text shown when a report file named by the server could not be fetched.
inline constexpr char ReportFetchFailedText[] =
    "GAGAL MENGAMBIL FILE LAPORAN DARI SERVER, SILAHKAN ULANGI KEMBALI";
