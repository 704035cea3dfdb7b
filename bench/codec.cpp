// Pack and unpack of a typical electricity inquiry answer of the host dialect.

#include "host/classIsoZUV.h"

#include <benchmark/benchmark.h>

namespace
{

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
    msg.SetBit(62, QByteArray(300, 'R'));
    msg.SetBit(63, "0100");
}

void BM_PackInquiryAnswer(benchmark::State &state)
{
    for (auto _ : state) {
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
    const QByteArray body = source.Pack(2).mid(2);
    for (auto _ : state) {
        TIsoZUV msg;
        msg.Unpack(body);
        benchmark::DoNotOptimize(msg.GetBit(39));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnpackInquiryAnswer);

} // namespace

BENCHMARK_MAIN();
