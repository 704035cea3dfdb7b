// One echo exchange of the data module with loket-sim (started here as a child process), with
// the busy window the program shows around it (offscreen), against a raw TCP round trip of the
// same frame on loopback, each with its own connection: to an echo server in this process, and
// to the simulator itself. The same exchange without the busy window shows what the window
// costs. The last lines give the ratios.

#include "host/classIsoZUV.h"
#include "host/hostChannel.h"
#include "host/u_DM.h"
#include "host/u_ProsesThread.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "benchReporter.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{

// The packed message carries two bytes in front of its body. SendToHost is handed the whole of it,
// while rawRoundTrips cuts those two off before framing.
QByteArray echoMessage()
{
    TIsoZUV m;
    m.SetBit(7, "0102030405");
    m.SetBit(11, "020304");
    m.SetBit(70, "001");
    return m.Pack(11, QByteArray());
}

// Runs loket-sim for as long as the object lives. The process is declared after the directory, so
// it is destroyed before the directory holding its world and ready files is removed.
struct Simulator {
    QTemporaryDir dir;
    QProcess process;
    quint16 entryPort = 0;

    bool start()
    {
        // LOKET_SIM names the program; unset or empty, it is looked for relative to this
        // executable, which needs the application object to exist already.
        QString program = qEnvironmentVariable("LOKET_SIM");
        if (program.isEmpty())
            program = QCoreApplication::applicationDirPath() + "/../sim/loket-sim";
        const QString world = dir.filePath("world.json");
        QFile file(world);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(R"({"payment_points": [{"id": "LKT00001", "partner_code": "MITRA01"}]})");
        file.close();
        const QString ready = dir.filePath("ready.json");
        process.start(program, {"--world", world, "--port-base", "0", "--ready-file", ready});
        if (!process.waitForStarted(5000))
            return false;
        // The ready file's appearance is the signal that the ports can be read. The wait gives up
        // after 10 seconds, or at once when the process has ended.
        const QDeadlineTimer deadline(10000);
        while (!QFile::exists(ready)) {
            if (deadline.hasExpired() || process.state() != QProcess::Running)
                return false;
            // Serves as a 20 ms pause that ends early if the simulator exits.
            process.waitForFinished(20);
        }
        QFile readyFile(ready);
        if (!readyFile.open(QIODevice::ReadOnly))
            return false;
        const QJsonObject ports = QJsonDocument::fromJson(readyFile.readAll()).object();
        // A missing key or unreadable JSON turns into 0 here, which the return below reports as a
        // failed start.
        entryPort = quint16(ports.value("entries").toObject().value("1").toInt());
        return entryPort != 0;
    }

    ~Simulator()
    {
        process.terminate();
        process.waitForFinished(5000);
    }
};

Simulator *simulator = nullptr;

// A loopback server that sends every frame it receives straight back.
class RawEchoServer
{
public:
    // Port 0 in the address lets the system pick a free one, and getsockname reads it back.
    // Listening begins before the thread starts, so a client may connect before the first accept:
    // the connection waits in the backlog.
    bool start()
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // Each call returns 0 on success, so the chain stops at the first one that fails and no
        // thread is started.
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), length) ||
            ::listen(listener, 16) ||
            ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length))
            return false;
        port = ntohs(address.sin_port);
        worker = std::thread([this] { serve(); });
        return true;
    }

    ~RawEchoServer()
    {
        // Set before the shutdown, which wakes the blocked accept: serve then gets a negative
        // descriptor, goes back to the loop condition and leaves.
        stopping = true;
        ::shutdown(listener, SHUT_RDWR);
        ::close(listener);
        // After a failed start there is no thread, and joining one would throw.
        if (worker.joinable())
            worker.join();
    }

    quint16 port = 0;

private:
    // Handles one connection at a time and one frame per connection, which fits rawRoundTrips: it
    // opens a new socket for every frame.
    void serve()
    {
        while (!stopping) {
            const int client = ::accept(listener, nullptr, nullptr);
            if (client < 0)
                continue;
            QByteArray frame;
            char buffer[4096];
            // TCP may deliver a frame in pieces. headerLength is negative while the length cannot
            // be told yet; after that, reading goes on until that many bytes are there.
            while (hostchannel::headerLength(frame) < 0 ||
                   frame.size() < hostchannel::headerLength(frame)) {
                const ssize_t n = ::read(client, buffer, sizeof(buffer));
                // The peer closed or the read failed, so no more bytes will come and waiting on
                // would never end.
                if (n <= 0)
                    break;
                frame.append(buffer, n);
            }
            [[maybe_unused]] const ssize_t n = ::write(client, frame.constData(), frame.size());
            ::close(client);
        }
    }

    int listener = -1;
    std::atomic<bool> stopping{false};
    std::thread worker;
};

// One echo frame per iteration over a fresh socket, read back until the frame its header announces.
void rawRoundTrips(benchmark::State &state, quint16 port)
{
    // Framed once before the loop, so packing is not part of the raw time.
    const QByteArray frame = hostchannel::frame(echoMessage().mid(2));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    for (auto _ : state) {
        // Opening, connecting and closing the socket all fall inside the timing, so the result is
        // the cost of a whole connection and not just of the bytes.
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(s, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
            ::close(s);
            state.SkipWithError("connect failed");
            break;
        }
        [[maybe_unused]] const ssize_t written = ::write(s, frame.constData(), frame.size());
        QByteArray answer;
        char buffer[4096];
        while (hostchannel::headerLength(answer) < 0 ||
               answer.size() < hostchannel::headerLength(answer)) {
            const ssize_t n = ::read(s, buffer, sizeof(buffer));
            if (n <= 0)
                break;
            answer.append(buffer, n);
        }
        ::close(s);
        benchmark::DoNotOptimize(answer);
    }
}

void echoExchanges(benchmark::State &state, bool ShowBusy)
{
    // One data module serves all iterations of a run; its construction and the choice of host are
    // not timed.
    TDM dm;
    const QByteArray message = echoMessage();
    dm.SelectHost("127.0.0.1:" + QByteArray::number(simulator->entryPort) + ":5");
    for (auto _ : state) {
        QByteArray answer;
        dm.SendToHost(message, ShowBusy, false, answer);
        // An empty answer fails this test too, so a simulator that has stopped answering ends the
        // run instead of passing for a fast exchange.
        if (!answer.startsWith("XX0810")) {
            state.SkipWithError("the echo got no answer");
            break;
        }
    }
}

// As a cashier gets it: the busy window shown around the exchange.
void BM_SimulatorEchoExchange(benchmark::State &state)
{
    echoExchanges(state, true);
}
BENCHMARK(BM_SimulatorEchoExchange)->Unit(benchmark::kMicrosecond);

void BM_SimulatorEchoExchangeNoBusyWindow(benchmark::State &state)
{
    echoExchanges(state, false);
}
BENCHMARK(BM_SimulatorEchoExchangeNoBusyWindow)->Unit(benchmark::kMicrosecond);

void BM_RawTcpRoundTrip(benchmark::State &state)
{
    // Started before the timed loop and stopped by its destructor when the function returns, also
    // after a failure.
    RawEchoServer server;
    if (!server.start()) {
        state.SkipWithError("no loopback server");
        return;
    }
    rawRoundTrips(state, server.port);
}
BENCHMARK(BM_RawTcpRoundTrip)->Unit(benchmark::kMicrosecond);

// The same frame sent raw to the simulator: the round trip with the simulator's own work in it.
void BM_RawSimulatorRoundTrip(benchmark::State &state)
{
    rawRoundTrips(state, simulator->entryPort);
}
BENCHMARK(BM_RawSimulatorRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the application object, which chooses its platform plugin while it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    F_ProsesThread = new TF_ProsesThread();
    QTemporaryDir home;
    // Both variables are set before the simulator starts and before any TDM exists, so the child
    // process inherits them. They point into a temporary directory that is removed when main
    // returns.
    qputenv("LOKET_HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
    // Local to main, so the simulator is stopped on the early return as well, and before the
    // application object is destroyed.
    Simulator sim;
    if (!sim.start()) {
        std::fprintf(stderr, "bench_exchange: loket-sim did not start (set LOKET_SIM)\n");
        return 1;
    }
    simulator = &sim;

    benchmark::Initialize(&argc, argv);
    PerIterationReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto exchange = reporter.perIteration.find("BM_SimulatorEchoExchange");
    const auto raw = reporter.perIteration.find("BM_RawTcpRoundTrip");
    const auto rawSim = reporter.perIteration.find("BM_RawSimulatorRoundTrip");
    // Both times are in microseconds, so the ratio has no unit: 600 against 150 prints 4.00. The
    // test for zero keeps the division defined.
    if (exchange != reporter.perIteration.end() && raw != reporter.perIteration.end() &&
        raw->second > 0)
        std::printf("exchange / raw round trip: %.2f\n", exchange->second / raw->second);
    // Here the simulator's own work is on both sides, so the ratio shows what the client adds: 600
    // against 400 prints 1.50.
    if (exchange != reporter.perIteration.end() && rawSim != reporter.perIteration.end() &&
        rawSim->second > 0)
        std::printf("exchange / raw round trip to the simulator: %.2f\n",
                    exchange->second / rawSim->second);
    return 0;
}
