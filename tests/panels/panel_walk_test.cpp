// The conformance walk over every panel the registry makes: a panel writes only what it read from
// the device it is bound to. Each panel is made as the shell makes it (on a tab sheet, bound first to
// no port, set up, then bound to a node), reads device A (which answers everything), is bound to
// device B and presses every button that writes, then saves its configuration file as the shell's
// Local Save does. Nothing that reaches B, and no file, may carry A's bytes. A second pass lets B
// answer everything, then only some requests: a list the silent requests filled keeps its rows.
//
// The buttons come from the panel's own declaration (TfmDev::DeviceButtons): the kit marks the
// Get and Set buttons it owns, and a button's caption or its mark says what it does, so a new
// panel joins the walk by itself.

#include "toolbox/transport/device_job_state.h"
#include "panel_fixture.h"
#include "panels/panel_registry.h"
#include "support/panel_walk.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/widgets/block_binding.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QThreadPool>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace orvik {
namespace {

using test::WalkDevice;
using test::WalkSeams;

struct WalkedPanel {
    std::string panelClass;
    TPanelFactory factory;
};

std::vector<WalkedPanel> EveryPanelOfTheRegistry()
{
    std::vector<WalkedPanel> panels;
    for (const TPanelRegistration &row : PanelRegistrations())
        panels.push_back({row.panelClass, row.factory});
    for (const TBuiltinPanel &row : BuiltinPanels())
        panels.push_back({row.panelClass, row.factory});
    return panels;
}

// The panel on a tab sheet, as the shell makes it.
struct ShellSheet {
    explicit ShellSheet(TPanelFactory factory)
    {
        sheet = new QWidget(&pages);
        pages.addTab(sheet, QStringLiteral("Walked panel"));
        panel = factory(sheet);
        panel->setParent(sheet);
        TfmDev::Park(panel);
        panel->InitUI();
        panel->SetActive(false);
        (new QVBoxLayout(sheet))->addWidget(panel);
        panel->SetMainInterface(&reports);
    }
    // Selecting a node: the shell binds the panel and activates it.
    void bind(const WalkDevice &device)
    {
        panel->SetDevice(device.ip(), device.port());
        panel->SetActive(true);
        settle();
    }
    void pressReads() const
    {
        EXPECT_TRUE(test::PressButtons(panel->DeviceButtons(DeviceButtonRole::Reads))) << "a read did not settle";
    }
    void pressWrites() const
    {
        EXPECT_TRUE(test::PressButtons(panel->DeviceButtons(DeviceButtonRole::Writes))) << "a write did not settle";
    }
    // Everything the last press or call started has ended and reached the device.
    static void settle()
    {
        QString pending;
        EXPECT_TRUE(test::WaitUntilSettled(test::kConditionWaitMs, &pending)) << "still under way: " << pending.toStdString();
    }

    QTabWidget pages;
    QWidget *sheet = nullptr;
    TfmDev *panel = nullptr;
    test::ReportRecorder reports;
};

class PanelWalkTest : public ::testing::TestWithParam<WalkedPanel>
{
protected:
    void SetUp() override { SetLanguage(kLanguageEnglish); }

    void expectNothingOfA(const WalkDevice &b, WalkSeams &seams, const char *when)
    {
        ShellSheet::settle();
        const std::string found = test::FindingsOfA(b, seams, when);
        EXPECT_TRUE(found.empty()) << found;
    }
};

// Every receive of the walk waits at most a short cap (WalkDevice), so a silent device costs little;
// the slowest panels have CTest entries of their own (tests/panels/CMakeLists.txt).
TEST_P(PanelWalkTest, WritesOnlyWhatItReadFromTheBoundDevice)
{
    QElapsedTimer clock;
    clock.start();
    WalkSeams seams;
    WalkDevice a(test::kWalkPatternA);
    WalkDevice b(test::kWalkPatternB);
    ShellSheet shell(GetParam().factory);
    TfmDev *panel = shell.panel;
    const int writers = int(panel->DeviceButtons(DeviceButtonRole::Writes).size());

    // Read device A.
    shell.bind(a);
    a.LearnBlocks(panel);
    a.ReadRounds([&] { shell.pressReads(); });

    // Bound to B, which says nothing: every write is refused or carries nothing of A.
    b.LearnBlocks(panel);
    b.BeSilent();
    shell.bind(b);
    if (!panel->findChildren<TBlockBinding *>().isEmpty()) {
        EXPECT_FALSE(panel->ReadStateLabel()->isHidden()) << "the panel does not say it has not read B";
    }
    shell.pressWrites();
    panel->SaveDevCfg(QDir(seams.folder()).filePath(QStringLiteral("local-save.cfg")));
    shell.settle();
    expectNothingOfA(b, seams, "B silent");
    const size_t silentDatagrams = b.device().requestCount();

    // B answers everything, then only some requests: the lists that the silent ones filled keep
    // their rows, and nothing of A reaches B.
    b.device().clearRequests();
    b.AnswerEverything();
    b.ReadRounds([&] { shell.pressReads(); });
    const auto full = test::ItemRowCounts(panel);
    b.AnswerOnly([](const QByteArray &request) { return (qHash(request) & 1) == 0; });
    b.ReadRounds([&] { shell.pressReads(); });
    const std::string lost = test::LostRows(full, test::ItemRowCounts(panel));
    EXPECT_TRUE(lost.empty()) << lost;
    shell.pressWrites();
    expectNothingOfA(b, seams, "B partly silent");

    std::printf("walk %-28s %2d writing buttons, %3zu datagrams to silent B, %5lld ms\n",
                GetParam().panelClass.c_str(), writers, silentDatagrams, static_cast<long long>(clock.elapsed()));
}

INSTANTIATE_TEST_SUITE_P(Registry, PanelWalkTest, ::testing::ValuesIn(EveryPanelOfTheRegistry()),
                         [](const ::testing::TestParamInfo<WalkedPanel> &info) { return info.param.panelClass; });

// The walk itself: the kit's buttons are declared, a panel says when it has not read its device,
// and the pattern check finds a write of A's bytes.
TEST(PanelWalkSelfTest, ThePatternCheckFindsARunOfTheReadBytes)
{
    const QByteArray read = QByteArray("\x47\x88\x03", 3) + test::kWalkPatternA.Pad(40);
    EXPECT_TRUE(test::kWalkPatternA.CarriedBy(QByteArray("\x47\x88\x04", 3) + read.mid(9, 6)));
    EXPECT_FALSE(test::kWalkPatternA.CarriedBy(QByteArray("\x47\x88\x04", 3) + read.mid(9, 3)));
    EXPECT_FALSE(test::kWalkPatternA.CarriedBy(QByteArray("\x47\x88\x04", 3) + test::kWalkPatternB.Pad(40)));
}

// A write that leaves after the press has returned (from a worker started by a queued call, after a
// read that waits out its time-out) has reached the device when the walk looks.
TEST(PanelWalkSelfTest, APressIsCheckedOnlyOnceItsLateWritesHaveLeft)
{
    test::FakeDevice device; // silent
    const QString ip = device.ip();
    const int port = device.port();
    QPushButton button(QStringLiteral("Set"));
    QObject::connect(&button, &QPushButton::clicked, &button, [&button, ip, port] {
        QMetaObject::invokeMethod(
            &button,
            [ip, port] {
                DeviceWorkPool().start([ip, port] {
                    const std::uint8_t read[] = {0x47, 0x01}, write[] = {0x47, 0x02};
                    std::uint8_t reply[8] = {};
                    SendRequestEx(ip, port, read, reply, 200);
                    SendRequestEx(ip, port, write, reply, 1);
                });
            },
            Qt::QueuedConnection);
    });
    ASSERT_TRUE(test::PressButtons({&button}));
    EXPECT_EQ(device.requests(), (std::vector<QByteArray>{QByteArray("\x47\x01", 2), QByteArray("\x47\x02", 2)}));
}

} // namespace
} // namespace orvik
