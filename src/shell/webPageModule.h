#pragma once

// What the shell asks of the web-page module: a page widget that opens an address and runs a
// script. The module (Qt WebEngine) is a plugin loaded at first use, so the program itself links
// no WebEngine library; this header is all the two share.

#include <QUrl>
#include <QVariant>
#include <QtPlugin>

#include <functional>

class QWidget;

class WebPage
{
public:
    virtual ~WebPage() = default;

    // The page's widget; it owns the page and goes with its parent.
    virtual QWidget *widget() = 0;
    virtual void open(const QUrl &Address) = 0;
    virtual QUrl address() const = 0;
    // Runs Script in the page; Done gets its result later, from the event loop.
    virtual void runScript(const QString &Script, std::function<void(const QVariant &)> Done) = 0;
    // Whether the page's render process ended, and how (empty while it runs).
    virtual QString rendererEnded() const = 0;
};

class WebPageFactory
{
public:
    virtual ~WebPageFactory() = default;
    // A new page inside Parent.
    virtual WebPage *createPage(QWidget *Parent) = 0;
};

#define WebPageFactory_iid "loket.WebPageFactory/1"
Q_DECLARE_INTERFACE(WebPageFactory, WebPageFactory_iid)
