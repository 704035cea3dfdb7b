// A busy counter's daily list of 5,000 paid bills: the client's layout of the report file
// (parse, lay out, split into memo lines, paginate, build the printed pages) against the
// simulator's own round trip for the "509" request plus the FTP fetch of the same file. The last
// line gives the layout's share of the whole wait.

#include "shell/paidBillReport.h"

#include "common/reportLayout.h"
#include "host/u_DM.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>

#include "benchReporter.h"
#include "cashierFixture.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{

constexpr int Records = 5000;
const QByteArray Date = "2024-03-15";

testsupport::CashierFixture *cashier = nullptr;

// Record i as the reporting server writes it.
QByteArray record(int i)
{
    const QByteArray n = QByteArray::number(i);
    return "100302|PLN PREPAID|5321" + n.rightJustified(8, '0') + "|PELANGGAN NOMOR " + n +
           "|1|2500|" + QByteArray::number(22500 + i) + "|KASIR01";
}

QByteArray reportFile()
{
    QByteArray text;
    for (int i = 1; i <= Records; ++i)
        text += record(i) + "#\r\n";
    return text;
}

const QByteArray &file()
{
    static const QByteArray text = reportFile();
    return text;
}

const paidbill::DailyFilter filter{Date, "SEMUA", "SEMUA", "SEMUA"};

const QDate Today(2024, 3, 15);

// The report's memo lines as the screen lays them out from the file.
QByteArrayList reportLines()
{
    return memoLines(paidbill::dailyReport(filter, reportfile::DailyFile(file()), Today));
}

QByteArrayList printedPages(const QByteArrayList &lines)
{
    static const QByteArray header = reportPageHeader("[KAVO] -PP 01, 15/03/2024 10:20:30");
    const ReportPages pages = Paginate(lines, 81);
    return BuildPages(pages, 1, pages.pageCount, header,
                      "/" + QByteArray::number(pages.pageCount), false);
}

void BM_Parse(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(reportfile::DailyFile(file()).bills().size());
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

void BM_LayOut(benchmark::State &state)
{
    const reportfile::DailyFile bills(file());
    for (auto _ : state)
        benchmark::DoNotOptimize(memoLines(paidbill::dailyReport(filter, bills, Today)));
}
BENCHMARK(BM_LayOut)->Unit(benchmark::kMillisecond);

void BM_PaginateAndBuildPages(benchmark::State &state)
{
    const QByteArrayList lines = reportLines();
    for (auto _ : state)
        benchmark::DoNotOptimize(printedPages(lines));
}
BENCHMARK(BM_PaginateAndBuildPages)->Unit(benchmark::kMillisecond);

// Everything the client does with the file once it has it.
void BM_WholeLayout(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(printedPages(reportLines()));
}
BENCHMARK(BM_WholeLayout)->Unit(benchmark::kMillisecond);

// The request and the fetch: the simulator builds the file from its bills, puts it on its FTP
// server and names it; the client fetches it.
void BM_RequestAndFetch(benchmark::State &state)
{
    for (auto _ : state) {
        QByteArray answer;
        cashier->dm->SendReportRequest(paidbill::dailyData48(Date, "SEMUA", "SEMUA", "SEMUA"),
                                       paidbill::RequestCode, answer);
        const QByteArray name = testsupport::answerField(answer, 62);
        QByteArray text;
        cashier->dm->DownloadReportFile(name, text);
        if (text.count('#') != Records) {
            state.SkipWithError("the simulator's file is not the 5,000 bills");
            break;
        }
    }
}
BENCHMARK(BM_RequestAndFetch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    testsupport::CashierFixture fixture;
    const auto bills = [](QJsonObject &world) {
        QJsonArray day;
        for (int i = 1; i <= Records; ++i)
            day.append(QString::fromLatin1(record(i)));
        QJsonArray points = world.value("payment_points").toArray();
        QJsonObject point = points[0].toObject();
        point.insert("paid_reports", QJsonObject{{QString::fromLatin1(Date), day}});
        points[0] = point;
        world.insert("payment_points", points);
    };
    if (!fixture.setUp(&app) || !fixture.start({.change = bills})) {
        std::fprintf(stderr, "bench_report: %s\n", qPrintable(fixture.errorString()));
        return 1;
    }
    cashier = &fixture;

    benchmark::Initialize(&argc, argv);
    PerIterationReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // A change to the layout's speed leaves the printed pages as they were: same digest.
    std::printf("printed pages: MD5 %s\n",
                QCryptographicHash::hash(printedPages(reportLines()).join('\n'),
                                         QCryptographicHash::Md5)
                    .toHex()
                    .constData());
    const auto layout = reporter.perIteration.find("BM_WholeLayout");
    const auto trip = reporter.perIteration.find("BM_RequestAndFetch");
    if (layout != reporter.perIteration.end() && trip != reporter.perIteration.end()) {
        const double whole = layout->second + trip->second;
        std::printf(
            "5,000 bills: layout %.2f ms, request and fetch %.2f ms, layout's share %.0f%%\n",
            layout->second, trip->second, 100.0 * layout->second / whole);
    }
    return 0;
}
