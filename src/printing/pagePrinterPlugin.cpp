// The page-printing module: Qt Print Support's printer and printer dialog behind
// PagePrinterFactory.

#include "common/pagePrinter.h"

#include <QObject>
#include <QPrintDialog>
#include <QPrinter>

namespace
{

// Forwards the PagePrinter calls to one QPrinter that it owns, so names, format and dialog choices
// all gather in that object until painting starts.
class QtPagePrinter final : public PagePrinter
{
public:
    QtPagePrinter() : m_printer(QPrinter::HighResolution) {}

    // Points into this object, so it must not be used after the page printer is deleted.
    QPagedPaintDevice *device() override { return &m_printer; }
    void setPrinterName(const QString &Name) override { m_printer.setPrinterName(Name); }
    QString printerName() const override { return m_printer.printerName(); }
    // The format is set outright, so a path without a .pdf suffix still gives a PDF.
    void setPdfFile(const QString &Path) override
    {
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        m_printer.setOutputFileName(Path);
    }
    QString outputFileName() const override { return m_printer.outputFileName(); }
    // False after setPdfFile, even though the printer itself is still valid.
    bool isNativePrinter() const override
    {
        return m_printer.isValid() && m_printer.outputFormat() == QPrinter::NativeFormat;
    }
    void setDocName(const QString &Name) override { m_printer.setDocName(Name); }
    QString docName() const override { return m_printer.docName(); }
    void setFullPage(bool FullPage) override { m_printer.setFullPage(FullPage); }
    int resolution() const override { return m_printer.resolution(); }
    bool failed() const override { return m_printer.printerState() == QPrinter::Error; }
    // The dialog edits m_printer directly, so after acceptance printerName() and the others show
    // the user's choice.
    bool runDialog(QWidget *Parent) override
    {
        QPrintDialog dialog(&m_printer, Parent);
        return dialog.exec() == QDialog::Accepted;
    }

private:
    QPrinter m_printer;
};

} // namespace

class PagePrinterPlugin : public QObject, public PagePrinterFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PagePrinterFactory_iid)
    Q_INTERFACES(PagePrinterFactory)

public:
    // Each call makes a new printer and the plugin keeps no pointer to it, so deleting it falls to
    // the caller.
    PagePrinter *createPrinter() override { return new QtPagePrinter; }
};

#include "pagePrinterPlugin.moc"
