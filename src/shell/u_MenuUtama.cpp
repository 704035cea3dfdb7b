/*
 * Runs the maximised main window of the payment counter: caption strip, side menu, work area, and
 * the timers behind the status line, the information ticker and the idle lock. The constructor
 * builds the widgets and FormCreate fits them to the partner and mode; showing the window queues
 * prepare_menu, which fills and enables the menu. A menu click ends in runAction, which opens a
 * screen in pUtama or runs a command. acRefreshBlokPPExecute takes status, profile, block state
 * and menu rights in that order, since each step uses what the earlier ones stored. m_statusWork
 * keeps a second refresh or ticker turn out meanwhile, and MayClose guards closing.
 */
#include "shell/u_MenuUtama.h"

#include "shell/gradientLabel.h"
#include "shell/menuBar.h"
#include "shell/menuTable.h"
#include "shell/registrySettings.h"
#include "shell/u_LockUSER.h"
#include "shell/u_Logout.h"
#include "shell/u_ManajemenUser.h"
#include "shell/u_WebBrowser.h"
#include "shell/widgetKit.h"
#include "shell/workForm.h"

#include "common/collectiveWork.h"
#include "common/programSettings.h"
#include "common/uSharedState.h"
#include "common/u_EMessage.h"
#include "common/u_Laporan.h"
#include "common/vkLogging.h"
#include "host/adminCodes.h"
#include "host/serviceEntries.h"
#include "host/uHostAuth.h"
#include "host/u_DM.h"
#include "host/u_ProsesThread.h"
#include "kolektif/collectiveSync.h"
#include "platform/idleInput.h"
#include "platform/registry.h"
#include "platform/uProgramClock.h"
#include "platform/uSystem.h"
#include "vkunit/vkStrings.h"
#include "vkunit/vkUtility.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace menutable;

namespace
{

// Distance of the big pictures from the top of pnlInfo. centreInfoPictures also counts from it to
// put the download button directly under a picture, so both move together when it changes.
constexpr int BannerTop = 50;
constexpr QSize BannerSize(785, 314);
constexpr int PlaceholderWidth = 684;
constexpr int PlaceholderHeight = 524;

// The deposit-account label as designed; the two markers are replaced by the account.
const char *const SetoranDesign =
    "<B><FONT color=\"#FFFFFF\">REK. SETOR : </FONT><FONT color=\"#FFFF00\">000000000000000"
    "</FONT><FONT color=\"#FFFFFF\"> A/N </FONT><FONT color=\"#FFFF00\">NAMA_REKENING</FONT></B>";

// Decides whether the window uses its picture area. FormCreate, showBanner, enableSpanduk,
// acIklanExecute and the refresh ask here, so a partner added here also needs a picture in
// acIklanExecute, which gives anyone but "TMA" the imgHXL picture.
bool partnerShowsInfo()
{
    return PartnerCode == "TMA" || PartnerCode == "HXL";
}

// Labels show host and profile text as it is; the few that hold markup say so.
QLabel *label(QWidget *parent, const char *name, const QString &text = QString())
{
    return widgetkit::plainLabel(parent, name, text);
}

using widgetkit::named;

// The style keeps a picture of every control face it paints, per size and state, up to Qt's
// 10 MB; with every screen the window keeps, that was 4 MB more. Faces it drops are drawn again.
constexpr int StylePictureCacheKb = 512;

// The window's own pictures, drawn here rather than shipped as files.
const GradientDesign CaptionDesign{QSize(1024, 56), QColor(0x12, 0x2f, 0x6b),
                                   QColor(0x3b, 0x78, 0xd0)};
const GradientDesign LumoCaptionDesign{QSize(1024, 56), QColor(0x0b, 0x5a, 0x52),
                                       QColor(0x2f, 0xb5, 0x9a)};
const GradientDesign HeadDesign{QSize(260, 76), QColor(0xf7, 0xdf, 0xd6), QColor(0x9d, 0xb6, 0xdf)};
const GradientDesign HeadBannerDesign{QSize(220, 76), QColor(0x3b, 0x78, 0xd0),
                                      QColor(0x12, 0x2f, 0x6b)};
const GradientDesign TumaDesign{BannerSize, QColor(0xd6, 0x6a, 0x1e), QColor(0xf7, 0xc2, 0x4a)};
const GradientDesign HxlDesign{BannerSize, QColor(0x1e, 0x7a, 0x4f), QColor(0x8f, 0xd6, 0x6a)};

// Paints a white arrow on a rounded blue plate. The arrow is symmetrical about x = 80, the middle
// of the 160-pixel width: its shaft runs from 72 to 88 and its head from 65 to 95.
QPixmap downloadPicture()
{
    QPixmap pixmap(160, 36);
    // A new QPixmap holds undefined pixels; without this fill the corners outside the rounded
    // plate would show them.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x2f, 0x62, 0xb6));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(pixmap.rect().adjusted(1, 1, -1, -1), 8, 8);
    painter.setBrush(Qt::white);
    QPainterPath arrow;
    arrow.moveTo(72, 8);
    arrow.lineTo(88, 8);
    arrow.lineTo(88, 18);
    arrow.lineTo(95, 18);
    arrow.lineTo(80, 30);
    arrow.lineTo(65, 18);
    arrow.lineTo(72, 18);
    arrow.closeSubpath();
    painter.drawPath(arrow);
    return pixmap;
}

// Reads a page address from the program settings, with the fallback handed over as the default
// value. The result is Latin-1, so an address with other characters would lose them here.
QByteArray pageSetting(const char *key, const char *fallback)
{
    return programSettings()
        .value(QLatin1String(key), QString::fromLatin1(fallback))
        .toString()
        .toLatin1();
}

} // namespace

// Index 1 belongs to imgTuma and 2 to imgHXL, as imgDownloadClick picks them. Other values give an
// empty address.
QByteArray downloadPageAddress(int Index)
{
    if (Index == 1)
        return pageSetting("System/DownloadPage1", "http://unduh1.loket.invalid/");
    if (Index == 2)
        return pageSetting("System/DownloadPage2", "http://unduh2.loket.invalid/");
    return QByteArray();
}

QByteArray reportPageAddress(bool PartnerHxl)
{
    return PartnerHxl ? pageSetting("System/ReportPageHXL", "http://laporan2.loket.invalid/rpt_sa/")
                      : pageSetting("System/ReportPage", "http://laporan1.loket.invalid/rpt_sa/");
}

// The MD5 of the address gives a name of fixed length without characters that a file system
// refuses. The same address finds its kept file again, while a changed address leads to a new name
// and so to a new download in showBanner. No separator is added after the folder, so ExeFolder has
// to supply it.
QString bannerFileName(const QByteArray &Url)
{
    return ExeFolder() + QString::fromLatin1(Md5Hex(Url)) + QStringLiteral(".jpg");
}

// --- Creation -----------------------------------------------------------------------------------

TF_MenuUtama::TF_MenuUtama(QWidget *owner) : QDialog(owner, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("F_MenuUtama"));
    // QPixmapCache is shared by the whole application, so this limit also holds for pictures
    // cached by other windows.
    QPixmapCache::setCacheLimit(StylePictureCacheKb);
    setWindowTitle(QStringLiteral("KAVO CLIENT"));
    setWindowState(Qt::WindowMaximized);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xe9, 0xef, 0xf8));
    setPalette(palette);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Creates ImCaption, so it has to come before the widget goes into the layout. The same holds
    // for buildLeftColumn with pkiri and buildCentre with ptengah below.
    buildHeader();
    layout->addWidget(ImCaption);
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    buildLeftColumn();
    buildCentre();
    body->addWidget(pkiri);
    body->addWidget(ptengah, 1);
    layout->addLayout(body, 1);
    buildActions();

    // The timers are only prepared here. FormCreate starts Timer2 and timerIdle, and leaves them
    // stopped in configuration mode.
    Timer2 = named(new QTimer(this), "Timer2");
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, &TF_MenuUtama::Timer2Timer);
    timerIdle = named(new QTimer(this), "timerIdle");
    timerIdle->setInterval(1000);
    connect(timerIdle, &QTimer::timeout, this, &TF_MenuUtama::timerIdleTimer);
    // Runs only once a deposit-slip check has given it an interval.
    updateMsgInfo = named(new QTimer(this), "updateMsgInfo");
    // Zero also serves as the mark for "no interval given": updateMsgInfoTimer restarts the ticker
    // only when the interval is above zero, because a running timer with interval 0 would fire on
    // every turn of the event loop.
    updateMsgInfo->setInterval(0);
    connect(updateMsgInfo, &QTimer::timeout, this, &TF_MenuUtama::updateMsgInfoTimer);
    // A turn that came while the cashier was busy, asked again until it can run.
    updateMsgInfoLater = named(new QTimer(this), "updateMsgInfoLater");
    // Being single-shot, it leaves at most one retry waiting: a further start while it is pending
    // merely begins the 500 ms again.
    updateMsgInfoLater->setSingleShot(true);
    updateMsgInfoLater->setInterval(500);
    connect(updateMsgInfoLater, &QTimer::timeout, this, &TF_MenuUtama::updateMsgInfoTimer);

    // Takes pUtama and ptengah as they are now, so the centre must have been built before.
    m_host = std::make_unique<TFormHost>(pUtama, ptengah);
    F_MenuUtama = this;
    setReportViewerHost(this, pkiri, pAtas);
    // The balance labels follow every balance answer, whoever asked for it.
    connect(&dataModule(), &TDM::balanceChanged, this, &TF_MenuUtama::showBalance);
    InitIdleDetection();
    FormCreate();
}

TF_MenuUtama::~TF_MenuUtama()
{
    FormDestroy();
    // The global is cleared only while it still points to this window; if another window has been
    // created since, its pointer stays.
    if (F_MenuUtama == this)
        F_MenuUtama = nullptr;
}

// Builds the caption strip. Its labels lie in no layout, so placeDepositLabels positions the two
// at the right, and the event filter calls it again when the strip is resized.
void TF_MenuUtama::buildHeader()
{
    ImCaption = new TGradientLabel(this, "ImCaption", CaptionDesign);
    ImCaption->setFixedHeight(56);
    ImCaption->setScaledContents(true);
    ImCaption->installEventFilter(this);

    HTMLabel1 = label(ImCaption, "HTMLabel1");
    HTMLabel2 = label(ImCaption, "HTMLabel2", QStringLiteral("ID SETOR : XXXXX"));
    lblSetoran = label(ImCaption, "lblSetoran", QString::fromLatin1(SetoranDesign));
    // label() makes plain-text labels; these three hold markup and are switched to rich text. Host
    // values put into them must therefore be escaped, as showDepositLabels does, or a "<" in a
    // name would be read as a tag.
    for (QLabel *l : {HTMLabel1, HTMLabel2, lblSetoran}) {
        l->setTextFormat(Qt::RichText);
        l->setAttribute(Qt::WA_TranslucentBackground);
    }
    HTMLabel1->move(12, 18);
    HTMLabel1->hide();
    HTMLabel2->hide();
    lblSetoran->hide();
}

// Builds the scrolling side column: one container with a menu bar for each entry of menuBars(),
// then the balance panel and the exit button. All of it lies inside pkiri, so disabling pkiri
// stops the whole column at once, the exit button included.
void TF_MenuUtama::buildLeftColumn()
{
    pkiri = named(new QWidget(this), "pkiri");
    pkiri->setFixedWidth(214);
    auto *column = new QVBoxLayout(pkiri);
    column->setContentsMargins(0, 0, 0, 0);

    sbxWinXPBar = named(new QScrollArea(pkiri), "sbxWinXPBar");
    sbxWinXPBar->setWidgetResizable(true);
    sbxWinXPBar->setFrameShape(QFrame::NoFrame);
    sbxWinXPBar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(6, 6, 6, 6);
    list->setSpacing(2);

    // The position in this list and in the one below is the bar's tag minus one: tag 3 fills
    // containerLap and mnLaporan. Both lists must keep the same order, and a tag in menuBars()
    // must stay within 1 to 10, or the loop writes outside them.
    QWidget **containers[] = {&containerPLN,        &containerMultibil, &containerLap,
                              &containerUtility,    &containerKolektif, &containerSetting,
                              &containerRegistrasi, &containerBPJS,     &containerMultipayment,
                              &containerlakuPandai};
    TMenuBar **bars[] = {&mnPLN,     &mnMultibil,   &mnLaporan, &mnUtility,      &mnKolektif,
                         &mnSetting, &mnRegistrasi, &mnBPJS,    &mnMultiPayment, &mnLakuPandai};
    for (const MenuBarSpec &spec : menuBars()) {
        auto *container = named(new QWidget(content), spec.container);
        auto *inner = new QVBoxLayout(container);
        inner->setContentsMargins(0, 0, 0, 0);
        auto *menuBar =
            named(new TMenuBar(spec.tag, QString::fromLatin1(spec.caption), container), spec.name);
        inner->addWidget(menuBar);
        for (const MenuItemSpec *item : itemsOfBar(spec.tag)) {
            TMenuBarItem *widget =
                menuBar->addItem(QString::fromLatin1(item->caption), item->tag, item->action);
            widget->setEnabled(item->enabledAtDesign);
            if (item->hint)
                widget->setToolTip(QString::fromLatin1(item->hint));
        }
        // mnMultiPayment acts as a button, so a click on its header runs its action instead of
        // unfolding it. The member is read when the click comes, by which time the loop below has
        // filled it.
        connect(menuBar, &TMenuBar::headerClicked, this, [this](TMenuBar *clicked) {
            if (clicked == mnMultiPayment)
                runAction("mnMultiPayment");
            else
                mnPLNClick(clicked);
        });
        connect(menuBar, &TMenuBar::itemClicked, this, [this, menuBar](TMenuBarItem *item) {
            if (menuBar == mnPLN)
                mnPLNItemClick(item);
            else if (menuBar == mnMultibil)
                mnMultibilItemClick(item);
            // Runs after the handlers above on purpose: they store the item's tag in MenuItemTag,
            // and openWorkForm reads that tag to pick the service entry of a prepaid screen. In
            // the other order the screen would get the entry of the item clicked before.
            if (!item->actionName().isEmpty())
                runAction(item->actionName());
        });
        list->addWidget(container);
        *containers[spec.tag - 1] = container;
        *bars[spec.tag - 1] = menuBar;
        // bar() and container() look up these maps by tag; the rights and configuration code
        // reaches the bars through them.
        m_containers.insert(spec.tag, container);
        m_bars.insert(spec.tag, menuBar);
    }

    // The parts of this panel are placed by fixed coordinates, not by a layout. fitBalancePanel
    // follows the panel's width, and FormShow moves the parts down when the point total is shown.
    panelPlafon = named(new QFrame(content), "panelPlafon");
    panelPlafon->setFixedHeight(150);
    panelPlafon->installEventFilter(this);
    shapePlafon = named(new QFrame(panelPlafon), "shapePlafon");
    shapePlafon->setGeometry(0, 4, 200, 64);
    shapePlafon->setStyleSheet(QStringLiteral("QFrame#shapePlafon { background: #fffbe6; border: "
                                              "1px solid #c9a227; border-radius: 6px; }"));
    lblSisaPlafon = label(panelPlafon, "lblSisaPlafon", QStringLiteral("Sisa Plafon"));
    lblSisaPlafon->setGeometry(8, 8, 180, 16);
    txtSisaPlafon = label(panelPlafon, "txtSisaPlafon", QStringLiteral("0"));
    txtSisaPlafon->setGeometry(8, 26, 184, 36);
    txtSisaPlafon->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtSisaPlafon->setStyleSheet(QStringLiteral("font: bold 16pt; color: #1e3f7a;"));
    txtSisaPlafon->setCursor(Qt::PointingHandCursor);
    // A label has no click signal. eventFilter watches for the mouse release on this label and on
    // lblPoin and asks for a fresh balance.
    txtSisaPlafon->installEventFilter(this);
    lblInfoPoin = label(panelPlafon, "lblInfoPoin", QStringLiteral("Total Poin"));
    lblInfoPoin->hide();
    lblPoin = label(panelPlafon, "lblPoin", QStringLiteral("0"));
    lblPoin->setCursor(Qt::PointingHandCursor);
    lblPoin->installEventFilter(this);
    lblPoin->hide();
    Ket = label(panelPlafon, "Ket", QStringLiteral("Keterangan :"));
    Ket->setGeometry(2, 74, 196, 16);
    Ket->setStyleSheet(QStringLiteral("font-weight: bold;"));
    pnlKetBlok = named(new QFrame(panelPlafon), "pnlKetBlok");
    pnlKetBlok->setGeometry(0, 92, 200, 56);
    KetBlok = label(pnlKetBlok, "KetBlok");
    KetBlok->setGeometry(2, 0, 196, 56);
    KetBlok->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    KetBlok->setStyleSheet(QStringLiteral("color: #b03a2e; font-weight: bold;"));
    list->addWidget(panelPlafon);

    gbKeluar = named(new QFrame(content), "gbKeluar");
    auto *exitBox = new QVBoxLayout(gbKeluar);
    exitBox->setContentsMargins(0, 4, 0, 4);
    txtVersi2 = label(gbKeluar, "txtVersi2");
    txtVersi2->setAlignment(Qt::AlignCenter);
    txtVersi2->setStyleSheet(QStringLiteral("font-weight: bold; color: #1e3f7a;"));
    buKeluar = named(new QPushButton(QStringLiteral("K &E L U A R"), gbKeluar), "buKeluar");
    buKeluar->setMinimumHeight(32);
    connect(buKeluar, &QPushButton::clicked, this, &TF_MenuUtama::buKeluarClick);
    exitBox->addWidget(txtVersi2);
    exitBox->addWidget(buKeluar);
    list->addWidget(gbKeluar);
    list->addStretch(1);

    sbxWinXPBar->setWidget(content);
    column->addWidget(sbxWinXPBar);
}

void TF_MenuUtama::buildCentre()
{
    ptengah = named(new QWidget(this), "ptengah");
    auto *centre = new QVBoxLayout(ptengah);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->setSpacing(0);

    Panel1 = named(new QWidget(ptengah), "Panel1");
    Panel1->setFixedHeight(76);
    Panel1->installEventFilter(this);
    imHead1 = new TGradientLabel(Panel1, "imHead1", HeadDesign);
    imHead1->setGeometry(0, 0, 260, 76);
    txtMsgInfo = named(new QTextBrowser(Panel1), "txtMsgInfo");
    txtMsgInfo->setFrameShape(QFrame::NoFrame);
    // The text shown here comes from the administration server. With this off, a click on a link
    // in it does not make the browser widget load the target and replace the message.
    txtMsgInfo->setOpenLinks(false);
    txtMsgInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtMsgInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtMsgInfo->setStyleSheet(QStringLiteral("background: transparent;"));
    txtMsgInfo->setGeometry(270, 6, 400, 64);
    imgBanner = new TGradientLabel(Panel1, "imgBanner", HeadBannerDesign);
    imgBanner->resize(220, 76);
    centre->addWidget(Panel1);

    pAtas = named(new QWidget(ptengah), "pAtas");
    pAtas->setFixedHeight(24);
    pAtas->setAutoFillBackground(true);
    QPalette strip = pAtas->palette();
    strip.setColor(QPalette::Window, QColor(0x2f, 0x62, 0xb6));
    strip.setColor(QPalette::WindowText, Qt::white);
    pAtas->setPalette(strip);
    auto *status = new QHBoxLayout(pAtas);
    status->setContentsMargins(8, 2, 8, 2);
    txtTgl = label(pAtas, "txtTgl");
    txtTgl->setStyleSheet(QStringLiteral("font-weight: bold; color: white;"));
    Gauge1 = named(new QProgressBar(pAtas), "Gauge1");
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Gauge1->setFixedWidth(160);
    Gauge1->setTextVisible(false);
    status->addWidget(txtTgl, 1);
    status->addWidget(Gauge1);
    centre->addWidget(pAtas);

    pUtama = named(new TWorkArea(ptengah), "pUtama");
    centre->addWidget(pUtama, 1);

    pnlInfo = named(new QWidget(pUtama), "pnlInfo");
    // The height is 50 + 314 + 50 = 414. The download button starts under the picture at 364 and
    // is 36 high, so it ends at 400 and still fits.
    pnlInfo->resize(800, BannerTop + BannerSize.height() + 50);
    pnlInfo->installEventFilter(this);
    TWorkArea::setAlign(pnlInfo, TWorkArea::Align::Top);
    imgTuma = new TGradientLabel(pnlInfo, "imgTuma", TumaDesign);
    imgHXL = new TGradientLabel(pnlInfo, "imgHXL", HxlDesign);
    imgIklan = label(pnlInfo, "imgIklan");
    imgIklan->setScaledContents(true);
    imgBannerLumo = new TGradientLabel(pnlInfo, "imgBannerLumo", LumoCaptionDesign);
    imgDownload = named(new TImageLabel(pnlInfo), "imgDownload");
    imgDownload->setPixmap(downloadPicture());
    imgDownload->resize(160, 36);
    imgDownload->setCursor(Qt::PointingHandCursor);
    connect(imgDownload, &TImageLabel::clicked, this, &TF_MenuUtama::imgDownloadClick);
    // Nothing is chosen yet: showBanner brings up imgIklan, and acIklanExecute swaps it for the
    // partner's own picture and the download button.
    for (QLabel *picture :
         {imgTuma, imgHXL, imgIklan, imgBannerLumo, static_cast<QLabel *>(imgDownload)})
        picture->hide();

    pBawah = named(new QWidget(pUtama), "pBawah");
    pBawah->resize(800, 48);
    TWorkArea::setAlign(pBawah, TWorkArea::Align::Bottom);
    auto *footer = new QHBoxLayout(pBawah);
    footer->setContentsMargins(6, 4, 6, 4);
    pAnim = named(new QWidget(pBawah), "pAnim");
    pAnim->setFixedSize(120, 40);
    pInfoPlafon = named(new QFrame(pBawah), "pInfoPlafon");
    pInfoPlafon->setStyleSheet(
        QStringLiteral("QFrame#pInfoPlafon { background: #fff3cd; border: 1px solid #c9a227; }"));
    auto *notice = new QHBoxLayout(pInfoPlafon);
    notice->setContentsMargins(6, 2, 6, 2);
    txtInfoPlafon = label(pInfoPlafon, "txtInfoPlafon");
    notice->addWidget(txtInfoPlafon);
    pInfoPlafon->hide();
    footer->addWidget(pAnim);
    footer->addWidget(pInfoPlafon, 1);
}

void TF_MenuUtama::buildActions()
{
    for (const MenuActionSpec &spec : menuActions()) {
        auto *act = named(new QAction(this), spec.name);
        QString caption;
        for (const MenuItemSpec &item : menuItems()) {
            if (item.action && qstrcmp(item.action, spec.name) == 0 && *item.caption) {
                caption = QString::fromLatin1(item.caption);
                break;
            }
        }
        // For this action the click target is the bar itself, so when no item supplies a caption
        // the bar's is taken.
        if (caption.isEmpty() && qstrcmp(spec.name, "mnMultiPayment") == 0)
            caption = QString::fromLatin1(barSpec(BarMultiPayment)->caption);
        act->setText(caption);
        // The lambda keeps its own copy of the name, since it runs long after this loop and its
        // spec reference are gone.
        const QByteArray name = spec.name;
        connect(act, &QAction::triggered, this, [this, name] { runAction(name); });
        m_actions.insert(name, act);
    }
}

void TF_MenuUtama::FormCreate()
{
    // The cast holds because buildHeader creates ImCaption as a TGradientLabel.
    if (EditionCode == "6")
        static_cast<TGradientLabel *>(ImCaption)->setDesign(LumoCaptionDesign);

    TerminalLocked = false;
    MayClose = false;
    StatusTicks = 0;

    // In configuration mode neither timer runs, so there is no ticking status line, no minute
    // update of the balance and no idle lock.
    if (!ConfigurationMode) {
        Timer2->start();
        timerIdle->start();
    }

    if (ConfigurationMode) {
        txtVersi2->setText(QStringLiteral("KAVO CLIENT KONFIGURASI"));
    } else {
        txtVersi2->setText(QStringLiteral("KAVO CLIENT v.") + QString::fromLatin1(VersionText));
        HTMLabel1->setText(QStringLiteral("<B><FONT color=\"#FFFFFF\">V.") +
                           QString::fromLatin1(ProgramVersion()) + QStringLiteral("</FONT></B>"));
        HTMLabel1->adjustSize();
        HTMLabel1->show();
    }

    // Only these partners have a picture for SPANDUK: for the others the item is there, disabled.
    enableSpanduk();
    if (partnerShowsInfo()) {
        pnlInfo->show();
        imgBanner->show();
    } else {
        pnlInfo->hide();
        imgBanner->hide();
        if (PartnerCode == "QJV") {
            for (QWidget *w :
                 {static_cast<QWidget *>(panelPlafon), static_cast<QWidget *>(shapePlafon),
                  static_cast<QWidget *>(lblSisaPlafon), static_cast<QWidget *>(txtSisaPlafon),
                  static_cast<QWidget *>(Ket), static_cast<QWidget *>(pInfoPlafon),
                  static_cast<QWidget *>(KetBlok)})
                w->hide();
        }
    }

    // Comes last so that its hiding wins: the partner branch above may just have shown pnlInfo.
    if (ConfigurationMode)
        ApplyConfigurationMode();
}

// Reduces the menu to the first item of the settings bar. The other bars are both hidden and
// disabled item by item, and the balance, picture and gauge parts are hidden too.
void TF_MenuUtama::ApplyConfigurationMode()
{
    for (int tag : {BarPln, BarMultibil, BarLaporan, BarUtility, BarKolektif, BarRegistrasi,
                    BarBpjs, BarMultiPayment, BarLakuPandai}) {
        TMenuBar *b = bar(tag);
        for (int i = 0; i < b->itemCount(); ++i)
            b->item(i)->setEnabled(false);
        // A click on this bar's header already runs its action, so disabling its items would not
        // be enough.
        if (tag == BarMultiPayment)
            b->setEnabled(false);
        container(tag)->hide();
    }
    containerSetting->show();
    mnSetting->show();
    for (int i = 0; i < mnSetting->itemCount(); ++i)
        mnSetting->item(i)->setVisible(i == 0);
    panelPlafon->hide();
    pInfoPlafon->hide();
    pnlInfo->hide();
    Gauge1->hide();
}

// --- Showing --------------------------------------------------------------------------------

void TF_MenuUtama::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Restoring a minimised window also sends a show event, but a spontaneous one. Running
    // FormShow for it would reset the menu and enlarge the balance frame once more, from 188 to
    // 436 pixels for a partner with points.
    if (!event->spontaneous())
        FormShow();
}

// Sets the window to its starting state with the menu disabled. PrepareMenuMessage only queues the
// filling, so everything below it still runs first, and prepare_menu then decides whether the menu
// is enabled.
void TF_MenuUtama::FormShow()
{
    CollapseMenus(false);
    txtSisaPlafon->setText(QStringLiteral("0"));
    if (!ConfigurationMode)
        Gauge1->setValue(0);
    PrepareMenuMessage();
    if (ConfigurationMode)
        buKeluar->setText(QStringLiteral("K &E M B A L I"));
    placeMsgInfo();
    showBanner();
    if (PartnerCode == "HXL" && LoginProfileFlag14 && DepositSystem) {
        const QString yesterday =
            ProgramNow().date().addDays(-1).toString(QStringLiteral("dd-MM-yyyy"));
        lblInfoPoin->setText(QStringLiteral("\r\nTotal Poin s/d ") + yesterday);
        // Makes room for the point total, working downwards; each step reads the geometry set by
        // the one before, so the order matters. The frame at y 4 grows from 64 to 64 * 2 + 60 =
        // 188 and ends at 191, Ket moves to 196 and ends at 211, and the notice box starts at 216,
        // is 86 high and ends at 301. The panel becomes 305 high.
        shapePlafon->resize(shapePlafon->width(), shapePlafon->height() * 2 + 60);
        lblInfoPoin->move(lblInfoPoin->x(), txtSisaPlafon->geometry().bottom() + 5);
        lblPoin->move(lblPoin->x(), lblInfoPoin->geometry().bottom() + 5);
        Ket->move(Ket->x(), shapePlafon->geometry().bottom() + 5);
        pnlKetBlok->setGeometry(pnlKetBlok->x(), Ket->geometry().bottom() + 5, pnlKetBlok->width(),
                                pnlKetBlok->height() + 30);
        panelPlafon->setFixedHeight(pnlKetBlok->geometry().bottom() + 4);
        lblInfoPoin->show();
        lblPoin->show();
    }
    if (!ConfigurationMode)
        showStatusLine();
}

// Shows the banner picture from a file kept beside the program and downloads it only when no
// usable file is there. Without a banner name the empty label stays, and a failed download is
// logged but does not stop the window.
void TF_MenuUtama::showBanner()
{
    if (!partnerShowsInfo())
        return;
    imgIklan->resize(BannerSize);
    // With pnlInfo 800 wide, half the remainder is 7.5, which rounds to x = 8.
    imgIklan->move(qRound((pnlInfo->width() - BannerSize.width()) / 2.0), BannerTop);
    imgIklan->show();
    if (BannerImageName.isEmpty())
        return;

    const QString file = bannerFileName(BannerImageName);
    QImage picture;
    // A kept file that is no picture (a cut download, an error page) is fetched anew.
    if (QFile::exists(file) && !picture.load(file))
        QFile::remove(file);
    if (!QFile::exists(file)) {
        QString error;
        if (!dataModule().DownloadHttpFile(BannerImageName, file, &error) && !error.isEmpty())
            WriteLog("Gagal mendownload banner: " + error.toLatin1());
        // A download can succeed and still deliver something else than a picture. Such a file is
        // removed at once, so that the next showing tries again instead of finding it.
        if (QFile::exists(file) && !picture.load(file)) {
            QFile::remove(file);
            WriteLog("Banner bukan gambar: " + BannerImageName);
        }
    }
    if (!picture.isNull())
        imgIklan->setPixmap(QPixmap::fromImage(picture));
}

// --- Menu -----------------------------------------------------------------------------------

TMenuBar *TF_MenuUtama::bar(int Tag) const
{
    // An unknown tag gives nullptr. applyRightsPart and ApplyConfigurationMode use the result
    // unchecked, so the tags they pass must exist in menuBars().
    return m_bars.value(Tag);
}

QWidget *TF_MenuUtama::container(int Tag) const
{
    return m_containers.value(Tag);
}

QAction *TF_MenuUtama::action(const QByteArray &Name) const
{
    return m_actions.value(Name);
}

QWidget *TF_MenuUtama::form(const QByteArray &FormClass) const
{
    return m_host->form(FormClass);
}

TMenuBar *TF_MenuUtama::barWithTag(int Tag) const
{
    for (TMenuBar *b : m_bars) {
        if (b->tag() == Tag)
            return b;
    }
    return nullptr;
}

// Works as an accordion: the listed bars are folded first, then the clicked one is opened, so a
// click on an open bar leaves it open. A null Bar counts as tag 0 and only folds.
void TF_MenuUtama::mnPLNClick(TMenuBar *Bar)
{
    for (TMenuBar *b : {mnPLN, mnMultibil, mnLaporan, mnUtility, mnKolektif, mnRegistrasi,
                        mnSetting, mnBPJS, mnMultiPayment})
        b->collapse();
    const int tag = Bar ? Bar->tag() : 0;
    if (tag >= 1 && tag <= BarCount) {
        if (TMenuBar *b = barWithTag(tag))
            b->expand();
    }
}

void TF_MenuUtama::mnPLNItemClick(TMenuBarItem *Item)
{
    MenuItemTag = Item->tag();
}

void TF_MenuUtama::mnMultibilItemClick(TMenuBarItem *Item)
{
    MenuItemTag = Item->tag();
}

// Enable applies to the whole left column, not just to the bars. With false the exit button cannot
// be pressed either until pkiri is enabled again.
void TF_MenuUtama::CollapseMenus(bool Enable)
{
    for (TMenuBar *b : {mnPLN, mnMultibil, mnLaporan, mnUtility, mnKolektif, mnMultiPayment})
        b->collapse();
    pkiri->setEnabled(Enable);
}

// The single way from a menu item, a bar header or a QAction to its work. An action that names a
// form goes to openWorkForm whatever it is called; the rest are told apart by name, and an unknown
// name does nothing.
void TF_MenuUtama::runAction(const QByteArray &Name)
{
    const MenuActionSpec *spec = actionSpec(Name);
    if (!spec)
        return;
    if (spec->opens) {
        openWorkForm(Name);
    } else if (Name == "actWebReport") {
        actWebReportExecute();
    } else if (Name == "acIklan") {
        acIklanExecute();
    } else if (Name == "acRefreshBlokPP") {
        acRefreshBlokPPExecute();
    } else if (Name == "acLockSistem") {
        acLockSistemExecute();
    } else if (Name == "acGantiPass") {
        acGantiPassExecute();
    } else if (Name.startsWith("actKoneksi")) {
        // The number follows the ten letters of the prefix: "actKoneksi3" gives 3. A suffix that
        // is no number gives 0, which actKoneksiExecute ignores.
        actKoneksiExecute(Name.mid(10).toInt());
    } else if (const MenuCommand command = menuCommand(Name)) {
        command(*this);
    }
}

// Replaces the current work screen by the one for this action. Name must be a known action that
// opens a form; runAction has checked both, and here the spec is used without a test.
void TF_MenuUtama::openWorkForm(const QByteArray &Name)
{
    const MenuActionSpec &spec = *actionSpec(Name);
    // A screen with a booking in hand is asked first; one that stays keeps the work area.
    if (!m_host->formsLetGo())
        return;
    if (spec.footer && pBawah->isHidden())
        pBawah->show();

    // The endpoint is selected before the screen is created, so the screen starts with the
    // selection already made. A fixed entry comes from the spec, a prepaid one from the tag of the
    // last item clicked in the first two bars.
    int entry = ServiceEntry::None;
    if (spec.entryRule == EntryRule::Fixed)
        entry = spec.entry;
    else if (spec.entryRule == EntryRule::PrepaidByItemTag)
        entry = ServiceEntryForPrepaidTag(MenuItemTag);
    // A failing selection has shown its own message; the screen opens anyway.
    if (entry != ServiceEntry::None)
        dataModule().SelectHost(ServiceEndpointOf(entry));
    if (spec.trainFlag)
        TrainMenuFlag = true;

    // A reference to the slot kept for this form class. The old screen must be freed before the
    // slot takes the new one, or FreeForm would be handed the new screen. As a QPointer the slot
    // turns null by itself when its screen is deleted.
    QPointer<QWidget> &variable = m_host->formVariable(spec.opens);
    FreeForm(variable);
    QWidget *screen = nullptr;
    if (const WorkFormFactory factory = workFormFactory(Name)) {
        screen = factory(pUtama);
    } else {
        auto *placeholder = new TWorkForm(pUtama, action(Name)->text());
        placeholder->setObjectName(QString::fromLatin1(spec.opens));
        placeholder->resize(PlaceholderWidth, PlaceholderHeight);
        screen = placeholder;
    }
    variable = screen;
    m_host->place(screen, spec.fit);
}

void TF_MenuUtama::setFooterVisible(bool Visible)
{
    pBawah->setVisible(Visible);
}

void TF_MenuUtama::FreeForm(QPointer<QWidget> &Form)
{
    m_host->freeForm(Form, pnlInfo);
}

// --- Menu rights ------------------------------------------------------------------------------

void TF_MenuUtama::showDepositLabels()
{
    // Sets the low-balance text for both kinds of counter, since showBalance displays
    // LowBalanceNotice. Only a deposit counter gets the two labels in the caption strip.
    if (DepositSystem) {
        LowBalanceNotice = "PEMBERITAHUAN :\rPlafon Anda sudah mencapai Limit Minimum.\rSegera "
                           "lakukan penyetoran untuk Menambah Plafon Anda\r\rTerima Kasih";
        HTMLabel2->setText(QStringLiteral("<B><FONT color=\"#FFFFFF\">ID SETOR : </FONT><FONT "
                                          "color=\"#FFFF00\">") +
                           widgetkit::htmlEscaped(DepositId) + QStringLiteral("</FONT> </B>"));
        // Starts from the design text on each call, because after the first filling the label's
        // own text no longer holds the markers to replace.
        QString setoran = QString::fromLatin1(SetoranDesign);
        setoran.replace(QStringLiteral("000000000000000"),
                        widgetkit::htmlEscaped(DepositAccountNumber));
        setoran.replace(QStringLiteral("NAMA_REKENING"),
                        widgetkit::htmlEscaped(DepositAccountName));
        lblSetoran->setText(setoran);
        HTMLabel2->show();
        lblSetoran->show();
        placeDepositLabels();
    } else {
        LowBalanceNotice = "PEMBERITAHUAN :\rPlafon Anda sudah mencapai Limit Minimum.\rSegera "
                           "lakukan penyetoran hasil Transaksi Untuk Menambah Plafon\r\rTerima "
                           "Kasih";
        HTMLabel2->hide();
        lblSetoran->hide();
        HTMLabel2->setText(QStringLiteral("ID SETOR : XXXXX"));
    }
}

// Lays the labels out from the right edge with gaps of 10. With a strip 1024 wide and labels of
// 200 and 400, HTMLabel2 goes to 814 and lblSetoran to 404. The sizes must be adjusted first, as
// the positions are computed from them.
void TF_MenuUtama::placeDepositLabels()
{
    HTMLabel2->adjustSize();
    lblSetoran->adjustSize();
    const int y2 = (ImCaption->height() - HTMLabel2->height()) / 2;
    HTMLabel2->move(ImCaption->width() - HTMLabel2->width() - 10, y2);
    lblSetoran->move(HTMLabel2->x() - lblSetoran->width() - 10,
                     (ImCaption->height() - lblSetoran->height()) / 2);
}

// Applies PlnMenuMask to the bars. The mask is a comma-separated list in which the part for a bar
// stands at its tag minus one, so with five parts tag 6 has none. The settings bar may lack its
// part and is then just hidden; for another bar that ends in failRights.
void TF_MenuUtama::CekMenuUtama()
{
    MenuRightsLoaded = true;
    if (ConfigurationMode)
        return;
    showDepositLabels();

    const TExplodeArray parts = Explode(",", PlnMenuMask);
    for (const int tag : rightsOrder()) {
        if (tag > parts.size()) {
            if (tag == BarSetting) {
                containerSetting->hide();
                continue;
            }
            failRights();
            return;
        }
        applyRightsPart(tag, parts[tag - 1]);
    }
}

// Applies one part of the mask, with one character for each item: '1' shows it enabled, '0' shows
// it greyed, anything else hides it. With "10" and three items the first is usable, the second
// grey and the third hidden, because a position past the end counts as '\0'.
void TF_MenuUtama::applyRightsPart(int Tag, const QByteArray &Part)
{
    QWidget *box = container(Tag);
    TMenuBar *b = bar(Tag);
    if (rightsPartIsZero(Part)) {
        box->hide();
        return;
    }
    if (Tag != BarLaporan && Tag != BarUtility)
        box->show();
    if (Tag == BarMultiPayment) {
        // This bar has no item characters to read: the whole part must be "1", and the bar itself
        // is switched.
        b->setEnabled(TransactionsEnabled && Part == "1");
        return;
    }
    // Items of these bars sell something, so they also need TransactionsEnabled. The block and
    // slip checks must have set that flag before the rights are applied.
    const bool transactional = Tag == BarPln || Tag == BarBpjs || Tag == BarMultibil;
    for (int i = 0; i < b->itemCount(); ++i) {
        const char c = i < Part.size() ? Part[i] : '\0';
        TMenuBarItem *item = b->item(i);
        item->setVisible(c == '0' || c == '1');
        item->setEnabled(c != '0' && (!transactional || TransactionsEnabled));
    }
    // The loop above may just have enabled the acIklan item from the mask; this turns it off again
    // for partners without a picture.
    if (Tag == BarUtility)
        enableSpanduk();
    // The character right after those of the items is a right of its own: with five items it is
    // the one at index 5. A shorter part leaves ReportKindRight empty.
    if (Tag == BarLaporan)
        ReportKindRight = Part.mid(b->itemCount(), 1);
}

void TF_MenuUtama::failRights()
{
    ShowMessageCode("F02:I-TR", 100,
                    "SAAT INI APLIKASI ANDA SEDANG DI SETTING SECARA OTOMATIS,MOHON TUNGGU "
                    "SEKITAR 5 MENIT");
    // The final steps of the refresh and of prepare_menu enable the left column only while this
    // flag is set, so it is cleared before the restart is asked for.
    MenuRightsLoaded = false;
    RestartProgram();
}

// --- Partner pictures and pages ----------------------------------------------------------------

namespace
{

// Opens Url in the default browser; where none is set up, a box names the address, so that the
// cashier can open it elsewhere.
void openPage(const QByteArray &Url)
{
    if (ShellOpen(QString::fromLatin1(Url)))
        return;
    WriteLog("[Web] no browser took " + Url);
    ShowMessageCode("F02:I-TR", 100,
                    "HALAMAN TIDAK DAPAT DIBUKA: TIDAK ADA BROWSER.\r\nSilahkan buka alamat ini di "
                    "browser:\r\n" + Url);
}

} // namespace

// Only ever disables. For partners with a picture it returns without touching the item, which
// keeps the state given by the design or by the menu rights.
void TF_MenuUtama::enableSpanduk()
{
    if (partnerShowsInfo())
        return;
    for (int i = 0; i < mnUtility->itemCount(); ++i) {
        if (mnUtility->item(i)->actionName() == "acIklan")
            mnUtility->item(i)->setEnabled(false);
    }
}

void TF_MenuUtama::acIklanExecute()
{
    if (!partnerShowsInfo()) {
        for (QWidget *w : {static_cast<QWidget *>(imgTuma), static_cast<QWidget *>(imgHXL),
                           static_cast<QWidget *>(imgDownload), static_cast<QWidget *>(imgBanner)})
            w->hide();
        return;
    }
    QLabel *picture = PartnerCode == "TMA" ? imgTuma : imgHXL;
    imgIklan->hide();
    picture->resize(BannerSize);
    picture->show();
    imgDownload->show();
    // Has to follow the show calls, because hidden pictures are skipped when the positions are
    // set.
    centreInfoPictures();
    // Asks isHidden rather than isVisible: it tells whether pnlInfo itself was hidden, whatever
    // the state of its parents.
    imgBanner->setVisible(!pnlInfo->isHidden());
}

void TF_MenuUtama::centreInfoPictures()
{
    const int w = pnlInfo->width();
    for (QLabel *picture : {imgTuma, imgHXL, imgIklan}) {
        if (!picture->isHidden())
            picture->move(qRound((w - picture->width()) / 2.0), BannerTop);
    }
    if (!imgDownload->isHidden())
        imgDownload->move(qRound((w - imgDownload->width()) / 2.0),
                          BannerTop + BannerSize.height());
}

// The balance panel's parts take its width; their heights and tops stay as placed.
void TF_MenuUtama::fitBalancePanel()
{
    const int w = panelPlafon->width();
    shapePlafon->resize(w, shapePlafon->height());
    pnlKetBlok->resize(w, pnlKetBlok->height());
    KetBlok->resize(w - 4, KetBlok->height());
    for (QLabel *l : {lblSisaPlafon, txtSisaPlafon, lblInfoPoin, lblPoin})
        l->resize(w - 16, l->height());
    Ket->resize(w - 4, Ket->height());
}

void TF_MenuUtama::imgDownloadClick()
{
    // The picture now showing decides which page is opened. After a refresh both are hidden
    // together with the button.
    if (!imgTuma->isHidden())
        openPage(downloadPageAddress(1));
    else if (!imgHXL->isHidden())
        openPage(downloadPageAddress(2));
}

void TF_MenuUtama::actWebReportExecute()
{
    openPage(reportPageAddress(PartnerCode == "HXL"));
}

// Switches to connection N of 1 to 4 and loads everything anew. The stored choice counts from
// zero: N = 3 stores "2" with ConfigServer3, and statusLineText adds the one back to show
// KONEKSI:3.
void TF_MenuUtama::actKoneksiExecute(int N)
{
    if (N < 1 || N > 4)
        return;
    const QByteArray servers[] = {ConfigServer1, ConfigServer2, ConfigServer3, ConfigServer4};
    // Both earlier values are copied before choose overwrites the globals, so that they can be put
    // back at the end.
    const QByteArray earlierChoice = ConnectionChoice;
    const QByteArray earlierServer = ConfigServerAddress;
    const auto choose = [](const QByteArray &Choice, const QByteArray &Server) {
        writeRegistryString(RegistryPath::ConnectionChoice, Choice);
        writeRegistryString(RegistryPath::ConfigServerAddress, Server);
        // Reading back keeps the globals equal to what the registry really holds, even if a write
        // did not take.
        ConnectionChoice = readRegistryString(RegistryPath::ConnectionChoice);
        ConfigServerAddress = readRegistryString(RegistryPath::ConfigServerAddress);
    };
    choose(QByteArray::number(N - 1), servers[N - 1]);
    // Cleared first because the refresh can return before it reaches the profile. A value left
    // from an earlier failure would then undo the new choice.
    m_profileFailed = false;
    acRefreshBlokPPExecute();
    // The new server gave no profile: every endpoint is still the earlier connection's, so that
    // one stays in effect, and the status line says so.
    if (m_profileFailed)
        choose(earlierChoice, earlierServer);
}

// --- Status, timers and leaving ------------------------------------------------------------------

namespace
{

constexpr char BlockedText[] =
    " Loket sedang DIBLOKIR !!\r\n Silahkan menyelesaikan\r\n kekurangan setor PP anda.";
constexpr char SlipFirstText[] =
    " Menu Transaksi akan Aktif,\r\n setelah anda mencetak\r\n bukti setor.";
constexpr int MinutesPerDay = 1440;

QString text(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes);
}

QByteArray todayText()
{
    return ProgramNow().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
}

// The reply; *Shown (when asked) says whether the exchange has shown a box for its failure.
AdminReply adminRequest(const QByteArray &Data48, const QByteArray &Code, bool *Shown = nullptr)
{
    QByteArray answer;
    const ExchangeFailure failure = dataModule().SendAdminRequest(Data48, Code, true, answer);
    if (Shown)
        *Shown = TDM::AdminFailureShown(failure);
    return readAdminReply(answer, Code);
}

// The one box of a request that did not give "00": none when the exchange has shown its own,
// else the server's text, or a text of its own where the server gave none.
void showAdminFailure(const AdminReply &Reply, bool Shown)
{
    if (!Reply.answered && Shown)
        return;
    ShowMessageCode("F02:I-TR", 100,
                    Reply.text.trimmed().isEmpty()
                        ? QByteArray("GAGAL MENERIMA RESPONSE DARI SERVER ADMINISTRASI")
                        : Reply.text);
}

// Counts the window's own status work (refresh, ticker) while it runs.
class StatusWork
{
public:
    // A count is used instead of a flag because runs can nest: the refresh calls
    // updateMsgInfoTimer, which adds its own, giving 2. The destructor takes it back on every way
    // out, and copying is barred because a copy would take it back twice.
    explicit StatusWork(int &depth) : depth_(depth) { ++depth_; }
    ~StatusWork() { --depth_; }
    StatusWork(const StatusWork &) = delete;
    StatusWork &operator=(const StatusWork &) = delete;

private:
    int &depth_;
};

} // namespace

// Builds the text of the status strip. Upper case is applied after the date has been formatted,
// and by way of QString so that accented Latin-1 letters change too.
QByteArray statusLineText(const QDateTime &Now)
{
    const QByteArray line =
        "Tgl :" + Now.toString(QStringLiteral("dd-MM-yyyy (HH:mm:ss)")).toLatin1() +
        " | Petugas: " + UserId + " | PP : [ " + PaymentPointId + "-LOKET : " + TerminalId + " ] " +
        LocationName + ' ' + (DepositSystem ? QByteArray("| Sistem Deposit") : QByteArray());
    return QString::fromLatin1(line).toUpper().toLatin1() +
           " KONEKSI:" + QByteArray::number(ToInt(ConnectionChoice) + 1);
}

// Tells whether the slip check may run now. Up to and including the deadline day it is due only
// from 23:50; afterwards, or when the deadline cannot be read as ddMMyyyy, only in the first
// quarter of an hour after midnight. So 23:55 on the deadline day and 00:10 on the next are due,
// 00:20 is not.
bool slipCheckDue(const QByteArray &DeadlineText, const QDateTime &Now)
{
    const QDate deadline =
        QDate::fromString(QString::fromLatin1(DeadlineText), QStringLiteral("ddMMyyyy"));
    const QDate today = Now.date();
    const QTime time = Now.time();
    if (deadline.isValid() && today <= deadline)
        return time >= QTime(23, 50, 0);
    return time <= QTime(0, 15, 0);
}

// Turns the ticker setting into 0 to 1440 minutes, where 0 means no ticker: "15" gives 15, "2000"
// gives 1440, and "", "0" or "5m" give 0. The upper limit also keeps the later product with 60000
// at 86,400,000, well inside an int.
int slipTickerMinutes(const QByteArray &Part)
{
    const QByteArray digits = Part.trimmed();
    if (digits.isEmpty() || !IsAllDigits(digits))
        return 0;
    bool ok = false;
    // More than nine digits are not converted at all; they count as one minute too many and are
    // cut to the limit below.
    const qint64 minutes = digits.size() > 9 ? MinutesPerDay + 1 : digits.toLongLong(&ok);
    if (minutes <= 0)
        return 0;
    return int(std::min<qint64>(minutes, MinutesPerDay));
}

// Splits the status answer. Date and time are read by position, year first and then month and day,
// so the separator characters themselves are not checked. Whether the numbers form a real instant
// is left to SetLocalClock in the refresh.
StatusAnswer statusAnswerOf(const QByteArray &Field62)
{
    StatusAnswer answer;
    const QByteArray date = GetPipeField(Field62, 1);
    const QByteArray time = GetPipeField(Field62, 2);
    answer.year = ToInt(date.mid(0, 4));
    answer.month = ToInt(date.mid(5, 2));
    answer.day = ToInt(date.mid(8, 2));
    answer.hour = ToInt(time.mid(0, 2));
    answer.minute = ToInt(time.mid(3, 2));
    answer.second = ToInt(time.mid(6, 2));
    // Cut to six because the refresh copies them into a list of exactly six targets; a longer
    // answer would otherwise run past its end.
    answer.masks = Explode("#", GetPipeField(Field62, 3)).mid(0, 6);
    answer.deadline = GetPipeField(Field62, 4);
    answer.rights = GetPipeField(Field62, 5);
    return answer;
}

DepositAnswer depositAnswerOf(const QByteArray &Field62)
{
    DepositAnswer answer;
    answer.depositId = GetPipeField(Field62, 4);
    answer.dueText = GetPipeField(Field62, 2);
    bool ok = false;
    const double value = answer.dueText.trimmed().toDouble(&ok);
    if (ok && std::isfinite(value))
        answer.due = value;
    return answer;
}

void TF_MenuUtama::setGauge(int Value)
{
    Gauge1->setValue(Value);
}

void TF_MenuUtama::hideGauge()
{
    Gauge1->setValue(100);
    Gauge1->hide();
}

void TF_MenuUtama::PrepareMenuMessage()
{
    // Queued, so the first filling runs once the window is on screen.
    QMetaObject::invokeMethod(
        this, [this] { prepare_menu(); }, Qt::QueuedConnection);
}

// Shows the stored balance and low-balance notice without asking the host. It runs on every
// balanceChanged signal and once a minute from Timer2Timer.
void TF_MenuUtama::showBalance()
{
    if (ConfigurationMode) {
        txtSisaPlafon->setText(QStringLiteral("0"));
        pInfoPlafon->hide();
        txtInfoPlafon->clear();
        return;
    }
    txtSisaPlafon->setText(text(GroupThousandsCurr(DepositBalance)));
    txtInfoPlafon->setText(text(LowBalanceNotice));
    pInfoPlafon->setVisible(LowBalance);
}

void TF_MenuUtama::showStatusLine()
{
    txtTgl->setText(text(statusLineText(ProgramNow())));
}

// Runs queued after the first show. It puts up what is already known, then lets the refresh fetch
// the rest, and last enables the left column that FormShow had disabled.
void TF_MenuUtama::prepare_menu()
{
    if (ConfigurationMode) {
        showBalance();
    } else {
        showBalance();
        setGauge(50);
        // The notice reads flag, days left and recommended version, separated by "|". value()
        // gives an empty text for a missing part, so a short notice does no harm.
        const TExplodeArray grace = Explode("|", VersionGraceNotice);
        if (grace.value(0) == "1") {
            Ket->setText(QStringLiteral("Peringatan !!! "));
            KetBlok->setText(text(" Tenggang waktu penggantian\r\n Aplikasi \"" + grace.value(1) +
                                  " HARI\" lagi!!\r\n Rekomendasi Aplikasi :\r\n [ versi " +
                                  grace.value(2) + " ]"));
        }
        setGauge(75);
        showDepositLabels();
        setGauge(90);
        // The refresh asks with the work period's session; before a login there is none.
        if (LoggedIn)
            acRefreshBlokPPExecute();
    }
    // A block state the checks do not know locks the counter: nothing may be sold.
    pkiri->setEnabled(MenuRightsLoaded && !m_lockedUnknownState);
}

// Right-aligns the message by screen width: 1366 - 400 - 214 - 10 gives x = 742. On a screen 800
// wide the result would be 176, and placeMsgInfoAt raises it to 270 so that the text does not
// cover imHead1.
void TF_MenuUtama::placeMsgInfo()
{
    const QScreen *screen = this->screen();
    const int screenWidth = screen ? screen->geometry().width() : width();
    placeMsgInfoAt(screenWidth - txtMsgInfo->width() - pkiri->width() - 10);
}

void TF_MenuUtama::placeMsgInfoAt(int Left)
{
    txtMsgInfo->move(std::max(imHead1->width() + 10, Left), txtMsgInfo->y());
}

void TF_MenuUtama::showInfoPage()
{
    if (InfoPageUrl.isEmpty() || InfoPageShown)
        return;
    // Set before the page runs, because exec() keeps handling events; a second call in the
    // meantime, or a later refresh, then does not open the page again.
    InfoPageShown = true;
    // A page that cannot be shown (no web module, no address) leaves the window as it is.
    Tf_WebBrowser page(this);
    if (!page.Page)
        return;
    const QPoint origin = pUtama->mapToGlobal(QPoint(0, 0));
    page.setGeometry(pkiri->width(), origin.y(), pUtama->width(), pUtama->height());
    page.exec();
}

// Fetches the state of the counter from the host and rebuilds the menu from it. If the status
// request fails, the earlier rights stay in force; an unknown block state leaves the menu locked.
// It does nothing while another refresh or a ticker turn is at work.
void TF_MenuUtama::acRefreshBlokPPExecute()
{
    if (m_statusWork > 0)
        return;
    const StatusWork work(m_statusWork);

    lblPoin->setText(text(GroupThousands(PointBalance)));
    // During the first filling the gauge is already up and FormShow has disabled the menu. A later
    // refresh finds it hidden by hideGauge and has to disable the menu itself, so that nothing is
    // clicked while the rights change.
    if (Gauge1->isHidden()) {
        CollapseMenus(false);
        Gauge1->setValue(90);
        Gauge1->show();
    }
    for (TMenuBar *b : {mnPLN, mnLaporan, mnUtility, mnKolektif})
        b->collapse();
    mnSetting->expand();
    // Kept because the strip is overwritten with a waiting text below; each way out after that
    // puts this text back.
    SavedStatusText = txtTgl->text().toLatin1();

    bool statusShown = false;
    const AdminReply status = adminRequest(TerminalIdentityCode, AdminCode::Status, &statusShown);
    setGauge(91);
    if (!status.answered || status.code != "00") {
        hideGauge();
        showAdminFailure(status, statusShown);
        // A counter locked by an unknown block state stays locked until a refresh clears it.
        pkiri->setEnabled(MenuRightsLoaded && !m_lockedUnknownState);
        return;
    }

    const StatusAnswer answer = statusAnswerOf(status.text);
    // The order here is the order of the "#"-separated masks in the answer. If fewer arrive, the
    // remaining masks keep their earlier values.
    QByteArray *const maskTargets[] = {&MultifinanceMask, &PdamMask,        &PayTvMask,
                                       &TelecomMask,      &GameVoucherMask, &InsuranceMask};
    for (int i = 0; i < answer.masks.size(); ++i)
        *maskTargets[i] = answer.masks.at(i);
    PlnMenuMask = answer.rights;
    try {
        SetLocalClock(answer.year, answer.month, answer.day, answer.hour, answer.minute,
                      answer.second, SystemNow().time().msec());
    } catch (const std::exception &) {
        // ClockRangeError or ClockConversionError: no real instant; the clock stays as it was.
        WriteLog("Jam server tidak valid, jam program tidak diubah: " +
                 GetPipeField(status.text, 1) + ' ' + GetPipeField(status.text, 2));
    }
    // Must be stored before the ticker call that follows, which hands it to slipCheckDue.
    ServerDateText = answer.deadline;

    updateMsgInfoTimer();
    setGauge(92);

    if (!ConfigurationMode) {
        txtTgl->setText(text(SavedStatusText + " (tunggu ... sedang refresh !!!)"));
        // actKoneksiExecute reads this result after the refresh to decide whether to return to the
        // earlier connection.
        m_profileFailed = !dataModule().LoadConnectionProfile(false);
        if (!proses_cek_blokir("blok_pp", todayText())) {
            txtTgl->setText(text(SavedStatusText));
            hideGauge();
            // Remembered beyond this run, so that a later refresh whose status request fails does
            // not enable the menu again. Only a block state that is understood clears it.
            m_lockedUnknownState = true;
            return;
        }
        m_lockedUnknownState = false;
        setGauge(93);
        // Has to come before CekMenuUtama: it may clear TransactionsEnabled, which decides there
        // whether the selling items are enabled. It also fetches the DepositId shown in the
        // caption strip.
        proses_cek_blokir("cetak_bs", todayText());
        setGauge(94);
        CekMenuUtama();
        setGauge(98);
        txtTgl->setText(text(SavedStatusText));
        hideGauge();
    }

    placeMsgInfo();
    // Puts the picture area back to the banner, undoing what acIklanExecute may have shown, and
    // centres it again.
    if (partnerShowsInfo()) {
        imgIklan->show();
        for (QWidget *w : {static_cast<QWidget *>(imgTuma), static_cast<QWidget *>(imgHXL),
                           static_cast<QWidget *>(imgDownload)})
            w->hide();
        imgIklan->resize(BannerSize);
        centreInfoPictures();
        showInfoPage();
    }
    dataModule().RefreshBalance();
    pkiri->setEnabled(MenuRightsLoaded);
}

// Two checks under one name. "blok_pp" turns BlockState into the block flags and "cetak_bs" looks
// for a deposit still due. Only an unknown block state returns false; a failed slip check still
// returns true, so callers go on after it.
bool TF_MenuUtama::proses_cek_blokir(const QByteArray &Name, const QByteArray &Date)
{
    Q_UNUSED(Date);
    if (Name == "blok_pp") {
        // "1" and "2" block selling and "0" releases it. Anything else, an empty state included,
        // falls to the last branch and locks the counter.
        if (BlockState == "1" || BlockState == "2") {
            KetBlok->setText(QString::fromLatin1(BlockedText));
            CounterBlocked = true;
            TransactionsEnabled = false;
        } else if (BlockState == "0") {
            Ket->clear();
            KetBlok->clear();
            CounterBlocked = false;
            TransactionsEnabled = true;
        } else {
            KetBlok->setText(text(" Loket TERKUNCI, karena\r\n gagal proses info server.\r\n "
                                  "[Hubungi petugas " +
                                  OperatorName + "]"));
            CounterBlocked = true;
            TransactionsEnabled = false;
            return false;
        }
    } else if (Name == "cetak_bs") {
        if (SlipPrintSettings.isEmpty()) {
            ShowMessageCode("F02:I-TR", 100,
                            "\r\nGagal mendapatkan info Blokir PP dari server\r\nSilahkan login "
                            "ulang atau hubungi petugas " +
                                OperatorName + ".");
            WriteLog("gagal proses akses info Blokir PP dari server");
            SlipCheckDue = true;
        } else {
            const TExplodeArray parts = Explode("|", SlipPrintSettings);
            SlipCheckDue = parts.value(0) == "1";
            updateMsgInfo->stop();
            // A part 2 that gives no whole number of minutes would make a timer that fires on
            // every turn of the event loop; the ticker stays stopped instead.
            const int minutes = slipTickerMinutes(parts.value(1));
            // Minutes become milliseconds: 5 gives 300,000. Zero is stored as well, which keeps
            // updateMsgInfoTimer from starting the ticker again.
            updateMsgInfo->setInterval(minutes * 60000);
            if (minutes > 0 && !ConfigurationMode)
                updateMsgInfo->start();
            else if (minutes == 0)
                WriteLog("Interval info tidak valid, info tidak diperbarui: " + parts.value(1));
        }

        // Left out for a blocked counter, because the branches below can set TransactionsEnabled
        // to true and would lift the block. The "blok_pp" check must therefore have run before.
        if (SlipCheckDue && !CounterBlocked) {
            bool depositShown = false;
            const AdminReply deposit =
                adminRequest(QByteArray(), AdminCode::DepositId, &depositShown);
            if (!deposit.answered || deposit.code != "00") {
                showAdminFailure(deposit, depositShown);
            } else {
                const DepositAnswer answer = depositAnswerOf(deposit.text);
                const QByteArray &due = answer.dueText;
                DepositId = answer.depositId;
                // An amount that is no number changes nothing more.
                if (const std::optional<double> amount = answer.due) {
                    if (*amount > 0) {
                        if (PartnerCode == "TMA") {
                            KetBlok->setText(text(SlipFirstText + due));
                            // While this is set, updateMsgInfoTimer leaves out its "blok_pp"
                            // check; with state "0" that check would enable transactions again
                            // although the slip is still to be printed.
                            SlipPrintRequired = true;
                            TransactionsEnabled = false;
                        } else {
                            // A single space counts as text, so the test for an empty KetBlok at
                            // the end does not put the password notice here.
                            KetBlok->setText(QStringLiteral(" "));
                            SlipPrintRequired = false;
                            TransactionsEnabled = true;
                        }
                    } else {
                        Ket->clear();
                        KetBlok->clear();
                        SlipPrintRequired = false;
                        TransactionsEnabled = true;
                    }
                }
            }
        }
    }

    // The expired-password notice is shown only when no block or slip message occupies the label.
    if (KetBlok->text().isEmpty() && PasswordNoticeDue)
        KetBlok->setText(text(" * PASSWORD USER :\r\n   \"" + UserId +
                              "\" -> EXPIRED !!!\r\r\n * SETING PASSWORD :\r\n   Utility - "
                              "Seting Keamanan"));
    return true;
}

// Fetches the information text and repeats the block and slip checks. It is reached from the
// ticker, from its retry timer and by a direct call inside the refresh, and these cases are told
// apart first.
void TF_MenuUtama::updateMsgInfoTimer()
{
    // The ticker skips a turn while an exchange or its own earlier run goes on. While a box or
    // a payment is up it waits, and runs once they are over: its busy window and its own boxes
    // never come over the cashier's.
    const QObject *from = sender();
    // A turn from one of the two timers may not nest in running status work. The direct call by
    // the refresh must, although the count is already 1, so it is recognised by not coming from
    // either timer.
    const bool tick = from == updateMsgInfo || from == updateMsgInfoLater;
    const bool fromRefresh = m_statusWork > 0 && !tick;
    if (!fromRefresh && cashierBusy()) {
        updateMsgInfoLater->start();
        return;
    }
    if (TDM::exchangeRunning() || (m_statusWork > 0 && !fromRefresh))
        return;
    const StatusWork work(m_statusWork);

    // Stopped during the exchange and started again after it, so the interval counts from the end
    // of the request and not from its beginning.
    updateMsgInfo->stop();
    if (Gauge1->isHidden()) {
        Gauge1->setValue(20);
        Gauge1->show();
    }
    const AdminReply info = adminRequest("||", AdminCode::InformationText);
    if (info.code == "00" && !info.text.trimmed().isEmpty())
        TDM::ShowHtml(txtMsgInfo, info.text);
    else
        txtMsgInfo->clear();
    if (updateMsgInfo->interval() > 0 && !ConfigurationMode)
        updateMsgInfo->start();
    setGauge(35);
    setGauge(50);
    setGauge(80);

    if (!SlipPrintRequired && !proses_cek_blokir("blok_pp", todayText())) {
        hideGauge();
        return;
    }
    setGauge(90);
    if (slipCheckDue(ServerDateText, ProgramNow()))
        proses_cek_blokir("cetak_bs", todayText());
    hideGauge();
}

bool TF_MenuUtama::cashierBusy()
{
    return BoxIsUp() || TF_ProsesThread::handlerRunning();
}

void TF_MenuUtama::Timer2Timer()
{
    // Timer2 ticks once a second, so the balance labels are renewed once a minute and the clock in
    // the status strip on every tick.
    if (++StatusTicks >= 60) {
        showBalance();
        StatusTicks = 0;
    }
    showStatusLine();
}

namespace
{
// Holds the routine in a function-local static, which is created at first use with
// ProcessCollective as the default. setCollectiveRoutine replaces it; an empty one counts as "not
// run" in timerIdleTimer.
std::function<bool()> &collectiveRoutine()
{
    static std::function<bool()> routine = [] { return ProcessCollective(); };
    return routine;
}
} // namespace

void TF_MenuUtama::setCollectiveRoutine(std::function<bool()> Routine)
{
    collectiveRoutine() = std::move(Routine);
}

// Checks every second whether the counter has been idle long enough, runs a pending collective
// synchronisation if nobody is disturbed by it, and then locks.
void TF_MenuUtama::timerIdleTimer()
{
    // Nothing starts while an exchange, the window's own status work or collective work runs:
    // the lock would open over a waiting payment, or the sync would be reported but not run.
    if (m_idleRunning || m_statusWork > 0 || TDM::exchangeRunning() || CollectiveWorkUnderWay())
        return;
    // A limit of 2 minutes or less, including an unset 0, is replaced by 5 and stored; 3 is the
    // lowest that is kept.
    if (IdleLockMinutes <= 2)
        IdleLockMinutes = 5;
    // Whole minutes are compared: with a limit of 5, 299 seconds still count as 4 and the lock
    // comes from 300 on.
    if (IdleSeconds() / 60 < IdleLockMinutes || TerminalLocked)
        return;
    // Keeps a further tick out should the work below handle events while it waits. It is released
    // just before LockTerminal, which stops the timer itself.
    m_idleRunning = true;
    Timer2->start();
    // The lock still comes over a box left open; the synchronisation's requests wait until no
    // box or payment is up (the next idle lock).
    if (CollectiveSyncPending && !cashierBusy()) {
        CollectiveSyncPending = false;
        const std::function<bool()> &routine = collectiveRoutine();
        if (routine && routine()) {
            // The host is told only after the routine has reported success. Its answer is not
            // looked at, so a failure here does not bring the synchronisation back.
            QByteArray ignored;
            dataModule().SendAdminRequest("009", AdminCode::Collective, true, ignored);
        } else {
            // Not run: the next idle lock tries again.
            CollectiveSyncPending = true;
        }
    }
    TerminalLocked = true;
    m_idleRunning = false;
    LockTerminal();
}

void TF_MenuUtama::labelInfoPlafonClick()
{
    if (!TDM::exchangeRunning())
        dataModule().RefreshBalance();
}

// Called by the destructor, so that no timer fires while the window is being taken down.
void TF_MenuUtama::FormDestroy()
{
    Timer2->stop();
    timerIdle->stop();
    updateMsgInfo->stop();
    updateMsgInfoLater->stop();
}

void TF_MenuUtama::InitIdleDetection()
{
    m_idleDetection = InstallIdleDetection();
    if (!m_idleDetection)
        WriteLog("ERROR GETTING WIN32 API ADDR FOR GetLastInputInfo");
}

// Without idle detection the current tick stands in for the last input. IdleSeconds is then 0, so
// the counter is not locked by idleness; the lock command in the menu still works.
qint64 TF_MenuUtama::LastInputTick() const
{
    return m_idleDetection ? LastInputTickCount() : TickCount();
}

qint64 TF_MenuUtama::IdleSeconds() const
{
    return (TickCount() - LastInputTick()) / 1000;
}

// The idle timer rests while the lock screen is up, otherwise it would go on checking behind it.
// It starts again only when ShowLockScreen returns true.
void TF_MenuUtama::LockTerminal()
{
    if (ConfigurationMode)
        return;
    timerIdle->stop();
    if (ShowLockScreen(this))
        timerIdle->start();
}

void TF_MenuUtama::acLockSistemExecute()
{
    if (!ConfigurationMode)
        LockTerminal();
}

void TF_MenuUtama::acGantiPassExecute()
{
    // The last argument forces the password form to appear even if the host does not ask for a
    // change.
    const int result = SecurityLogin(UserId, UserPassword, true);
    // Refused by the host: the work period ends; a failure or no change returns to the menu.
    if (result == SecurityLoginResult::Refused)
        EndProgram();
}

void TF_MenuUtama::buKeluarClick()
{
    if (!LoggedIn)
        RestartProgram();
    // Must be set before close(), since closeEvent refuses as long as it is false. A declined
    // question sets it back to false.
    MayClose = ShowLogoutDialog();
    if (MayClose)
        close();
}

// Also reached when the window system asks to close the window; only a confirmed logout lets it
// through.
void TF_MenuUtama::closeEvent(QCloseEvent *event)
{
    if (!MayClose) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TF_MenuUtama::reject()
{
    // Escape does not leave the window; only the exit button's question does.
    if (MayClose)
        QDialog::reject();
}

// Catches clicks on the two balance labels and resizes of the parts that are positioned by hand.
// The event is then passed on to the base class, so the watched widget still gets it.
bool TF_MenuUtama::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        (watched == txtSisaPlafon || watched == lblPoin))
        labelInfoPlafonClick();
    if (event->type() == QEvent::Resize) {
        // Hidden labels are skipped here; showDepositLabels places them itself when it shows them.
        if (watched == ImCaption && !HTMLabel2->isHidden())
            placeDepositLabels();
        else if (watched == Panel1)
            imgBanner->move(Panel1->width() - imgBanner->width(), 0);
        else if (watched == pnlInfo)
            centreInfoPictures();
        else if (watched == panelPlafon)
            fitBalancePanel();
    }
    return QDialog::eventFilter(watched, event);
}
