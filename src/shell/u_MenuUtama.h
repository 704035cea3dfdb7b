// The main window: header, the left column with the ten menu bars, the balance panel and the
// exit button, the banner panel, the status strip and the work area in which every screen is
// opened. The menu itself is data (menuTable.h); every screen action runs through one handler.
#pragma once

#include "shell/formHost.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDateTime>
#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTextBrowser;
class QTimer;
class TImageLabel;
class TMenuBar;
class TMenuBarItem;

// Settings "System/DownloadPage1" and "System/DownloadPage2" (the partner pictures' download
// pages) and "System/ReportPageHXL" and "System/ReportPage" (the web report of partner HXL and
// of every other partner). The defaults resolve nowhere, so an installation sets them.
QByteArray downloadPageAddress(int Index);
QByteArray reportPageAddress(bool PartnerHxl);

// The file a banner address is kept in: ExeFolder + Md5Hex(address) + ".jpg".
QString bannerFileName(const QByteArray &Url);

// The status line: "TGL :dd-mm-yyyy (hh:mm:ss) | PETUGAS: ... KONEKSI:n" at Now.
QByteArray statusLineText(const QDateTime &Now);

// Whether the deposit-slip check is due at Now for a deadline text "ddmmyyyy": on or before
// the deadline from 23:50:00, after it (or with no valid deadline) up to 00:15:00.
bool slipCheckDue(const QByteArray &DeadlineText, const QDateTime &Now);

// The ticker's interval in minutes from part 2 of the deposit-slip settings: 0 when it is no
// whole number above 0 (the ticker stays stopped); more than a day counts as a day.
int slipTickerMinutes(const QByteArray &Part);

// Field 62 of the status answer "501": date "yyyy-mm-dd" and time "hh:mm:ss" as clock parts
// (0 where a part is no number), the product masks given (at most six, in order), the
// deposit-slip deadline and the menu-rights text.
struct StatusAnswer {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    QByteArrayList masks;
    QByteArray deadline;
    QByteArray rights;
};
StatusAnswer statusAnswerOf(const QByteArray &Field62);

// Field 62 of the deposit-id answer "500": item 4, and item 2 as an amount (none when it is no
// number).
struct DepositAnswer {
    QByteArray depositId;
    QByteArray dueText;
    std::optional<double> due;
};
DepositAnswer depositAnswerOf(const QByteArray &Field62);

class TF_MenuUtama : public QDialog
{
    Q_OBJECT
public:
    explicit TF_MenuUtama(QWidget *owner = nullptr);
    ~TF_MenuUtama() override;

    // --- Header ------------------------------------------------------------------------------
    QLabel *ImCaption;
    QLabel *HTMLabel1; // version
    QLabel *HTMLabel2; // deposit id
    QLabel *lblSetoran;

    // --- Left column -------------------------------------------------------------------------
    QWidget *pkiri;
    QScrollArea *sbxWinXPBar;
    QWidget *containerPLN, *containerMultibil, *containerLap, *containerUtility, *containerKolektif,
        *containerSetting, *containerRegistrasi, *containerBPJS, *containerMultipayment,
        *containerlakuPandai;
    TMenuBar *mnPLN, *mnMultibil, *mnLaporan, *mnUtility, *mnKolektif, *mnSetting, *mnRegistrasi,
        *mnBPJS, *mnMultiPayment, *mnLakuPandai;
    // Balance panel.
    QFrame *panelPlafon;
    QFrame *shapePlafon;
    QLabel *lblSisaPlafon; // "Sisa Plafon"
    QLabel *txtSisaPlafon;
    QLabel *lblInfoPoin;
    QLabel *lblPoin;
    QLabel *Ket; // "Keterangan :"
    QFrame *pnlKetBlok;
    QLabel *KetBlok;
    // Version and exit.
    QFrame *gbKeluar;
    QLabel *txtVersi2;
    QPushButton *buKeluar;

    // --- Centre ------------------------------------------------------------------------------
    QWidget *ptengah;
    QWidget *Panel1;
    QLabel *imHead1;
    QTextBrowser *txtMsgInfo;
    QLabel *imgBanner;
    QWidget *pAtas;
    QLabel *txtTgl;
    QProgressBar *Gauge1;
    TWorkArea *pUtama;
    QWidget *pBawah;
    QWidget *pAnim;
    QFrame *pInfoPlafon;
    QLabel *txtInfoPlafon;
    QWidget *pnlInfo;
    QLabel *imgTuma;
    QLabel *imgHXL;
    QLabel *imgIklan;
    QLabel *imgBannerLumo;
    TImageLabel *imgDownload;

    // --- Timers (none runs in configuration mode) -------------------------------------------
    QTimer *Timer2;
    QTimer *timerIdle;
    QTimer *updateMsgInfo;
    QTimer *updateMsgInfoLater;
    int StatusTicks = 0;
    QByteArray SavedStatusText;

    // --- Menu ------------------------------------------------------------------------------
    // The bar of a Tag as designed (1 to 10), and the container that holds it.
    TMenuBar *bar(int Tag) const;
    QWidget *container(int Tag) const;
    QAction *action(const QByteArray &Name) const;
    // The screen instance opened last for a screen class (null when none lives).
    QWidget *form(const QByteArray &FormClass) const;

    void FormCreate();
    void FormShow();
    void mnPLNClick(TMenuBar *Bar);
    void mnPLNItemClick(TMenuBarItem *Item);
    void mnMultibilItemClick(TMenuBarItem *Item);
    void CollapseMenus(bool Enable);
    // The footer strip (pBawah) under the work area; product screens hide it while open.
    void setFooterVisible(bool Visible);
    void FreeForm(QPointer<QWidget> &Form);
    void CekMenuUtama();
    // The deposit labels and LowBalanceNotice, as the menu rights set them.
    void showDepositLabels();
    void acIklanExecute();
    // SPANDUK disabled where the partner has no picture for it.
    void enableSpanduk();
    void imgDownloadClick();
    void actWebReportExecute();
    void actKoneksi1Execute() { actKoneksiExecute(1); }
    void actKoneksi2Execute() { actKoneksiExecute(2); }
    void actKoneksi3Execute() { actKoneksiExecute(3); }
    void actKoneksi4Execute() { actKoneksiExecute(4); }
    void actKoneksiExecute(int N);
    // The first filling, queued by FormShow (PrepareMenuMessage) to run once the window shows.
    void PrepareMenuMessage();
    void prepare_menu();
    // The status refresh: "501", "504", the connection profile, the two checks, the rights and
    // the balance. Also run by REFRESH, KONEKSI 1-4 and the deposit-slip screen.
    void acRefreshBlokPPExecute();
    // Name "blok_pp" or "cetak_bs"; Date (today, "yyyy-mm-dd") is not read. False when an
    // unknown block state stops the run that called it.
    bool proses_cek_blokir(const QByteArray &Name, const QByteArray &Date);
    // The balance and points labels: ask for the balance again.
    void labelInfoPlafonClick();
    // The balance labels from the stored values (no request).
    void showBalance();
    void showStatusLine();
    void FormDestroy();
    void InitIdleDetection();
    qint64 LastInputTick() const;
    qint64 IdleSeconds() const;
    // The lock screen, modal; the idle timer stops while it is up. Nothing in configuration
    // mode.
    void LockTerminal();
    // "PENGUNCIAN SISTEM": the lock without TerminalLocked.
    void acLockSistemExecute();
    // "SETTING KEAMANAN": the security login with its form.
    void acGantiPassExecute();
    void buKeluarClick();

    // Configuration mode: only the connection settings. Creation runs it when
    // ConfigurationMode is set, which the login form's "&Setting" does before it makes the window.
    void ApplyConfigurationMode();

    // Runs an action of the menu table by name; what an item click and QAction trigger do.
    void runAction(const QByteArray &Name);

    // Puts the information label's left edge at Left, but never over the header image (nor off
    // the window's left edge): every screen that places the label goes through here.
    void placeMsgInfoAt(int Left);

    // What the idle lock runs for a pending collective synchronisation: ProcessCollective unless
    // a test puts another routine in its place; empty: none runs. True when it ran.
    static void setCollectiveRoutine(std::function<bool()> Routine);

public slots:
    void Timer2Timer();
    void timerIdleTimer();
    void updateMsgInfoTimer();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHeader();
    void buildLeftColumn();
    void buildCentre();
    void buildActions();
    void openWorkForm(const QByteArray &Name);
    void applyRightsPart(int Tag, const QByteArray &Part);
    void failRights();
    void showBanner();
    void placeDepositLabels();
    void centreInfoPictures();
    void fitBalancePanel();
    TMenuBar *barWithTag(int Tag) const;

    // A box or a screen's handler (a payment) is up: timed requests wait for it.
    static bool cashierBusy();
    void placeMsgInfo();
    void showInfoPage();
    void setGauge(int Value);
    void hideGauge();

    std::unique_ptr<TFormHost> m_host;
    bool m_idleDetection = false;
    // Handlers that may wait in a box or an exchange are not entered twice.
    int m_statusWork = 0;
    // The last status refresh stopped at a block state the checks do not know.
    bool m_lockedUnknownState = false;
    // The last status refresh asked for the connection profile and got none.
    bool m_profileFailed = false;
    bool m_idleRunning = false;
    QHash<int, TMenuBar *> m_bars;
    QHash<int, QWidget *> m_containers;
    QHash<QByteArray, QAction *> m_actions;
};

// The window of this run (set while one exists).
inline TF_MenuUtama *F_MenuUtama = nullptr;
