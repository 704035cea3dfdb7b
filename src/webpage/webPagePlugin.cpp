// The web-page module: Qt WebEngine behind the shell's WebPageFactory.

#include "shell/webPageModule.h"

#include <QObject>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace
{

// The view is itself the WebPage, so widget() returns the same object and deleting either deletes
// both. The calls pass straight to Qt WebEngine.
class WebEnginePage final : public QWebEngineView, public WebPage
{
public:
    explicit WebEnginePage(QWidget *Parent) : QWebEngineView(Parent)
    {
        // Passing this as the context ends the connection with the view, so the lambda cannot
        // write to a destroyed m_ended.
        QObject::connect(page(), &QWebEnginePage::renderProcessTerminated, this,
                         [this](QWebEnginePage::RenderProcessTerminationStatus Status, int Code) {
                             m_ended = QStringLiteral("status %1, exit code %2")
                                           .arg(int(Status))
                                           .arg(Code);
                         });
    }

    QWidget *widget() override { return this; }
    void open(const QUrl &Address) override { setUrl(Address); }
    QUrl address() const override { return url(); }
    void runScript(const QString &Script, std::function<void(const QVariant &)> Done) override
    {
        page()->runJavaScript(Script, std::move(Done));
    }
    QString rendererEnded() const override { return m_ended; }

private:
    // Empty until a render process ends; open() does not clear it, so an earlier end stays
    // reported after a new address is loaded.
    QString m_ended;
};

} // namespace

class WebPagePlugin : public QObject, public WebPageFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID WebPageFactory_iid)
    Q_INTERFACES(WebPageFactory)

public:
    // Parent, when given, owns the page and deletes it.
    WebPage *createPage(QWidget *Parent) override { return new WebEnginePage(Parent); }
};

#include "webPagePlugin.moc"
