// The information page: a web page of the login profile's address, personalised with the
// payment point and the partner, shown once per run; and the program-wide filter that keeps
// right clicks from opening context menus. The web view comes from the web-page module, loaded
// at the first page; without the module the page is not shown and the program log says why.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>

class QEvent;
class QUrl;
class QPushButton;
class WebPage;
class WebPageFactory;

// The address actually opened; kept until the end of the run.
inline QByteArray InfoPageAddress;

// Url with every "ID-PP" replaced by PaymentPointId, then every "MITRA-ID" by PartnerCode
// (case-sensitive).
QByteArray infoPageAddressFor(const QByteArray &Url);

// An address the page may open: a valid http or https address with a host. Any other is logged
// to the activity log and not opened.
bool isWebAddress(const QUrl &Address);

// The module's file: libloket_webpage.so beside the program unless set (tests).
QString webPageModuleFile();
// Sets the file the next load looks for; a module already loaded is no longer handed out.
void setWebPageModuleFile(const QString &File);
// The module, loaded at the first call that finds it; nullptr, with one program-log line
// saying why, when it cannot be loaded.
WebPageFactory *webPageModule();

class Tf_WebBrowser : public QDialog
{
    Q_OBJECT
public:
    explicit Tf_WebBrowser(QWidget *parent = nullptr);

    void FormCreate();
    void FormShow();

    // The program-wide filter: true (handled) for right-button presses, releases and double
    // clicks and for context-menu requests, which then reach no window.
    static bool SwallowRightClicks(QEvent *Message);
    // Installs the filter on the application once; it stays for the rest of the run.
    static void installRightClickFilter();
    static bool rightClickFilterInstalled();

    // The page's widget; an empty one when the module is missing.
    QWidget *WebBrowser1;
    // The page; nullptr when the module is missing, and the form is then never shown.
    WebPage *Page = nullptr;
    QPushButton *dxButton1;

    void setVisible(bool Visible) override;
    int exec() override;

public slots:
    void dxButton1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

inline Tf_WebBrowser *f_WebBrowser = nullptr;
