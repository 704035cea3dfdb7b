#include "shell/u_WebBrowser.h"

#include "shell/webPageModule.h"

#include "common/ownModule.h"
#include "common/uLoginState.h"
#include "common/vkLogging.h"
#include "vkunit/vkStrings.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPushButton>
#include <QUrl>

namespace
{

} // namespace

// Qt Gui's own: the context every other one shares with.
QOpenGLContext *qt_gl_global_share_context();
void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace
{

// Qt WebEngine wants one context shared by all. Asked for before the application object, Qt makes
// it at start-up, and under X that loads the whole GL stack (50 MB) for a page most runs never
// show; so the context is made here, just before the module is loaded.
void shareContexts()
{
    if (qt_gl_global_share_context())
        return;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    auto *context = new QOpenGLContext(qApp);
    context->create();
    qt_gl_set_global_share_context(context);
}

QString moduleFile;
WebPageFactory *loadedModule = nullptr;

class RightClickFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        return Tf_WebBrowser::SwallowRightClicks(event);
    }
};

RightClickFilter *rightClickFilter = nullptr;

} // namespace

QByteArray infoPageAddressFor(const QByteArray &Url)
{
    return ReplaceAll(ReplaceAll(Url, "ID-PP", PaymentPointId), "MITRA-ID", PartnerCode);
}

bool isWebAddress(const QUrl &Address)
{
    const QString scheme = Address.scheme().toLower();
    return Address.isValid() && !Address.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString webPageModuleFile()
{
    if (!moduleFile.isEmpty())
        return moduleFile;
    return QCoreApplication::applicationDirPath() + u'/' + QString::fromLatin1(WebPageModuleName);
}

void setWebPageModuleFile(const QString &File)
{
    moduleFile = File;
    loadedModule = nullptr;
}

WebPageFactory *webPageModule()
{
    if (loadedModule)
        return loadedModule;
    // The loader stays: Qt WebEngine cannot be unloaded once it ran.
    const QString file = webPageModuleFile();
    shareContexts();
    loadedModule = openOwnModule<WebPageFactory>(file, "[WebPage] information page not shown: ");
    return loadedModule;
}

Tf_WebBrowser::Tf_WebBrowser(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("f_WebBrowser"));
    resize(926, 515);

    if (WebPageFactory *module = webPageModule())
        Page = module->createPage(this);
    WebBrowser1 = Page ? Page->widget() : new QWidget(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setGeometry(0, 0, width(), height() - 75);

    dxButton1 = new QPushButton(QStringLiteral("&TUTUP"), this);
    dxButton1->setObjectName(QStringLiteral("dxButton1"));
    dxButton1->resize(100, 30);
    connect(dxButton1, &QPushButton::clicked, this, &Tf_WebBrowser::dxButton1Click);

    FormCreate();
}

void Tf_WebBrowser::FormCreate()
{
    installRightClickFilter();
    InfoPageAddress = infoPageAddressFor(InfoPageUrl);
}

void Tf_WebBrowser::FormShow()
{
    WebBrowser1->setGeometry(0, 0, width(), height() - 75);
    dxButton1->move(WebBrowser1->width() - dxButton1->width() - 20, WebBrowser1->height() + 10);
    // The address comes from the host's profile: only a web page may open here, never a
    // local file, inline data or script.
    const QUrl address(QString::fromLatin1(InfoPageAddress), QUrl::StrictMode);
    if (!isWebAddress(address)) {
        LogActivity("Halaman informasi tidak dibuka: alamat bukan http/https (" +
                    address.scheme().toLatin1().left(20) + ")");
        return;
    }
    if (Page)
        Page->open(address);
}

void Tf_WebBrowser::setVisible(bool Visible)
{
    // Without the module there is nothing to show; the caller ignores the page's failures.
    QDialog::setVisible(Visible && Page);
}

int Tf_WebBrowser::exec()
{
    return Page ? QDialog::exec() : int(QDialog::Rejected);
}

void Tf_WebBrowser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void Tf_WebBrowser::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The browser is aligned to the top: it keeps the form's width.
    WebBrowser1->resize(width(), WebBrowser1->height());
}

void Tf_WebBrowser::dxButton1Click()
{
    accept();
}

bool Tf_WebBrowser::SwallowRightClicks(QEvent *Message)
{
    switch (Message->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(Message);
        return mouse->button() == Qt::RightButton;
    }
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

void Tf_WebBrowser::installRightClickFilter()
{
    if (rightClickFilter || !qApp)
        return;
    rightClickFilter = new RightClickFilter(qApp);
    qApp->installEventFilter(rightClickFilter);
}

bool Tf_WebBrowser::rightClickFilterInstalled()
{
    return rightClickFilter != nullptr;
}
