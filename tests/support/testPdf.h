#pragma once

// Reading back what a page printer wrote to a "pdf:" destination: the text as pdftotext lays it
// out, the document's information and fonts, and a check that lines appear in order.

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

namespace testsupport
{

struct PdfText {
    QByteArray text;  // pdftotext -layout
    QByteArray info;  // pdfinfo
    QByteArray fonts; // pdffonts
    QString error;    // empty when every tool ran
};

PdfText readPdf(const QString &Path);

// The first wanted line that does not appear, in order, among the PDF's lines (blank runs
// squeezed on both sides); empty when all do.
QByteArray missingLine(const QByteArrayList &Wanted, const QByteArray &PdfLines);

// The value of "Name:" in pdfinfo's output, trimmed.
QByteArray pdfInfoField(const QByteArray &Info, const QByteArray &Name);

} // namespace testsupport
