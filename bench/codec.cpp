// Pack and unpack of a typical electricity inquiry answer of the host dialect, next to the floor
// of any codec: the same bytes copied twice. The last line gives pack + unpack per second.

#include "host/classIsoZUV.h"

#include "benchReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <vector>

namespace
{

// Sets every field as text on the message it is given, so the benchmarks here all measure the same
// content. Each caller passes a fresh TIsoZUV and packs it itself.
void fillAnswer(TIsoZUV &msg)
{
    msg.SetBit(2, "5310000000012");
    msg.SetBit(3, "380000");
    msg.SetBit(4, "125000");
    msg.SetBit(5, "125000");
    msg.SetBit(7, "0105101530");
    msg.SetBit(11, "123");
    msg.SetBit(12, "101530");
    msg.SetBit(13, "0105");
    msg.SetBit(14, "2912");
    msg.SetBit(15, "0106");
    msg.SetBit(18, "6012");
    msg.SetBit(32, "008");
    msg.SetBit(35, "5310000000012=2912");
    msg.SetBit(37, "12345");
    msg.SetBit(39, "00");
    msg.SetBit(41, "TERM0001");
    msg.SetBit(42, "LKT0001");
    // The literals join into one value with no separators, and the spaces are padding: shortening
    // one piece would move all the pieces after it.
    msg.SetBit(48, "1003010"
                   "53110000000         "
                   "12"
                   "20240105"
                   "101530"
                   "BUDI SANTOSO                  "
                   "000000125000"
                   "000000002500"
                   "REF1ABCDEFGHIJKLMNOPQRSTUVWXYZ01"
                   "REF2ABCDEFGHIJKLMNOPQRSTUVWXYZ02"
                   "REC0000001");
    // Filler of 300 bytes. Its length weighs on the codec and on the memcpy floor alike, so
    // results taken with different lengths do not compare.
    msg.SetBit(62, QByteArray(300, 'R'));
    msg.SetBit(63, "0100");
}

void BM_PackInquiryAnswer(benchmark::State &state)
{
    for (auto _ : state) {
        // Built anew in each iteration, so the time covers the construction and the SetBit calls
        // as well as Pack.
        TIsoZUV msg;
        fillAnswer(msg);
        benchmark::DoNotOptimize(msg.Pack(2));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PackInquiryAnswer);

void BM_UnpackInquiryAnswer(benchmark::State &state)
{
    TIsoZUV source;
    fillAnswer(source);
    // Unpack takes the text without the two bytes Pack puts in front. Packing happens before the
    // loop and stays out of the timing.
    const QByteArray body = source.Pack(2).mid(2);
    for (auto _ : state) {
        TIsoZUV msg;
        msg.Unpack(body);
        benchmark::DoNotOptimize(msg.GetBit(39));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnpackInquiryAnswer);

// What a kept answer weighs on the heap (an outcome keeps its parsed answer), beside its wire text.
void BM_KeptAnswerBytes(benchmark::State &state)
{
    TIsoZUV source;
    fillAnswer(source);
    const QByteArray body = source.Pack(2).mid(2);
    constexpr int Kept = 1000;
    double perAnswer = 0;
    for (auto _ : state) {
        std::vector<TIsoZUV> kept;
        // The vector's array is allocated before the first heap reading, so the result counts only
        // what the messages allocate beyond their own objects, and no regrowth disturbs it.
        kept.reserve(Kept);
        const size_t before = mallinfo2().uordblks;
        for (int i = 0; i < Kept; ++i) {
            kept.emplace_back().Unpack(body);
            benchmark::DoNotOptimize(kept.back().GetBit(39));
        }
        // Growth of 2,000,000 bytes over 1000 answers gives 2000 per answer. Each iteration
        // overwrites the value, so the last one is reported.
        perAnswer = double(mallinfo2().uordblks - before) / Kept;
    }
    state.counters["heap_bytes"] = perAnswer;
    state.counters["wire_bytes"] = double(body.size());
}
BENCHMARK(BM_KeptAnswerBytes)->Iterations(20);

// What a pack and an unpack must do at the least: write the message's bytes once and read them
// once.
void BM_TwoMemcpyOfTheMessage(benchmark::State &state)
{
    TIsoZUV source;
    fillAnswer(source);
    const QByteArray wire = source.Pack(2);
    std::vector<char> first(size_t(wire.size())), second(size_t(wire.size()));
    for (auto _ : state) {
        std::memcpy(first.data(), wire.constData(), first.size());
        // Makes the compiler treat the first copy as seen from outside, so it cannot drop it or
        // merge it with the second.
        benchmark::ClobberMemory();
        std::memcpy(second.data(), first.data(), second.size());
        benchmark::DoNotOptimize(second.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::to_string(wire.size()) + " bytes");
}
BENCHMARK(BM_TwoMemcpyOfTheMessage);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    PerIterationReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // A benchmark left out by the command line's filter has no entry, and then the closing line is
    // not printed.
    const auto pack = reporter.perIteration.find("BM_PackInquiryAnswer");
    const auto unpack = reporter.perIteration.find("BM_UnpackInquiryAnswer");
    const auto copies = reporter.perIteration.find("BM_TwoMemcpyOfTheMessage");
    if (pack != reporter.perIteration.end() && unpack != reporter.perIteration.end() &&
        copies != reporter.perIteration.end()) {
        // None of the three sets a unit, so their times are in nanoseconds; a Unit on one of them
        // would falsify the sum. With 2000 + 3000 ns the line says 200000 per second, and with
        // copies of 50 ns, 100 times.
        const double pair = pack->second + unpack->second; // ns
        std::printf("pack + unpack: %.0f per second, %.0f times two memcpys of the same bytes\n",
                    1e9 / pair, pair / copies->second);
    }
    return 0;
}
