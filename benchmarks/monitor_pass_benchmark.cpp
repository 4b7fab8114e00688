// One full pass of the presence monitor over a tree of devices on loopback (500 by default, any
// count with --devices=N): nine in ten answer their status query and alarm poll, the rest stay
// silent (--silent=N). Reports the pass time beside the floor that the monitor's own waits imply
// (10 ms between nodes plus the status query's time-out for each silent device), the split of the
// time over the floor (the exchanges with the fake devices, the hand-overs to the GUI thread, the
// work handed over, the sleeps past their time), and the GUI thread's longest stall while the pass
// ran: once over a host that only counts, once over the console's main window with its tree,
// report list and log file.
//
//   monitor_pass_benchmark                       500 devices, 50 silent
//   monitor_pass_benchmark --devices=5000        5000 devices, 500 silent

#include "shell/app/start_up.h"
#include "shell/app/t_form1_monitor_host.h"
#include "shell/app/t_form1.h"
#include "panels/base/dev_mange.h"
#include "shell/tree/dev_tree_item.h"
#include "support/test_env.h"
#include "shell/monitor/dev_warring_mange.h"
#include "shell/monitor/monitor_host.h"
#include "shell/monitor/sever_thread.h"
#include "toolbox/texts/device_types.h"
#include "toolbox/texts/language.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/time.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The tree's size, from the command line.
int g_devices = 500;
int g_silent = 50;
constexpr int kStatusTimeoutMs = 300; // the type-word query's own time-out
constexpr int kBetweenNodesMs = 10;
constexpr int kPort = 7400;

QString AddressOf(int i)
{
    return QStringLiteral("127.0.%1.%2").arg(1 + i / 200).arg(1 + i % 200);
}

// The fake devices answer 'G' 0x0F with a type-0x4A status record and 'G' 0x95 with an empty alarm
// list. One socket on the port, bound to every local address, answers for all of them.
// A request names its device by the address it was sent to (IP_PKTINFO), and the reply leaves
// from that address, so the console sees each device answer from its own address. Requests to a
// silent device's address, or from anywhere but loopback, get no answer. One socket and one
// receive per request: the fake's cost does not grow with the number of devices.
class Responders {
public:
    explicit Responders(int answering)
        : m_answering(answering)
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(m_fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
        timeval slice{0, 50000};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof slice);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(kPort);
        at.sin_addr.s_addr = htonl(INADDR_ANY);
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        m_thread = std::thread([this] { serve(); });
    }
    ~Responders()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool ready() const { return m_fd >= 0; }
    // Nanoseconds the fake spent from a request's arrival to its reply, over all requests.
    qint64 busyNs() const { return m_busyNs.load(); }
    qint64 requests() const { return m_requests.load(); }

private:
    // The device index of a loopback address 127.0.a.b as AddressOf gives it, or -1.
    static int DeviceAt(in_addr_t addressNet)
    {
        const std::uint32_t a = ntohl(addressNet);
        if ((a >> 24) != 127 || ((a >> 16) & 0xFF) != 0)
            return -1;
        const int hi = static_cast<int>((a >> 8) & 0xFF) - 1;
        const int lo = static_cast<int>(a & 0xFF) - 1;
        if (hi < 0 || lo < 0 || lo >= 200)
            return -1;
        return hi * 200 + lo;
    }

    void serve()
    {
        std::vector<unsigned char> status(38, 0);
        status[0] = 0x47;
        status[1] = 0x0F;
        status[2 + 4] = 0x4A;
        const unsigned char alarms[4] = {0x47, 0x95, 0x4A, 0x00};
        while (!m_stop) {
            unsigned char in[64];
            sockaddr_in from{};
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
            iovec io{in, sizeof in};
            msghdr msg{};
            msg.msg_name = &from;
            msg.msg_namelen = sizeof from;
            msg.msg_iov = &io;
            msg.msg_iovlen = 1;
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            const ssize_t n = ::recvmsg(m_fd, &msg, 0);
            if (n < 0)
                continue;
            QElapsedTimer spent;
            spent.start();
            const in_pktinfo *to = nullptr;
            for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
                if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO)
                    to = reinterpret_cast<const in_pktinfo *>(CMSG_DATA(c));
            }
            const int device = to ? DeviceAt(to->ipi_addr.s_addr) : -1;
            if (device < 0 || device >= m_answering || (ntohl(from.sin_addr.s_addr) >> 24) != 127)
                continue;
            const unsigned char *reply = nullptr;
            size_t length = 0;
            if (n >= 2 && in[0] == 0x47 && in[1] == 0x0F) {
                reply = status.data();
                length = status.size();
            } else if (n >= 2 && in[0] == 0x47 && in[1] == 0x95) {
                reply = alarms;
                length = sizeof alarms;
            } else {
                continue;
            }
            // The reply leaves from the address the request was sent to.
            in_pktinfo source{};
            source.ipi_spec_dst = to->ipi_addr;
            alignas(cmsghdr) char sendControl[CMSG_SPACE(sizeof(in_pktinfo))] = {};
            iovec out{const_cast<unsigned char *>(reply), length};
            msghdr answer{};
            answer.msg_name = &from;
            answer.msg_namelen = sizeof from;
            answer.msg_iov = &out;
            answer.msg_iovlen = 1;
            answer.msg_control = sendControl;
            answer.msg_controllen = sizeof sendControl;
            cmsghdr *c = CMSG_FIRSTHDR(&answer);
            c->cmsg_level = IPPROTO_IP;
            c->cmsg_type = IP_PKTINFO;
            c->cmsg_len = CMSG_LEN(sizeof source);
            std::memcpy(CMSG_DATA(c), &source, sizeof source);
            ::sendmsg(m_fd, &answer, 0);
            m_busyNs.fetch_add(spent.nsecsElapsed());
            m_requests.fetch_add(1);
        }
    }

    int m_answering;
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_busyNs{0};
    std::atomic<qint64> m_requests{0};
    std::thread m_thread;
};

class Host : public QObject, public orvik::MonitorHost {
public:
    std::vector<orvik::MonitorNode> nodes;
    int reports = 0;
    QMutex lock;

    int NodeCount() override { return static_cast<int>(nodes.size()); }
    std::optional<orvik::MonitorNode> ReadNode(int index) override { return nodes.at(static_cast<size_t>(index)); }
    void WriteNodeType(int, std::uint8_t) override {}
    void SetNodeImage(int, int) override {}
    void AppendReport(int, const QString &, int, std::uint16_t, const QString &) override { ++reports; }
    QMutex &TreeLock() override { return lock; }
};

// The GUI thread's longest gap between two ticks of a 1 ms timer until `done` holds; the thread
// runs its event loop meanwhile, as the console does.
template <typename Done>
qint64 LongestStallUntil(Done done)
{
    qint64 longest = 0;
    QElapsedTimer sinceTick;
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.restart());
        if (done())
            loop.quit();
    });
    sinceTick.start();
    tick.start();
    loop.exec();
    return longest;
}

// Processor time of the whole process (every thread), in seconds.
double ProcessSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The time over the floor, split: sleeps past their time, passing the tree lock, the exchanges
// (less the silent devices' time-outs, which are in the floor) with the thread's own work, the
// hand-overs to the GUI thread and the work done there. Milliseconds per pass.
void Report(benchmark::State &state, const orvik::TSeverThread &thread, qint64 stall, int online, int reports,
            double cpuSeconds)
{
    const double floor = (g_devices * kBetweenNodesMs + g_silent * kStatusTimeoutMs) / 1000.0;
    const orvik::MonitorPassTimes t = thread.LastPassTimes();
    const double pass = static_cast<double>(t.passUs) / 1e6;
    state.SetIterationTime(pass);
    state.counters["devices"] = g_devices;
    state.counters["pass_s"] = pass;
    state.counters["floor_s"] = floor;
    state.counters["over_floor_pct"] = (pass / floor - 1.0) * 100.0;
    state.counters["over_per_dev_ms"] = (pass - floor) * 1000.0 / g_devices;
    state.counters["gui_stall_ms"] = static_cast<double>(stall);
    state.counters["cpu_s"] = cpuSeconds;
    state.counters["online"] = online;
    state.counters["reports"] = reports;
    const double sleepFloorMs = static_cast<double>(g_devices) * kBetweenNodesMs;
    const double timeoutFloorMs = static_cast<double>(g_silent) * kStatusTimeoutMs;
    state.counters["x_sleep_ms"] = static_cast<double>(t.sleepUs) / 1000.0 - sleepFloorMs;
    state.counters["x_lock_ms"] = static_cast<double>(t.treeLockUs) / 1000.0;
    state.counters["x_exchange_ms"] = static_cast<double>(t.otherUs) / 1000.0 - timeoutFloorMs;
    state.counters["x_handover_ms"] = static_cast<double>(t.handOverUs) / 1000.0;
    state.counters["x_gui_work_ms"] = static_cast<double>(t.guiWorkUs) / 1000.0;
    state.counters["handovers"] = t.handOvers;
}

// The fake devices' own share: their time from a request's arrival to its reply, per request.
void ReportFake(benchmark::State &state, const Responders &responders)
{
    const qint64 requests = std::max<qint64>(responders.requests(), 1);
    state.counters["fake_us_per_request"] = static_cast<double>(responders.busyNs()) / 1000.0 / requests;
}

// The monitor alone, over a host that only counts.
void BM_MonitorPass(benchmark::State &state)
{
    Responders responders(g_devices - g_silent);
    if (!responders.ready()) {
        state.SkipWithError("could not bind the devices' port");
        return;
    }
    for (auto _ : state) {
        Host host;
        for (int i = 0; i < g_devices; ++i)
            host.nodes.push_back(orvik::MonitorNode{0x4A, 0, AddressOf(i), kPort});
        orvik::TDevMange online;
        orvik::TDevWarringMange alarms;
        orvik::TSeverThread thread(&host, &host);
        thread.SetOnlineList(&online);
        thread.SetAlarmTable(&alarms);
        const double cpu = ProcessSeconds();
        thread.start();
        const qint64 stall = LongestStallUntil([&] { return thread.PassesDone() >= 1; });
        thread.StopAndWait();
        Report(state, thread, stall, online.count(), host.reports, ProcessSeconds() - cpu);
        ReportFake(state, responders);
    }
}

// The console's main window with its device tree, report list and log file, as an operator has it.
void BM_MonitorPassWindow(benchmark::State &state)
{
    Responders responders(g_devices - g_silent);
    if (!responders.ready()) {
        state.SkipWithError("could not bind the devices' port");
        return;
    }
    QTemporaryDir folder;
    orvik::RegisterPanelsForSession();
    orvik::BuildDevList();
    for (auto _ : state) {
        orvik::GetDevMange()->Clear();
        auto window = std::make_unique<orvik::TForm1>(
            orvik::TSignedInUser{QStringLiteral("bench"), QStringLiteral("Admin"), false}, folder.path());
        window->SetAlarmSound(false);
        orvik::TDevNodeRecord point;
        point.type = orvik::TDevNodeRecord::kFreqPointType;
        point.setName(QStringLiteral("bench"));
        auto *top = new orvik::TDevTreeItem(point, orvik::kImageFreqPoint);
        window->TreeView1->addTopLevelItem(top);
        for (int i = 0; i < g_devices; ++i) {
            orvik::TDevNodeRecord record;
            record.type = 0x4A;
            record.setName(QStringLiteral("dev %1").arg(i));
            record.setIp(AddressOf(i));
            record.port = kPort;
            top->addChild(new orvik::TDevTreeItem(record));
        }
        window->show();
        // The window's first paint is the start-up's, not the monitor's.
        QEventLoop painted;
        QTimer::singleShot(0, &painted, &QEventLoop::quit);
        painted.exec();
        const double cpu = ProcessSeconds();
        orvik::TSeverThread *thread = window->Monitor();
        const qint64 stall = LongestStallUntil([&] { return thread->PassesDone() >= 1; });
        Report(state, *thread, stall, orvik::GetDevMange()->count(), window->ListView2->topLevelItemCount(),
               ProcessSeconds() - cpu);
        ReportFake(state, responders);
        // What one node's look-ups cost the GUI thread: the node count and the node at an index,
        // over every index of the tree.
        orvik::TTreeMonitorHost lookups(*window);
        QElapsedTimer spent;
        spent.start();
        int found = 0;
        for (int i = 0; i < lookups.NodeCount(); ++i)
            found += lookups.ReadNode(i) ? 1 : 0;
        state.counters["lookup_us_per_node"] = static_cast<double>(spent.nsecsElapsed()) / 1000.0 / std::max(found, 1);
        window->close();
    }
}

BENCHMARK(BM_MonitorPass)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_MonitorPassWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Takes --devices=N and --silent=N out of the arguments; false on a bad value.
bool TakeTreeSize(int &argc, char **argv)
{
    bool silentGiven = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        int *target = nullptr;
        const char *value = nullptr;
        if (std::strncmp(argv[i], "--devices=", 10) == 0) {
            target = &g_devices;
            value = argv[i] + 10;
        } else if (std::strncmp(argv[i], "--silent=", 9) == 0) {
            target = &g_silent;
            value = argv[i] + 9;
            silentGiven = true;
        }
        if (!target) {
            argv[kept++] = argv[i];
            continue;
        }
        char *end = nullptr;
        const long n = std::strtol(value, &end, 10);
        if (end == value || *end != '\0' || n < 0 || n > 50000)
            return false;
        *target = static_cast<int>(n);
    }
    argc = kept;
    argv[argc] = nullptr;
    if (!silentGiven)
        g_silent = g_devices / 10;
    return g_devices >= 1 && g_silent <= g_devices;
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen, with settings and data in a folder of its own, as the tests run.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!TakeTreeSize(argc, argv)) {
        std::fprintf(stderr, "usage: %s [--devices=N] [--silent=N] [benchmark options]\n", argv[0]);
        return 2;
    }
    orvik::test::isolateTestEnvironment();
    QApplication app(argc, argv);
    orvik::SetLanguage(orvik::kLanguageEnglish);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
