#pragma once

// What printing asks of the page-printing module: a page printer to set up, paint on and show in
// the printer dialog. The module (Qt Print Support) is a plugin loaded at the first page print,
// so the program itself links no Print Support library; this header is all the two share.

#include <QString>
#include <QtPlugin>

class QPagedPaintDevice;
class QWidget;

class PagePrinter
{
public:
    virtual ~PagePrinter() = default;

    // What a painter draws the pages on; its page layout, orientation and new pages are the
    // printer's. Owned by the printer.
    virtual QPagedPaintDevice *device() = 0;
    // A spooler printer by its name.
    virtual void setPrinterName(const QString &Name) = 0;
    virtual QString printerName() const = 0;
    // A PDF written into Path instead of a spooler printer.
    virtual void setPdfFile(const QString &Path) = 0;
    virtual QString outputFileName() const = 0;
    // True for a spooler printer the platform knows and prints on natively.
    virtual bool isNativePrinter() const = 0;
    virtual void setDocName(const QString &Name) = 0;
    virtual QString docName() const = 0;
    // False: the page's margins are left out of what a painter gets.
    virtual void setFullPage(bool FullPage) = 0;
    // Dots per inch the pages are painted in.
    virtual int resolution() const = 0;
    // True once the printer has failed a job.
    virtual bool failed() const = 0;
    // The platform's printer dialog for this printer, over Parent; true when confirmed.
    virtual bool runDialog(QWidget *Parent) = 0;
};

class PagePrinterFactory
{
public:
    virtual ~PagePrinterFactory() = default;
    // A new high-resolution printer, named nothing yet; the caller owns it.
    virtual PagePrinter *createPrinter() = 0;
};

#define PagePrinterFactory_iid "loket.PagePrinterFactory/1"
Q_DECLARE_INTERFACE(PagePrinterFactory, PagePrinterFactory_iid)
