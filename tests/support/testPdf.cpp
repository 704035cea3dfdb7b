/*
 * Runs the poppler command-line tools on a PDF and searches their output. The tools' raw bytes go
 * into one result, whose text and info parts are then fed to the two lookups.
 */
#include "testPdf.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace testsupport
{

PdfText readPdf(const QString &Path)
{
    PdfText out;
    const QString tool = QStandardPaths::findExecutable("pdftotext");
    if (tool.isEmpty()) {
        out.error = "pdftotext is not installed (Debian package poppler-utils)";
        return out;
    }
    const auto run = [&out](const QString &Program, const QStringList &Args) {
        QProcess process;
        process.start(Program, Args);
        // False also when the program could not start or ran past 30 seconds. A later tool's
        // failure replaces the message of an earlier one.
        if (!process.waitForFinished(30000) || process.exitCode() != 0)
            out.error =
                Program + " failed: " + QString::fromLocal8Bit(process.readAllStandardError());
        return process.readAllStandardOutput();
    };
    out.text = run(tool, {"-layout", Path, "-"});
    out.info = run("pdfinfo", {Path});
    out.fonts = run("pdffonts", {Path});
    return out;
}

QByteArray missingLine(const QByteArrayList &Wanted, const QByteArray &PdfLines)
{
    QByteArrayList have;
    for (const QByteArray &line : PdfLines.split('\n'))
        have.append(line.simplified());
    // The position never moves back, and a matched line is used up: wanting A, B from the lines B,
    // A returns B, and a line wanted twice must be there twice.
    int at = 0;
    for (const QByteArray &line : Wanted) {
        const QByteArray wanted = line.simplified();
        while (at < have.size() && have[at] != wanted)
            ++at;
        if (at == have.size())
            return line;
        ++at;
    }
    return QByteArray();
}

QByteArray pdfInfoField(const QByteArray &Info, const QByteArray &Name)
{
    for (const QByteArray &line : Info.split('\n')) {
        // The colon keeps "Page" from matching "Pages:".
        if (line.startsWith(Name + ":"))
            return line.mid(Name.size() + 1).trimmed();
    }
    return QByteArray();
}

} // namespace testsupport
