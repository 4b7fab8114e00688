// Echo-checked exchanges per second against the fake device, beside a raw sendto/recv ping-pong
// on one kept socket in the same run. An exchange opens and closes its own socket, so the gap
// between the two is the cost of that. Prints the ratio of the rates at the end.

#include "support/fake_device.h"
#include "toolbox/transport/exchange.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>

namespace {

orvik::test::FakeDevice *g_device = nullptr;

const std::array<std::uint8_t, 4> kRequest = {0x47, 0x4A, 0x01, 0x00};
const QByteArray kPayload(16, '\x5A');

void BM_EchoCheckedExchange(benchmark::State &state)
{
    const QString ip = g_device->ip();
    const int port = g_device->port();
    std::array<std::uint8_t, 64> reply{};
    for (auto _ : state) {
        if (!orvik::SendRequestCheckEcho(ip, port, kRequest, reply, 1000))
            state.SkipWithError("no echo");
        benchmark::DoNotOptimize(reply);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RawPingPongKeptSocket(benchmark::State &state)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    timeval tv{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(g_device->port());
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    std::array<std::uint8_t, 64> reply{};
    for (auto _ : state) {
        ::sendto(fd, kRequest.data(), kRequest.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
        if (::recv(fd, reply.data(), reply.size(), 0) < static_cast<ssize_t>(kRequest.size()))
            state.SkipWithError("no reply");
        benchmark::DoNotOptimize(reply);
    }
    ::close(fd);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_RawPingPongKeptSocket)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_EchoCheckedExchange)->UseRealTime()->MinTime(2.0);

// Console output as usual, plus the real time per iteration of each benchmark for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nsPerIteration;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                nsPerIteration[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    orvik::test::FakeDevice device;
    device.echoWith(QByteArray("G"), kPayload);
    g_device = &device;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto raw = reporter.nsPerIteration.find("BM_RawPingPongKeptSocket");
    const auto exchange = reporter.nsPerIteration.find("BM_EchoCheckedExchange");
    if (raw != reporter.nsPerIteration.end() && exchange != reporter.nsPerIteration.end() && exchange->second > 0) {
        const double ratio = raw->second / exchange->second;
        std::printf("exchange rate / raw rate = %.3f (%.0f vs %.0f exchanges per second; target >= 0.8)\n", ratio,
                    1e9 / exchange->second, 1e9 / raw->second);
    }
    g_device = nullptr;
    return 0;
}
