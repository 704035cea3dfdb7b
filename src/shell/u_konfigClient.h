// The payment point's settings form (SETTING KONEKSI > KONFIGURASI PP): the payment-point id,
// the partner code, the connection, the printer, the paper and the receipt grouping as the
// registry holds them, the terminal identity with its enrolment for the partners that enrol, and
// the updater. Settings take effect at the next start, except the payment-point id that "&GET"
// sets at once. A setting the registry did not take is told to the cashier.
#pragma once

#include "shell/workForm.h"

#include <QByteArray>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

class Tf_konfigClient : public TWorkForm
{
    Q_OBJECT
public:
    explicit Tf_konfigClient(QWidget *parent = nullptr);

    // What the form shows, and decides from; refresh() puts it on the widgets.
    struct State {
        QByteArray pp;          // "KODE PP"
        QByteArray partner;     // "KODE MITRA"
        QByteArray identity;    // the terminal identity of partner + PP, 32 hex digits
        QByteArray hostSwitch;  // the active configuration server (never offered)
        QByteArray portSwitch;  // the configuration port (never offered, never written)
        int connection = 0;     // "KONEKSI 1" to "KONEKSI 4": 0 to 3
        int printer = 0;        // the stored values: item numbers
        int paper = 0;
        int grouping = 0;
        bool edited = false;    // the cashier edited an id: "&SIMPAN" is offered
        bool enrols = false;    // the partner enrols its terminal: "REGISTER"
        int page = 0;
    };
    const State &state() const { return m_state; }

    QListWidget *listMenu;
    QLabel *lblPage;
    QStackedWidget *pcKonfig;
    QLineEdit *PP;
    QLineEdit *cpu1;
    QLineEdit *cpu2;
    QLineEdit *cpu3;
    QLineEdit *cpu4;
    QPushButton *buGetId;
    QLineEdit *txtCAID;
    QGroupBox *cbxKoneksi;
    QGroupBox *rgPrinter;
    QGroupBox *rgKertas;
    QGroupBox *rgStruk;
    QPushButton *buSimpan;
    QPushButton *buTutup; // the frame's close button
    QPushButton *buCheckUpdates;
    QLineEdit *txtHostSwitch;
    QLineEdit *txtPortSwitch;

    void FormShow();
    void buSimpanClick();
    void buGetIdClick();
    void PPChange();
    void txtCAIDChange();
    void cbxKoneksiClick(int Index);
    void rgPrinterClick(int Index);
    void rgKertasClick(int Index);
    void rgStrukClick(int Index);
    void listMenuClick();
    void buTutupClick();
    void buCheckUpdatesClick();

    void ShowPage(int Index);
    void LoadIds();
    void LoadServers();
    // False when the registry did not take a value.
    bool SaveIds();
    bool SaveConnection();

protected:
    void showEvent(QShowEvent *event) override;
    // "&TUTUP" closes the form and leaves the main window's footer as it is.
    void dxButton1Click() override;

private:
    void refresh();
    // The save of "&SIMPAN", also run while showing; false when a write failed.
    bool save();
    // The box and the log line of a write the registry did not take.
    void tellUnsaved();

    State m_state;
    QButtonGroup *m_connections;
    QButtonGroup *m_printers;
    QButtonGroup *m_papers;
    QButtonGroup *m_groupings;
};
