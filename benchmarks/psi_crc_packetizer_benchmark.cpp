// CRC-32 of MPEG-2 sections and section packetizing: the sliced CRC beside the plain
// byte-at-a-time table CRC in the same run, and TS packets built per second for 1 KiB sections.
#include "toolbox/psi/crc32_mpeg2.h"
#include "toolbox/psi/ts_packetizer.h"

#include <benchmark/benchmark.h>

#include <QtCore/QByteArray>

#include <random>

namespace {

// The seed is constant, so equal sizes give equal bytes and both CRC benchmarks hash the same
// data.
QByteArray randomBytes(qsizetype n)
{
    std::mt19937 rng(1);
    QByteArray b(n, '\0');
    for (char &c : b)
        c = char(rng());
    return b;
}

void BM_Crc32Sliced(benchmark::State &state)
{
    const QByteArray data = randomBytes(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(orvik::Crc32Mpeg2(data.constData(), data.size()));
    state.SetBytesProcessed(qint64(state.iterations()) * data.size());
}

void BM_Crc32Bytewise(benchmark::State &state)
{
    const QByteArray data = randomBytes(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(orvik::Crc32Mpeg2Bytewise(data.constData(), data.size()));
    state.SetBytesProcessed(qint64(state.iterations()) * data.size());
}

void BM_PacketizeSection(benchmark::State &state)
{
    const QByteArray section = randomBytes(state.range(0));
    // The section size stays the same through the run, so the packet count and the buffer are
    // worked out once, outside the timed loop.
    const qsizetype packets = orvik::SectionPacketCount(section.size());
    QByteArray out(packets * orvik::kTsPacketSize, '\0');
    quint8 counter = 0;
    for (auto _ : state) {
        // The returned counter goes into the next call, so packet numbering runs on from one
        // section to the next.
        counter = orvik::PacketizeSection(reinterpret_cast<quint8 *>(out.data()),
                                          reinterpret_cast<const quint8 *>(section.constData()),
                                          section.size(), 0x0010, counter);
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler treat the packet bytes as read, so the writes into the reused buffer
        // can't be dropped.
        benchmark::ClobberMemory();
    }
    // Counts the TS bytes produced, packet overhead included, whereas the CRC benchmarks count
    // input bytes.
    state.SetBytesProcessed(qint64(state.iterations()) * packets * orvik::kTsPacketSize);
    state.counters["packets/s"] =
        benchmark::Counter(double(state.iterations() * packets), benchmark::Counter::kIsRate);
}

// The appending form that callers use, with a fresh output array per section.
void BM_PacketizeSectionAppend(benchmark::State &state)
{
    const QByteArray section = randomBytes(state.range(0));
    const qsizetype packets = orvik::SectionPacketCount(section.size());
    quint8 counter = 0;
    for (auto _ : state) {
        // Declared inside the loop so that allocating the output is part of the measured time.
        QByteArray out;
        counter = orvik::PacketizeSection(out, section, 0x0010, counter);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["packets/s"] =
        benchmark::Counter(double(state.iterations() * packets), benchmark::Counter::kIsRate);
}

// Section with its CRC and its packets, as a NIT is sent.
void BM_CrcAndPacketize(benchmark::State &state)
{
    // The argument is the section size with its CRC: 1024 gives 1020 random bytes and 4 of CRC.
    QByteArray section = randomBytes(state.range(0) - 4);
    QByteArray out(orvik::SectionPacketCount(state.range(0)) * orvik::kTsPacketSize, '\0');
    QByteArray withCrc = section;
    // Room for the CRC is made before timing, so the append in the loop needn't reallocate.
    withCrc.reserve(section.size() + 4);
    quint8 counter = 0;
    for (auto _ : state) {
        // Cuts off the CRC of the previous pass. Without this the section would grow by 4 bytes
        // per iteration and outgrow out, which is sized for range(0) bytes.
        withCrc.resize(section.size());
        orvik::AppendCrc32Mpeg2(withCrc);
        counter = orvik::PacketizeSection(reinterpret_cast<quint8 *>(out.data()),
                                          reinterpret_cast<const quint8 *>(withCrc.constData()),
                                          withCrc.size(), 0x0010, counter);
        benchmark::DoNotOptimize(out.data());
    }
    // Counts section bytes with the CRC, not packet bytes, so this rate doesn't compare directly
    // with BM_PacketizeSection.
    state.SetBytesProcessed(qint64(state.iterations()) * state.range(0));
}

} // namespace

BENCHMARK(BM_Crc32Sliced)->Arg(1024)->Arg(64 * 1024);
BENCHMARK(BM_Crc32Bytewise)->Arg(1024)->Arg(64 * 1024);
BENCHMARK(BM_PacketizeSection)->Arg(1024);
BENCHMARK(BM_PacketizeSectionAppend)->Arg(1024);
BENCHMARK(BM_CrcAndPacketize)->Arg(1024);

BENCHMARK_MAIN();
