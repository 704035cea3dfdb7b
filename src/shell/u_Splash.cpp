/*
 * Paints the start-up window and runs the start-up steps behind it, in the order settings,
 * connection profile, log folder. Each step reports through ShowStep(), which updates the label
 * and the gauge, writes the log and lets the window repaint. RunStartup() returns false when the
 * settings fail to load; a missing profile or log folder still lets the login follow. The
 * constructor also sets shared start values and logs the version and the receipt font found.
 */
#include "shell/u_Splash.h"

#include "common/uSharedState.h"
#include "common/u_EMessage.h"
#include "common/vkLogging.h"
#include "host/u_DM.h"
#include "shell/registrySettings.h"
#include "vkunit/vkUtility.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>

namespace
{

// The picture's own coordinates use this size as well: paintEvent() draws in 494 by 360 units and
// scales them when the label differs.
constexpr int SplashWidth = 494;
constexpr int SplashHeight = 360;

// The splash picture, stretched over the label and painted straight into the window: a picture
// kept beside the window's own would be 700 KB of fresh memory at every start, drawn twice.
class SplashPicture final : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        // A label of 988 by 720 gives a factor of 2 both ways, so gradient and title grow
        // together. At the design size the painter stays unscaled.
        if (width() != SplashWidth || height() != SplashHeight)
            painter.scale(double(width()) / SplashWidth, double(height()) / SplashHeight);
        QLinearGradient gradient(0, 0, 0, SplashHeight);
        gradient.setColorAt(0, QColor(0, 51, 102));
        gradient.setColorAt(1, QColor(0, 102, 153));
        painter.fillRect(QRect(0, 0, SplashWidth, SplashHeight), gradient);
        // A step's repaint under the gauge and the labels does not reach the title.
        const QRect title(0, 90, SplashWidth, 60);
        // The event's region is in widget coordinates and the title in design units, so the title
        // is mapped before they are compared. Unscaled, the title covers y 90 to 149 while the
        // gauge starts at 312, so a gauge update skips the text.
        if (!event->region().intersects(painter.transform().mapRect(title)))
            return;
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPixelSize(36);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(title, Qt::AlignCenter, QStringLiteral("KAVO CLIENT"));
    }
};

} // namespace

QByteArray installedReceiptFont()
{
    const QStringList families = QFontDatabase::families();
    for (const char *name : {"lucida console", "Courier New", "Courier", "Andale Mono"}) {
        // Case is ignored because the system may report a family as "Lucida Console". The returned
        // name keeps the spelling of the list above.
        if (families.contains(QString::fromLatin1(name), Qt::CaseInsensitive))
            return name;
    }
    return QByteArray();
}

TF_Splash::TF_Splash(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("F_Splash"));
    setFixedSize(SplashWidth, SplashHeight);

    // Created before the gauge and the labels, so these siblings lie above it. It stays hidden
    // until showEvent().
    Img_splash2 = new SplashPicture(this);
    Img_splash2->setObjectName(QStringLiteral("Img_splash2"));
    Img_splash2->setGeometry(rect());
    Img_splash2->setScaledContents(true);
    Img_splash2->setVisible(false);

    gaProses = new QProgressBar(this);
    gaProses->setObjectName(QStringLiteral("gaProses"));
    gaProses->setGeometry(16, 312, SplashWidth - 32, 14);
    gaProses->setTextVisible(false);

    laProses = new QLabel(this);
    laProses->setObjectName(QStringLiteral("laProses"));
    laProses->setGeometry(16, 330, SplashWidth - 32, 20);
    laProses->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    laProses->setTextFormat(Qt::PlainText);

    txtVersiSplash = new QLabel(this);
    txtVersiSplash->setObjectName(QStringLiteral("txtVersiSplash"));
    txtVersiSplash->setGeometry(16, 288, SplashWidth - 32, 20);
    txtVersiSplash->setTextFormat(Qt::PlainText);

    QPalette light = laProses->palette();
    light.setColor(QPalette::WindowText, Qt::white);
    laProses->setPalette(light);
    txtVersiSplash->setPalette(light);

    // Needs the fixed size set above. A free area of 1920 by 1040 at the origin has its centre at
    // 959,519; less the form's 246,179 the window goes to 713,340. Without a screen the position
    // is left alone.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Comes last because it writes to the gauge and the version label.
    FormCreate();
}

void TF_Splash::FormCreate()
{
    EditionCode = "1";
    PdamGroupCounter = 0;
    gaProses->setRange(0, 100);
    gaProses->setValue(0);

    VersionText = ProgramVersion().trimmed();
    const QByteArray version = "[ version " + VersionText + " ]";
    txtVersiSplash->setText(QString::fromLatin1(version));
    LogActivity(version);

    // Finding none of the fonts is no error: the log line is left out and the start goes on.
    const QByteArray font = installedReceiptFont();
    if (!font.isEmpty())
        LogActivity("menggunakan " + font);
}

void TF_Splash::showEvent(QShowEvent *event)
{
    Img_splash2->setVisible(true);
    Img_splash2->lower();
    QWidget::showEvent(event);
}

void TF_Splash::closeEvent(QCloseEvent *event)
{
    // An ignored close event keeps the window up and makes close() return false. Deleting the form
    // still works.
    event->ignore();
}

void TF_Splash::ShowStep(int Percent, const QByteArray &Text)
{
    laProses->setText(QString::fromLatin1(Text));
    gaProses->setValue(Percent);
    LogActivity(Text);
    // The steps run on the GUI thread, so without this the window would stay unpainted until they
    // end. Other waiting events are handled here too.
    QCoreApplication::processEvents();
}

bool TF_Splash::LoadSettings()
{
    // The leading :: selects the free function, which the member of the same name hides. The
    // lambda uses this form, so the form must outlive the call.
    return ::LoadSettings([this](int percent, const QByteArray &text) { ShowStep(percent, text); });
}

bool TF_Splash::FetchConnectionProfile()
{
    ShowStep(68, "Tes Koneksi ke Server...");
    return dataModule().LoadConnectionProfile(true);
}

bool TF_Splash::RunStartup()
{
    ShowStep(0, "Inisiasi ...");
    const QString folder = LoggingFolder();

    if (!LoadSettings())
        return false;

    // Without a profile the login still follows, with whatever endpoints stand.
    if (!FetchConnectionProfile())
        return true;

    // mkpath() also succeeds for a folder that exists already, so later starts pass here as well.
    if (QDir().mkpath(folder) && QFileInfo(folder).isDir()) {
        ShowStep(100, "Finish ...");
    } else {
        // The "Finish" step is skipped, the failure is shown and logged, and the start still
        // counts as successful.
        const QByteArray text = "Gagal Create Dir : " + folder.toLatin1();
        ShowMessageCode("F19:W-TR", 99, text);
        LogActivity("99 " + text);
    }
    return true;
}
