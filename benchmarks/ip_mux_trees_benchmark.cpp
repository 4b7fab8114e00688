// Filling the three program trees of the two-output remultiplexer panel from twelve full lists
// (128 programs of 4 streams each, every program routed to both outputs) served by the fake device
// in fragments, beside a bare QTreeWidget given the same rows in one batch, in one run. Prints the
// ratio at the end (target: at most 3).

#include "editors/programs/program_tree.h"
#include "panels/d79/d79_ip_multiplexer_panel.h"
#include "panels/d79/d79_ip_mux_device.h"
#include "support/fake_selection.h"
#include "support/test_env.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/settings/shared_timeouts.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace orvik;
using namespace orvik::test;

// Compares two ways of filling three trees from the same program lists. Before the benchmarks run,
// main loads the fake device with the fragmented replies and publishes it through g_device, which
// the panel's loop reads. The bare loop builds its items straight from memory, with no device
// involved. A reporter keeps each benchmark's time per iteration as the runs finish, and main
// divides the two afterwards.
constexpr int kBenchChannels = 12;
constexpr int kBenchPrograms = 128;

std::vector<TPrgInfo> BenchPrograms(int channel)
{
    std::vector<TPrgInfo> programs;
    for (int i = 0; i < kBenchPrograms; ++i)
        programs.push_back(IpMuxProgram(i, 3, "Channel " + QByteArray::number(channel) + " program " + QByteArray::number(i)));
    return programs;
}

// Points at a local of main, so it is valid only while main runs the benchmarks.
IpMuxDevice *g_device = nullptr;

void ServeFullLists(IpMuxDevice &device)
{
    for (int c = 1; c <= kBenchChannels; ++c)
        for (quint8 command : {quint8(0x03), quint8(0x08)}) {
            // Each channel's list is served under both commands, 24 replies in all, told apart by
            // a four-byte prefix: command 0x03 for channel 5 is 47 79 03 05.
            const QByteArray list = IpMuxListBytes(0x79, command, c, BenchPrograms(c));
            // Rounds up to pieces of at most 1000 bytes, not counting 8 bytes of the list: 2508
            // bytes leave 2500, and 3499 / 1000 gives 3 fragments.
            const int fragments = int((list.size() - 8 + 999) / 1000);
            QByteArray prefix = QByteArray::fromHex("4779") + char(command) + char(c);
            device.dev.replyMany(prefix, IpMuxFragments(list, fragments));
        }
}

void BM_PanelFillsThreeTrees(benchmark::State &state)
{
    FakeSelection selection(g_device->dev.ip(), g_device->dev.port(), 0x79);
    TfmD79 panel;
    panel.InitUI();
    panel.SetDevice(g_device->dev.ip(), g_device->dev.port());
    panel.SetActive(true);
    g_4outmux_timeout = 1000;
    for (auto _ : state) {
        panel.RefreshOutputA();
        panel.RefreshOutputB();
        for (int c = 1; c <= kBenchChannels; ++c) {
            // The channel is selected before each click, so that the twelve clicks work through
            // the twelve channels.
            panel.tvInputProgram->setCurrentItem(ChNodeByNumber(panel.tvInputProgram, c));
            panel.btnRefreshInputClick();
        }
        // A short list would make the fill look fast. The error also keeps this run out of the
        // reporter's map, so main prints no ratio.
        if (ChNodeByNumber(panel.tvInputProgram, kBenchChannels)->childCount() != kBenchPrograms
            || ChNodeByNumber(panel.tvOut2Program, kBenchChannels)->childCount() != kBenchPrograms)
            state.SkipWithError("a list did not arrive whole");
    }
}

void BM_BareTreeOneBatch(benchmark::State &state)
{
    QTreeWidget trees[3];
    // Built outside the timed loop, so only the making of tree items is measured.
    std::vector<std::vector<TPrgInfo>> lists;
    for (int c = 1; c <= kBenchChannels; ++c)
        lists.push_back(BenchPrograms(c));
    for (auto _ : state) {
        for (QTreeWidget &tree : trees) {
            tree.clear();
            // The whole branch is built detached, and the tree sees one insertion at
            // addTopLevelItem. Each tree gets 12 channels, 1536 programs and 15360 rows below the
            // root.
            auto *root = new QTreeWidgetItem(QStringList(QStringLiteral("Root")));
            for (int c = 0; c < kBenchChannels; ++c) {
                auto *channel = new QTreeWidgetItem(root, QStringList(QStringLiteral("CH%1").arg(c + 1)));
                for (const TPrgInfo &p : lists[size_t(c)]) {
                    auto *program = new QTreeWidgetItem(channel, QStringList(QString::fromLatin1(p.nameText())));
                    QList<QTreeWidgetItem *> rows;
                    for (int r = 0; r < 10; ++r)
                        rows.append(new QTreeWidgetItem(QStringList(QStringLiteral("row %1").arg(r))));
                    program->addChildren(rows);
                }
            }
            tree.addTopLevelItem(root);
            // Comes after the insertion because expanding an item that belongs to no tree has no
            // effect.
            root->setExpanded(true);
        }
    }
}

BENCHMARK(BM_BareTreeOneBatch)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
// Wall-clock time is used, so waiting for the device's replies counts as well as processor time.
BENCHMARK(BM_PanelFillsThreeTrees)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

class IpMuxRatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> msPerIteration;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // Aggregates and failed runs are skipped. The key is the bare function name, without the
        // suffixes that options such as MinTime add, so main can look it up. The time is per
        // iteration in the benchmark's own unit, milliseconds for both.
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                msPerIteration[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    orvik::test::isolateTestEnvironment();
    QApplication app(argc, argv);
    IpMuxDevice device(0x79);
    ServeFullLists(device);
    g_device = &device;
    IpMuxRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto bare = reporter.msPerIteration.find("BM_BareTreeOneBatch");
    const auto panel = reporter.msPerIteration.find("BM_PanelFillsThreeTrees");
    // Either entry can be absent, for instance when a benchmark filter selects only one side; the
    // last test avoids dividing by zero.
    if (bare != reporter.msPerIteration.end() && panel != reporter.msPerIteration.end() && bare->second > 0)
        std::printf("panel fill / bare fill = %.2f (%.1f ms vs %.1f ms; target <= 3)\n", panel->second / bare->second,
                    panel->second, bare->second);
    g_device = nullptr;
    return 0;
}
