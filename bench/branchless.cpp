// The savings account opening with two 4000 x 3000 photos against loket-sim started here by the
// cashier fixture: both photos chosen (copied, each resized once), both uploaded to the
// simulator's FTP server and the opening paid, as the cashier's two "PILIH" and "BUKA REKENING"
// run it (through the buttons, so that the screen paints as it does for the cashier); beside it the
// same two files uploaded raw with libcurl, the opening's payment frame replayed raw to the
// simulator, and the resize alone. The last lines give the client's own share beyond the two
// resizes.

#include "billers/u_WKESavingAccount.h"

#include "host/fileTransfer.h"
#include "host/serviceEntries.h"
#include "host/u_DM.h"

#include "common/SystemConstants.h"
#include "common/dialogHook.h"
#include "common/uConnectionState.h"

#include "vkunit/vkRupiahEdit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTemporaryDir>

#include "benchReporter.h"
#include "cashierFixture.h"
#include "rawReplay.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{

class AnswerAll : public DialogHook
{
public:
    quint8 messageBox(const MessageBoxContent &content) override
    {
        if (content.text.startsWith("YAKIN MEMBUKA REKENING"))
            return MessageButton::Ya;
        if (!content.text.contains("TRANSAKSI SELESAI")) {
            std::fprintf(stderr, "bench_branchless: box %s\n", content.text.constData());
            ++failures;
        }
        return MessageButton::OK;
    }
    DialogAnswer standardDialog(const DialogRequest &request) override
    {
        if (request.kind == DialogKind::OpenFile)
            return {QMessageBox::Ok, nextFile};
        return {QMessageBox::Ok, {}};
    }
    QString nextFile;
    int failures = 0;
};

testsupport::CashierFixture *cashier = nullptr;
Tf_SavingAccount *screen = nullptr;
AnswerAll *answers = nullptr;
QString idSource;
QString faceSource;
QStringList uploaded; // the copies the last opening sent

QString photo(const QTemporaryDir &dir, const QString &name, QColor colour)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    image.fill(colour);
    // Some detail, so the JPEG is of a camera's size rather than a flat colour's.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = (y / 7) % 5; x < image.width(); x += 5)
            image.setPixel(x, y, qRgb((x * 13) % 256, (y * 7) % 256, (x + y) % 256));
    const QString path = dir.filePath(name);
    image.save(path, "JPG", 90);
    return path;
}

void fill()
{
    screen->txtNama->setText(QStringLiteral("SITI NUR AMINAH"));
    screen->txtNoKTP->setText(QStringLiteral("3273011503900001"));
    screen->findChild<QRadioButton *>(QStringLiteral("rbWanita"))->setChecked(true);
    screen->findChild<QRadioButton *>(QStringLiteral("rbSudahMenikah"))->setChecked(true);
    TProductForm::setRupiah(screen->txtSetoranAwal, 250000);
    screen->txtPinTransaksi->setText(QStringLiteral("135790"));
}

// The entries and both "PILIH", as the cashier fills the opening.
void chooseAll()
{
    fill();
    answers->nextFile = idSource;
    screen->dxButton3->click();
    answers->nextFile = faceSource;
    screen->dxButton1->click();
    uploaded = {screen->idPhoto().upload, screen->facePhoto().upload};
}

// "BUKA REKENING": true when exactly one opening went out and was paid.
bool openChosen()
{
    const int before = int(cashier->sim->transactions("180000").size());
    screen->btnBukaRek->click();
    return answers->failures == 0 && screen->txtNama->text().isEmpty() &&
           int(cashier->sim->transactions("180000").size()) - before == 1;
}

bool openOne()
{
    chooseAll();
    return openChosen();
}

void BM_Opening(benchmark::State &state)
{
    for (auto _ : state) {
        if (!openOne()) {
            state.SkipWithError("the opening did not go through");
            break;
        }
    }
}
BENCHMARK(BM_Opening)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// "BUKA REKENING" alone, on photos chosen outside the timing: both uploads and the payment.
void BM_OpenChosen(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        chooseAll();
        state.ResumeTiming();
        if (!openChosen()) {
            state.SkipWithError("the opening did not go through");
            break;
        }
    }
}
// Each iteration chooses both photos outside the timing: a fixed count keeps the run short.
BENCHMARK(BM_OpenChosen)->Unit(benchmark::kMillisecond)->Iterations(20);

// The two "PILIH" alone: each photo checked, copied and resized.
void BM_ChoosePhotos(benchmark::State &state)
{
    for (auto _ : state) {
        chooseAll();
        if (screen->facePhoto().isEmpty() || answers->failures) {
            state.SkipWithError("no photo");
            break;
        }
    }
}
BENCHMARK(BM_ChoosePhotos)->Unit(benchmark::kMillisecond);

void BM_ResizeAlone(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("a.jpg"));
    QFile::copy(faceSource, copy);
    for (auto _ : state) {
        if (TDM::ResizeJpeg(copy).isEmpty()) {
            state.SkipWithError("no resize");
            break;
        }
    }
}
BENCHMARK(BM_ResizeAlone)->Unit(benchmark::kMillisecond);

void BM_RawUploads(benchmark::State &state)
{
    const hostchannel::EndpointParts server = hostchannel::splitEndpoint(BranchlessFtpEndpoint);
    const filetransfer::FtpAccount account{server.host, server.port,
                                           SystemConstants::BranchlessFtpUser(),
                                           SystemConstants::BranchlessFtpPassword()};
    for (auto _ : state) {
        for (const QString &file : uploaded) {
            QString error;
            if (!filetransfer::ftpUpload(account, "/lakupandai/", "raw.jpg", file, &error)) {
                state.SkipWithError(qPrintable(error));
                return;
            }
        }
    }
}
BENCHMARK(BM_RawUploads)->Unit(benchmark::kMillisecond);

void BM_PaymentRoundTrip(benchmark::State &state)
{
    ReplayFrames frames;
    for (const QJsonObject &request : cashier->sim->transactions("180000")) {
        if (SimFixture::field(request, 48).startsWith("770011"))
            frames = {{cashier->sim->entryPort(request.value("entry").toInt()),
                       SimFixture::rawBytes(request)}};
    }
    if (frames.isEmpty()) {
        state.SkipWithError("no opening to replay");
        return;
    }
    for (auto _ : state) {
        if (!replayAll(frames)) {
            state.SkipWithError("a round trip failed");
            return;
        }
    }
}
BENCHMARK(BM_PaymentRoundTrip)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir photos;
    idSource = photo(photos, QStringLiteral("ktp.jpg"), QColor(200, 180, 150));
    faceSource = photo(photos, QStringLiteral("wajah.jpg"), QColor(90, 120, 200));

    testsupport::CashierFixture fixture;
    const auto richPoint = [](QJsonObject &world) {
        QJsonArray points = world["payment_points"].toArray();
        if (points.isEmpty())
            return; // no demo world: start() says why
        QJsonObject first = points[0].toObject();
        first["balance"] = 900000000000.0;
        points[0] = first;
        world["payment_points"] = points;
    };
    if (!fixture.setUp(&app) ||
        !fixture.start({.change = richPoint, .entry = ServiceEntry::Branchless})) {
        std::fprintf(stderr, "bench_branchless: %s\n", qPrintable(fixture.errorString()));
        return 1;
    }
    cashier = &fixture;
    AnswerAll hook;
    answers = &hook;
    setDialogHook(&hook);
    Tf_SavingAccount form;
    form.show();
    screen = &form;
    if (!openOne()) {
        std::fprintf(stderr, "bench_branchless: the first opening did not go through\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    PerIterationReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    setDialogHook(nullptr);

    const double whole = reporter.time("BM_Opening");
    const double chosen = reporter.time("BM_OpenChosen");
    const double choose = reporter.time("BM_ChoosePhotos");
    const double resize = reporter.time("BM_ResizeAlone");
    const double uploads = reporter.time("BM_RawUploads");
    const double trip = reporter.time("BM_PaymentRoundTrip");
    if (whole > 0 && chosen > 0 && choose > 0 && resize > 0 && uploads > 0 && trip > 0) {
        const double reference = uploads + trip;
        // What the client adds: around the resizes while choosing, and around the uploads and
        // the payment's round trip after "BUKA REKENING".
        const double own = (choose - 2 * resize) + (chosen - reference);
        std::printf("opening %.1f ms: choosing both photos %.1f ms (two resizes %.1f ms), "
                    "\"BUKA REKENING\" %.1f ms (raw uploads %.1f ms, payment round trip %.1f ms)\n",
                    whole, choose, 2 * resize, chosen, uploads, trip);
        std::printf("client's own beyond the resizes: %.1f ms (choosing %.1f, opening %.1f), "
                    "%.0f%% of the raw uploads and round trip (goal <= 10%%)\n",
                    own, choose - 2 * resize, chosen - reference, 100.0 * own / reference);
    }
    return 0;
}
