// The information page: a web page of the login profile's address, personalised with the
// payment point and the partner, shown once per run; and the program-wide filter that keeps
// right clicks from opening context menus.
#pragma once

#include <QByteArray>
#include <QDialog>

class QEvent;
class QUrl;
class QPushButton;
class QWebEngineView;

// The address actually opened; kept until the end of the run.
inline QByteArray InfoPageAddress;

// Url with every "ID-PP" replaced by PaymentPointId, then every "MITRA-ID" by PartnerCode
// (case-sensitive).
QByteArray infoPageAddressFor(const QByteArray &Url);

// An address the page may open: a valid http or https address with a host. Any other is logged
// to the activity log and not opened.
bool isWebAddress(const QUrl &Address);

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

    QWebEngineView *WebBrowser1;
    QPushButton *dxButton1;

public slots:
    void dxButton1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

inline Tf_WebBrowser *f_WebBrowser = nullptr;
