// The console's start-up beside a bare Qt main window, each as a process of its own.
//
// The program re-executes itself as "--child console FOLDER" to run the console's whole start-up
// (automatic sign-in, a 1000-device tree file, the main window and its dialogs) in FOLDER; the bare
// side is shell_start_up_bare_window next to it, an empty QMainWindow of the same size linked
// against Qt Widgets alone. Each child makes its own application object on the offscreen platform,
// shows its window, waits for the first moment the event loop would block (everything posted at
// start-up handled, the window painted), closes the window and exits normally. The parent times
// each child from spawn to exit and reads its peak resident set and its page faults from the
// kernel's accounting of the finished process, alternating console and bare runs after one warm-up
// of each, and prints minimum and median of both and their ratio. Page faults (pages touched for the
// first time) track the time closely on a virtual machine and vary far less from run to run; the
// children's CPU time (user and system) is what a machine busy with other work inflates least.
//
// A third child, "all", runs the console on past its first idle moment until the window has made every
// device panel registered for start-up (it makes them one by one once shown) and then closes: the
// time until the console is complete, reported beside the targets.
//
// Targets: the console's median wall time at most 3 times the bare window's, its peak memory at
// most 100 MiB. The program exits 1 when a child fails; it does not judge the figures.
//
// Usage: shell_start_up_benchmark [--runs N]

#include "close_at_first_idle.h"
#include "shell/app/start_up.h"
#include "shell/app/t_form1.h"
#include "shell/core/dev_node_record.h"
#include "shell/core/device_tree.h"
#include "shell/core/device_tree_file.h"
#include "shell/core/user_accounts.h"
#include "shell/core/user_file.h"
#include "shell/core/user_password.h"
#include "toolbox/widgets/console_application.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QTreeWidget>

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace orvik;

constexpr int kFreqPoints = 20;
constexpr int kDevicesPerFreqPoint = 50;
constexpr int kExitWrongTree = 3;
constexpr int kExitNoSignIn = 4;

// Registered device types, those made at start-up and those made on first selection alike.
constexpr std::array<std::uint8_t, 12> kDeviceTypes{0x63, 0x62, 0x65, 0x67, 0x70, 0x79,
                                                    0x86, 0x90, 0x4A, 0x4C, 0x9A, 0x80};

// ---- children ------------------------------------------------------------------------------------

int countDevices(const QTreeWidget *tree)
{
    int devices = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        devices += tree->topLevelItem(i)->childCount();
    return devices;
}

// untilPanelsMade: wait, past the first idle moment, until every device panel registered for start-up
// has been made (the window makes them one by one once shown), then close at the next idle moment.
int runConsoleChild(int argc, char **argv, const QString &folder, bool untilPanelsMade)
{
    ConsoleApplication app(argc, argv);
    QDir::setCurrent(folder);
    TConsoleSession session(QDir::currentPath());
    if (!session.Start())
        return kExitNoSignIn;
    TForm1 *window = session.MainWindow();
    if (countDevices(window->TreeView1) != kFreqPoints * kDevicesPerFreqPoint)
        return kExitWrongTree;
    if (!untilPanelsMade) {
        bench::CloseAtFirstIdle(window);
    } else {
        auto *watch = new QTimer(window);
        watch->setInterval(1);
        QObject::connect(watch, &QTimer::timeout, window, [watch, window] {
            if (window->PanelsPending())
                return;
            watch->stop();
            bench::CloseAtFirstIdle(window);
        });
        watch->start();
    }
    return session.Run();
}

// ---- the data folder -----------------------------------------------------------------------------

bool writeUserFile(const QString &folder)
{
    TUserFile users;
    users.UserNames[0].setText("bench");
    users.Passwords[0] = MakePasswordDigest(QStringLiteral("bench-password"));
    users.Levels[0] = TUserFile::kAdminLevel;
    users.UserCount = 1;
    users.LastUser = 0;
    users.AutoSignIn = 1;
    UserAccounts accounts(QDir(folder).filePath(QLatin1String(kUserFileName)));
    accounts.image() = users;
    return accounts.save() == ProtectedFile::WriteResult::Written;
}

bool writeTreeFile(const QString &folder)
{
    DevTree tree;
    for (int f = 0; f < kFreqPoints; ++f) {
        DevTreeNode point;
        point.record.type = TDevNodeRecord::kFreqPointType;
        point.record.setName(QStringLiteral("Frequency point %1").arg(f + 1));
        for (int d = 0; d < kDevicesPerFreqPoint; ++d) {
            DevTreeNode device;
            device.record.type = kDeviceTypes[std::size_t(f * kDevicesPerFreqPoint + d) % kDeviceTypes.size()];
            device.record.setName(QStringLiteral("Device %1-%2").arg(f + 1).arg(d + 1));
            device.record.setIp(QStringLiteral("10.%1.%2.%3").arg(f + 1).arg(d / 200).arg(d % 200 + 1));
            device.record.port = 5000;
            point.children.push_back(device);
        }
        tree.push_back(std::move(point));
    }
    return DeviceTreeFile(folder).save(tree) == ProtectedFile::WriteResult::Written;
}

// ---- the parent ----------------------------------------------------------------------------------

struct RunResult {
    double wallMs = 0;
    long peakKiB = 0; // ru_maxrss of the finished child
    long pageFaults = 0; // ru_minflt: pages the child touched first, a figure less noisy than time
    double cpuMs = 0; // user and system time of the child: what a busy machine does not inflate much
    int status = -1;
};

// args[0] is the program to run.
RunResult runChild(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);

    RunResult result;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0)
        return result;
    if (pid == 0) {
        // The offscreen platform's chatter is not part of the figures.
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid)
        return result;
    const auto end = std::chrono::steady_clock::now();
    result.wallMs = std::chrono::duration<double, std::milli>(end - start).count();
    result.peakKiB = usage.ru_maxrss;
    result.pageFaults = usage.ru_minflt;
    result.cpuMs = (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) * 1000.0 +
                   (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) / 1000.0;
    result.status = status;
    return result;
}

bool succeeded(const RunResult &run)
{
    return WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void describeFailure(const char *side, const RunResult &run)
{
    if (WIFEXITED(run.status))
        std::fprintf(stderr, "%s child failed: exit code %d\n", side, WEXITSTATUS(run.status));
    else if (WIFSIGNALED(run.status))
        std::fprintf(stderr, "%s child failed: signal %d\n", side, WTERMSIG(run.status));
    else
        std::fprintf(stderr, "%s child could not be run\n", side);
}

int runParent(int runs)
{
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/orvik-start-up-XXXXXX"));
    if (!root.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const QString data = root.filePath(QStringLiteral("data"));
    const QString config = root.filePath(QStringLiteral("config"));
    const QString share = root.filePath(QStringLiteral("share"));
    for (const QString &folder : {data, config, share})
        QDir().mkpath(folder);
    if (!writeUserFile(data) || !writeTreeFile(data)) {
        std::fprintf(stderr, "cannot write the user file or the tree file in %s\n", qPrintable(data));
        return 1;
    }

    // Both children see the same environment; the developer's own settings stay untouched.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("XDG_CONFIG_HOME", config.toLocal8Bit().constData(), 1);
    ::setenv("XDG_DATA_HOME", share.toLocal8Bit().constData(), 1);

    std::array<char, 4096> selfPath{};
    const ssize_t length = ::readlink("/proc/self/exe", selfPath.data(), selfPath.size() - 1);
    if (length <= 0) {
        std::fprintf(stderr, "cannot find this program's own file\n");
        return 1;
    }
    const std::string self(selfPath.data(), std::size_t(length));
    const std::string bareWindow = self.substr(0, self.rfind('/') + 1) + "shell_start_up_bare_window";
    if (::access(bareWindow.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "cannot find %s\n", bareWindow.c_str());
        return 1;
    }
    const std::vector<std::string> console{self, "--child", "console", data.toStdString()};
    const std::vector<std::string> consoleAll{self, "--child", "console-all", data.toStdString()};
    const std::vector<std::string> bare{bareWindow};

    // One warm-up of each (first settings file, font and plugin caches), then the counted runs in turn.
    for (const auto *args : {&console, &consoleAll, &bare}) {
        const RunResult warm = runChild(*args);
        if (!succeeded(warm)) {
            describeFailure(args == &bare ? "bare" : "console", warm);
            return 1;
        }
    }
    std::vector<double> consoleMs, bareMs, ratios, consoleFaults, bareFaults, consoleCpu, bareCpu, allMs, allCpu;
    long consolePeak = 0, barePeak = 0, allPeak = 0;
    for (int i = 0; i < runs; ++i) {
        const RunResult c = runChild(console);
        const RunResult b = runChild(bare);
        const RunResult a = runChild(consoleAll);
        if (!succeeded(c) || !succeeded(b) || !succeeded(a)) {
            describeFailure(succeeded(b) ? "console" : "bare", !succeeded(c) ? c : !succeeded(b) ? b : a);
            return 1;
        }
        allMs.push_back(a.wallMs);
        allCpu.push_back(a.cpuMs);
        allPeak = std::max(allPeak, a.peakKiB);
        consoleMs.push_back(c.wallMs);
        bareMs.push_back(b.wallMs);
        ratios.push_back(c.wallMs / b.wallMs);
        consoleFaults.push_back(double(c.pageFaults));
        bareFaults.push_back(double(b.pageFaults));
        consoleCpu.push_back(c.cpuMs);
        bareCpu.push_back(b.cpuMs);
        consolePeak = std::max(consolePeak, c.peakKiB);
        barePeak = std::max(barePeak, b.peakKiB);
    }

    const double consoleMedian = median(consoleMs);
    const double bareMedian = median(bareMs);
    std::printf("start-up to the first idle moment and exit, %d runs each after one warm-up "
                "(%d frequency points x %d devices)\n",
                runs, kFreqPoints, kDevicesPerFreqPoint);
    std::printf("%-8s %12s %12s %14s %16s %14s\n", "", "min ms", "median ms", "median CPU ms", "peak RSS MiB",
                "page faults");
    std::printf("%-8s %12.1f %12.1f %14.1f %16.1f %14.0f\n", "console",
                *std::min_element(consoleMs.begin(), consoleMs.end()), consoleMedian, median(consoleCpu),
                double(consolePeak) / 1024.0, median(consoleFaults));
    std::printf("%-8s %12.1f %12.1f %14.1f %16.1f %14.0f\n", "bare", *std::min_element(bareMs.begin(), bareMs.end()),
                bareMedian, median(bareCpu), double(barePeak) / 1024.0, median(bareFaults));
    std::printf("%-8s %12.1f %12.1f %14.1f %16.1f   (until every start-up panel is made)\n", "all",
                *std::min_element(allMs.begin(), allMs.end()), median(allMs), median(allCpu),
                double(allPeak) / 1024.0);
    std::printf("ratio console/bare: %.2f (median of pairs %.2f); target at most 3\n", consoleMedian / bareMedian,
                median(ratios));
    std::printf("console peak memory: %.1f MiB (%.1f MiB with every start-up panel); target at most 100 MiB\n",
                double(consolePeak) / 1024.0, double(allPeak) / 1024.0);
    // A forked child starts as a copy of this process, so no child's figure can be below this one's.
    rusage own{};
    ::getrusage(RUSAGE_SELF, &own);
    std::printf("(peak memory floor: this process itself holds %.1f MiB)\n", double(own.ru_maxrss) / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0 && std::strcmp(argv[2], "console") == 0)
        return runConsoleChild(argc, argv, QString::fromLocal8Bit(argv[3]), false);
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0 && std::strcmp(argv[2], "console-all") == 0)
        return runConsoleChild(argc, argv, QString::fromLocal8Bit(argv[3]), true);
    int runs = 7;
    if (argc == 3 && std::strcmp(argv[1], "--runs") == 0)
        runs = std::clamp(std::atoi(argv[2]), 1, 100);
    else if (argc != 1) {
        std::fprintf(stderr, "usage: %s [--runs N]\n", argv[0]);
        return 2;
    }
    return runParent(runs);
}
