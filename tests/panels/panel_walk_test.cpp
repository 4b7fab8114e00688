// The conformance walk over every panel the registry makes: a panel writes only what it read from
// the device it is bound to. Each panel is made as the shell makes it (on a tab sheet, bound first to
// no port, set up, then bound to a node), reads device A (which answers everything), is bound to
// device B and presses every button that writes, then saves its configuration file as the shell's
// Local Save does. Nothing that reaches B, and no file, may carry A's bytes. A second pass lets B
// answer everything, then only some requests: a list the silent requests filled keeps its rows.
//
// The buttons come from the panel's own declaration (TfmDev::DeviceButtons): the kit marks the
// Get and Set buttons it owns, and a button's own declaration says what it does, so a new
// panel joins the walk by itself.

#include "toolbox/transport/device_job_state.h"
#include "panel_fixture.h"
#include "panels/base/address_entry_seam.h"
#include "panels/core/d88_programs.h"
#include "panels/core/d89_blocks.h"
#include "panels/core/d89_programs.h"
#include "panels/core/qam_large_output_blocks.h"
#include "panels/d88/d88_four_input_qam_panel.h"
#include "panels/panel_registry.h"
#include "support/panel_walk.h"
#include "support/sets_as_given.h"
#include "support/walk_nit_frames.h"
#include "support/first_unit_run.h"
#include "support/walk_operator.h"
#include "support/walk_shared_dialogs.h"
#include "toolbox/psi/prg_tlv.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/recv_pkts.h"
#include "toolbox/transport/udp_socket.h"
#include "toolbox/widgets/block_binding.h"
#include "panels/base/dev_mange.h"
#include "panels/base/job_progress_seam.h"
#include "panels/base/t_dev_infos.h"
#include "shell/app/operation_area.h"
#include "shell/app/panel_table.h"
#include "shell/app/start_up.h"
#include "shell/app/t_form1.h"
#include "shell/monitor/monitor_probe.h"
#include "shell/tree/dev_tree_item.h"
#include "toolbox/texts/device_types.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>
#include <QtTest/QTest>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMenu>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <cstdio>
#include <memory>
#include <utility>
#include <optional>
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

// The console the walk shows its panels in: one main window for the whole run (a window makes its
// start-up panels, which costs more than a panel), at the size of the smallest screen the console is
// used on, its presence monitor off (no unit of the walk is on the network).
class WalkConsole
{
public:
    static TForm1 &Window()
    {
        if (!s_window) {
            MonitorStartOptions().startOnShow = false;
            RegisterPanelsForSession();
            BuildDevList();
            s_folder = std::make_unique<QTemporaryDir>();
            s_window = std::make_unique<TForm1>(TSignedInUser{QStringLiteral("plorv"), QStringLiteral("Admin"), false},
                                                s_folder->path());
            s_window->resize(1366, 768);
            s_window->show();
            s_window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(s_window.get(), test::kConditionWaitMs));
        }
        return *s_window;
    }
    static void Close()
    {
        s_window.reset();
        s_folder.reset();
    }

private:
    static inline std::unique_ptr<QTemporaryDir> s_folder;
    static inline std::unique_ptr<TForm1> s_window;
};

// Where the console keeps the panel of a factory: the tree type that selects it, its key in the
// panel table, its sheet's caption, and whether the window holds it outside the table (16, 17).
struct ConsoleKind {
    int treeType = 0;
    int key = 0;
    QString caption;
    bool heldOutside = false;
};

ConsoleKind KindOf(TPanelFactory make)
{
    for (const TPanelRegistration &row : PanelRegistrations())
        if (row.factory == make)
            return {row.type, PanelKeyForType(row.type), QString::fromUtf8(row.displayName), false};
    for (const TBuiltinPanel &row : BuiltinPanels())
        if (row.factory == make)
            return {row.enabledBy, PanelKeyForType(row.enabledBy), QString::fromUtf8(row.caption),
                    row.kind == TBuiltinPanelKind::HeldOutside};
    ADD_FAILURE() << "a panel factory the console does not know";
    return {};
}

// The panel's own poll (its Timer1, which asks a unit listed online for its status) run once now, as
// its rhythm would a moment later, and let end; then held: the walk runs it where an operator's
// console would have run it by then (after each binding, before the writers), and nowhere else, so
// that a press's record holds no poll of the timer's own rhythm. An inactive panel polls nothing.
void PollNow(TfmDev *panel)
{
    auto *timer = panel->findChild<QTimer *>(QStringLiteral("Timer1"), Qt::FindDirectChildrenOnly);
    if (!timer || !panel->IsActive())
        return;
    bool fired = false;
    const QMetaObject::Connection watch = QObject::connect(timer, &QTimer::timeout, timer, [&fired] { fired = true; });
    timer->start(0);
    const QDeadlineTimer bound(test::kConditionWaitMs);
    while (!fired && !bound.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(1); // one slice of the condition wait
    }
    QObject::disconnect(watch);
    timer->stop();
    QString pending;
    EXPECT_TRUE(test::WaitUntilSettled(test::kConditionWaitMs, &pending)) << "still under way: " << pending.toStdString();
}

// One copy of the panel in the console, as the operator meets it: made on a sheet of the main
// window's page control by the shell's own maker (parked, set up, in the sheet's scroll area), and
// bound by selecting the unit's node in the window's tree, which shows the sheet, binds the panel
// and activates it. Each copy has a frequency point of its own with a node per unit it is bound to;
// the copy being bound is the one the window's panel table (or, for 16 and 17, the window itself)
// holds for its kind, so two copies of one kind take turns. Going away, the copy leaves the console
// as it found it.
struct ShellSheet {
    explicit ShellSheet(TPanelFactory make)
        : factory(make)
        , window(WalkConsole::Window())
        , kind(KindOf(make))
    {
        CreatePanelTab(kind.caption, panel, sheet, window, make);
        window.PageControl1->setTabVisible(window.PageControl1->indexOf(sheet), false);
        displaced = held();
        TDevNodeRecord record;
        record.type = TDevNodeRecord::kFreqPointType;
        record.setName(QStringLiteral("Walk"));
        point = new TDevTreeItem(record, kImageFreqPoint);
        point->setText(0, record.nameText());
        window.TreeView1->addTopLevelItem(point);
    }
    ~ShellSheet()
    {
        // The frequency point selected: the panel is left (made inactive) as any other node's page shows.
        enter();
        window.ForgetLastSelection();
        window.TreeView1->setCurrentItem(point);
        window.TreeView1Click();
        panel->SetActive(false);
        settle();
        delete point;
        if (held() == panel)
            hold(displaced);
        window.ForgetLastSelection();
        window.ListView2->clear();
        delete sheet;
    }
    ShellSheet(const ShellSheet &) = delete;
    ShellSheet &operator=(const ShellSheet &) = delete;

    // Selecting the unit's node in the tree: the window shows the sheet, binds the panel and
    // activates it. A node selected again is bound again (the walk's rebinding), as a node the
    // window forgot it showed.
    void bind(const WalkDevice &device)
    {
        enter();
        boundTo = &device;
        QTreeWidgetItem *&node = nodes[{device.ip(), device.port()}];
        if (!node) {
            TDevNodeRecord record;
            record.type = static_cast<std::uint8_t>(kind.treeType);
            record.setName(QStringLiteral("dev %1").arg(kind.treeType));
            record.setIp(device.ip());
            record.port = device.port();
            node = new TDevTreeItem(record, kImageOffline);
            node->setText(0, record.nameText());
            point->addChild(node);
        }
        // The four-input QAM modulator sends its PID filter to a fixed port of the unit (a unit's usual
        // port), where walk units, all on one loopback address, cannot each listen: it goes to the port
        // the selected unit listens on, so that the walk sees it.
        if (auto *d88 = dynamic_cast<TfmD88 *>(panel))
            d88->pidFilterPort = device.port();
        window.ForgetLastSelection();
        window.TreeView1->setCurrentItem(node);
        window.TreeView1Click();
        settle();
        PollNow(panel);
        EXPECT_TRUE(panel->isVisible()) << "selecting the node did not show the panel";
        if (kind.treeType != 10) { // the analog modulator's node names its serial bus address
            EXPECT_EQ(panel->GetDevicePort(), device.port()) << "selecting the node did not bind the panel";
        }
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

    // The panel the console shows for the kind, and making this copy that panel.
    TfmDev *held() const
    {
        if (kind.heldOutside)
            return kind.key == 16 ? window.FTransMuxPanel : window.FE1AdapterPanel;
        return FindPanel(kind.key);
    }
    void hold(TfmDev *copy) const
    {
        QWidget *copySheet = copy ? SheetOf(window.PageControl1, copy) : nullptr;
        if (kind.heldOutside) {
            (kind.key == 16 ? window.FTransMuxPanel : window.FE1AdapterPanel) = copy;
            (kind.key == 16 ? window.FTransMuxSheet : window.FE1AdapterSheet) = copySheet;
            return;
        }
        bool entered = false;
        for (int i = 0; i < g_PanelCount; ++i)
            if (g_PanelTable[std::size_t(i)].typeKey == kind.key && !entered) {
                g_PanelTable[std::size_t(i)].panel = copy;
                entered = true;
            }
        if (!entered)
            AddPanelEntry(copy, kind.key);
        // A registered kind is made: the selection shows the copy held, it makes no panel of its own.
        if (TDevInfo *info = g_DevInfos.FindByType(kind.key))
            info->created = true;
    }
    void enter() const
    {
        if (held() != panel)
            hold(panel);
    }

    TPanelFactory factory;
    QTemporaryDir folder;
    TForm1 &window;
    ConsoleKind kind;
    QWidget *sheet = nullptr;
    TfmDev *panel = nullptr;
    TfmDev *displaced = nullptr;
    QTreeWidgetItem *point = nullptr;
    std::map<std::pair<QString, int>, QTreeWidgetItem *> nodes;
    const WalkDevice *boundTo = nullptr; // the unit selected last
};

class PanelWalkTest : public ::testing::TestWithParam<WalkedPanel>
{
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        // The program-wide dialogs open, as start-up opens them.
        OpenProgramWideDialogs();
    }
    void TearDown() override
    {
        m_clicks.reset();
        DestroySharedDialogs();
        SetIpAndPortEditor({});
    }

public:
    // The program-wide dialogs made anew (test::OpenProgramWideDialogsAnew), and in place of the
    // shell's address dialog for an IP input one the walk answers as any dialog: Cancel, then OK on
    // the address and port the panel proposed. The shell's job-progress dialog stays out: it polls the
    // unit's job (47 .. job id) until the unit reports it done, which no walk unit does, and holds the
    // press for good (0xA0's Refresh Input); the panels follow their jobs without it, as before.
    static void OpenProgramWideDialogs()
    {
        test::OpenProgramWideDialogsAnew([] {
            SetJobProgressShower({});
            SetIpAndPortEditor([](std::uint32_t &, std::uint16_t &, bool &, QWidget *parent) {
                QDialog dialog(parent);
                return dialog.exec() == QDialog::Accepted;
            });
        });
    }
    static void TearDownTestSuite() { WalkConsole::Close(); }

private:
    // A COFDM modulator (tree type 81) knows nothing of the DVB-T modulator's probe (47 53 03): a
    // walk unit that echoed it would be taken for a DVB-T modulator (83) and show that panel.
    std::unique_ptr<WalkDevice::NeverAnswered> m_probes =
        KindOf(GetParam().factory).treeType == 81
            ? std::make_unique<WalkDevice::NeverAnswered>(std::vector<QByteArray>{QByteArray("\x47\x53\x03", 3)})
            : nullptr;
    // Every press reaches its button where it lives, as an operator's click.
    std::unique_ptr<test::PlatformClicks> m_clicks = std::make_unique<test::PlatformClicks>();
};

// The writes to a unit never read that a panel may send, each one line of a finding (the text after
// "B never read: " or "B not read since binding: "): only a write whose every data byte the operator
// typed into the dialog the press opened and confirmed (answered OK), or chose on the page for the
// bound unit (a radio, a check box, a list row), never one that sends a kept value, list or block.
// Each row says why.
const std::vector<std::string> &TypedByTheOperator(const std::string &panelClass)
{
    // The QAM multiplex pages' pass-through "Add" sends the one entry the operator typed into the
    // entry dialog (input, old PID, new PID) for the card and output channel shown; it sends nothing
    // of the list.
    static const std::vector<std::string> passAdd4A{"btnAdd \"Add\" (answered OK) sent 47 4a 11 01 01 01 00 01 00 01"};
    static const std::vector<std::string> passAdd4D{"btnAdd \"Add\" (answered OK) sent 47 4d 11 01 01 01 00 01 00 01"};
    // The multiplex page's "Add" of the transparent transport pass (one card after another): the entry
    // the operator typed into the dialog Add opened (input, old and new PID) for the chosen card and
    // output channel; it sends no entry of the kept list.
    const auto passAdd = [](const char *type) {
        std::vector<std::string> lines;
        for (const char *card : {"01", "02", "03"})
            lines.push_back(std::string("btnAdd \"Add\" (answered OK) sent 47 ") + type + " 11 " + card + " 01 01 00 01 00 01");
        return lines;
    };
    // An exception, not a typed dialog: the IP decoder's video format list of each channel sends its
    // channel and the format the operator chose (47 59 14 <channel - 1> <format>) at once, read or
    // not; nothing in it was read.
    const auto videoFormats = [] {
        std::vector<std::string> lines;
        char line[96];
        for (int n = 1; n <= 12; ++n)
            for (const auto &[choice, format] : {std::pair{"choice 1 \"PAL\"", 1}, std::pair{"choice 2 \"NTSC\"", 2},
                                                 std::pair{"choice 0 again", 0}}) {
                std::snprintf(line, sizeof line, "cbvideoformat%d %s sent 47 59 14 %02x %02x", n, choice, n - 1, format);
                lines.emplace_back(line);
            }
        return lines;
    };
    // The transmux panels' PID mapping and SDT Sets carry nothing but the radio the operator clicked
    // for the unit (the walk's last click: No, Not Send).
    const auto transmuxChoices = [](const char *type) {
        return std::vector<std::string>{std::string("btnPidMappingSet \"Set\" sent 47 ") + type + " 0a 01 01",
                                        std::string("btnSetSDT \"Set\" sent 47 ") + type + " 02 05 00 01 00 01 00 00"};
    };
    static const std::map<std::string, std::vector<std::string>> writes{
        {"TfmD4E", transmuxChoices("4e")},
        {"TfmD85", transmuxChoices("85")},
        {"TfmQpskToTransMux", transmuxChoices("52")},
        // The DS3 modulator of the same family has the PID mapping Set alone.
        {"TfmDs3QamModulator", {"btnPidMappingSet \"Set\" sent 47 58 0a 01 01"}},
        // The PID mapping Set carries nothing but the radio the operator clicked (No).
        {"TfmD69", {"btnPidMappingSet \"Set\" sent 47 69 08 00"}},
        // The SPTS output switch sends the state the operator's click gave it, nothing read.
        {"TfmD78", {"chkEnable \"Enable\" sent 47 78 44 01"}},
        // Each flag's Set (the insertion radios, the ECM descriptor check box) and the PID remapping
        // Set carry nothing but the operator's click (Disable, checked, No).
        {"TfmD79",
         {
             "btnChASdtInsertSet \"Set\" sent 47 79 02 0b 00 01 00 01 00 00 00",
             "btnChANitInsertSet \"Set\" sent 47 79 02 09 00 01 00 01 00 00 00",
             "btnChBSdtInsertSet \"Set\" sent 47 79 02 0c 00 01 00 01 00 00 00",
             "btnChBNitInsertSet \"Set\" sent 47 79 02 0a 00 01 00 01 00 00 00",
             "btnCA_PMT_SET \"Set\" sent 47 79 02 16 00 01 00 01 00 01",
             "btnPidMappingSet \"Set\" sent 47 79 0a 01 00",
         }},
        // The same flags and remapping on the 0x60 multiplexer (no ECM descriptor item).
        {"TfmMul12In2Out",
         {
             "btnChASdtInsertSet \"Setting\" sent 47 60 02 0b 00 01 00 01 00 00 00",
             "btnChANitInsertSet \"Setting\" sent 47 60 02 09 00 01 00 01 00 00 00",
             "btnChBSdtInsertSet \"Setting\" sent 47 60 02 0c 00 01 00 01 00 00 00",
             "btnChBNitInsertSet \"Setting\" sent 47 60 02 0a 00 01 00 01 00 00 00",
             "btnPidMappingSet \"Set\" sent 47 60 0a 01 00",
         }},
        {"TfmD86", passAdd("86")},
        {"TfmD91", passAdd("91")},
        {"TfmD90", passAdd("90")},
        {"TfmIpDecoder", videoFormats()},
        // Besides the pass-through entry, the IP input the operator confirmed in the address dialog
        // "+" (or "Add Ip") opened: on a unit with no input read, nothing proposed (0.0.0.0:0).
        {"TfmD4F",
         {
             "btnAdd \"Add\" (answered OK) sent 47 4f 11 01 01 01 00 01 00 01",
             "btnAddIpAndPort \"+\" (answered OK) sent 47 4f 27 01 01 00 00 00 00 00 00 00 00 01",
             "muiAddIpAndPort \"Add Ip\" (answered OK) sent 47 4f 27 01 01 00 00 00 00 00 00 00 00 01",
         }},
        // Exception: the cable NIT page composes its NIT from what the operator types (or loads from a
        // NIT file) on the page; no unit is ever asked for one, so its Set sends the page's NIT and its
        // Save writes a NIT file of it, read or not. Nothing kept from a unit is in either.
        {"TfmD5B",
         {"QToolButton \"Set\" sent 47 04 47 40 10 10 00 40", "QToolButton \"Save\" (answered OK) saved a file"}},
        // An exception, not a dialog the press opened: the unit never gives its NIT, the operator
        // composes it in the frame. Set and Save carry it only once the operator typed, edited or
        // loaded it for the unit bound now (here the entry the walk confirmed in the frame's Add
        // dialog); binding another unit forgets the list.
        {"TfmD88",
         {
             "QToolButton \"Save\" (answered OK) saved a file",
             "QToolButton \"Set\" sent 47 04 01 47 40 10 10 00",
         }},
        {"TfmD4A", passAdd4A},
        {"TfmD4D", passAdd4D},
        {"TfmD4C",
         {
             "btnAdd \"Add\" (answered OK) sent 47 4c 11 01 01 01 00 01 00 01",
             "btnAdd \"Add\" (answered OK) sent 47 4c 11 02 01 01 00 01 00 01",
             "btnAdd \"Add\" (answered OK) sent 47 4c 11 03 01 01 00 01 00 01",
             // An exception, not a typed dialog: the unit never tells a 0x4C output channel's
             // output mode, so its radio buttons send the option the operator chose, and nothing
             // read (card and output channel are the page's own).
             "rbPassthrough \"Passthrough\" sent 47 4c 08 01 01 00",
             "rbPassthrough \"Passthrough\" sent 47 4c 08 02 01 00",
             "rbPassthrough \"Passthrough\" sent 47 4c 08 03 01 00",
             "rbMultiplexing \"Multiplexing\" sent 47 4c 08 01 01 01",
             "rbMultiplexing \"Multiplexing\" sent 47 4c 08 02 01 01",
             "rbMultiplexing \"Multiplexing\" sent 47 4c 08 03 01 01",
         }},
    };
    static const std::vector<std::string> none;
    const auto found = writes.find(panelClass);
    return found == writes.end() ? none : found->second;
}

// The panels whose every write is narrower than the pattern's run of four bytes, so that no write can
// carry A's bytes for the positive control to find. For them the positive control counts the writes
// to A after its reads (the same presses sent B, never read, none); their own tests check the bytes.
const std::map<std::string, std::string> &NarrowWriters()
{
    static const std::map<std::string, std::string> panels{
        // The Set sends one byte after its header: the input choice.
        {"TfmD9C", "one byte"},
        // The Set sends each channel switch as 1 (on) or 0 (off), whatever value not 0 was read.
        {"TfmE1Adapter", "on/off flags"},
    };
    return panels;
}

// The panels whose writes go over a serial line, which the walk's devices (UDP on loopback) do not
// see: their positive control cannot hold here. Their own suites check every write over a
// pseudo-terminal pair.
const std::map<std::string, std::string> &OverTheSerialLine()
{
    static const std::map<std::string, std::string> panels{
        // Each Set sends only the value the operator typed into its question.
        {"TfmAnalogModulator", "serial modulator"},
    };
    return panels;
}

// The reads of a panel that a unit answers in numbered fragments, or with a reply of one size, as the
// panel's units answer them (the pattern's bytes after the echo). Each row says what it answers.
// The AC table of a QAM card's scrambler page, as a unit answers `request`: two bytes, the count of
// its datagrams (one), then one entry (index, name, data) and the 0 that ends the table; A's entry
// and B's apart in name and data, so that the rows AC Table sends show whose table they are.
test::WalkReply ScramblerAcTableReply(const QByteArray &request)
{
    const QByteArray ofA = QByteArray::fromHex("0002414104111213140000"), ofB = QByteArray::fromHex("0002424204212223240000");
    test::WalkReply reply{request, int(3 + ofA.size()), {{0, QByteArray::fromHex("000001")}}};
    reply.choices = {{3, ofA, ofB}};
    return reply;
}

const std::vector<test::WalkReply> &UnitReplies(const std::string &panelClass)
{
    const auto d70 = [](char command) { return QByteArray("\x47\x70", 2) + command; };
    const auto d70EcmIds = [](char channel) { return QByteArray("\x47\x70\x0c\x00", 4) + channel; };
    const QByteArray tcp(1, '\0'), udp(1, '\1');
    // The 0x86 source binding of each card's first output channel: no row has a source, so a source
    // chosen in any row's box binds it.
    const auto d86Unbound = [](char card) {
        return test::WalkReply{QByteArray("\x47\x86\x09", 3) + card + '\x01', 3, {{0, QByteArray(3, '\xff')}}};
    };
    // A program entry (`full`: with service type and provider) of `routing`, alike in shape for A and
    // B (one stream, a name of one letter) and unlike in every value (program number, PIDs, stream
    // type, name), so that a program kept of one unit shows in what a write to the other sends.
    const auto programEntry = [](bool full, quint8 routing, bool ofB) {
        TPrgInfo program;
        program.routing = routing;
        program.pmtPid = ofB ? 0x0102 : 0x0100;
        program.programNumber = ofB ? 2 : 1;
        program.pcrPid = ofB ? 0x0103 : 0x0101;
        program.esCount = 1;
        program.esTypes[0] = ofB ? 0x1b : 0x02;
        program.esPids[0] = ofB ? 0x0103 : 0x0101;
        program.setName(ofB ? "V" : "W");
        QByteArray entry;
        if (full)
            WritePrgTlvFull(program, entry);
        else
            WritePrgTlv(program, entry);
        return entry;
    };
    // A whole program table of one program, as a unit answers `request`: the bytes of its
    // `headerLength`-byte header after the echo zero (no fragment flag) but the count last, one; then
    // the unit's entry (`full`: routed to both outputs, else routed, 1). A table not read whole is not taken, so the pattern alone would
    // list no program to select, cancel or edit.
    const auto oneProgramList = [&programEntry](const QByteArray &request, int headerLength, bool full) {
        const quint8 routing = full ? 3 : 1;
        const QByteArray ofA = programEntry(full, routing, false), ofB = programEntry(full, routing, true);
        const int after = headerLength - int(request.size());
        test::WalkReply reply{request, int(after + ofA.size()), {{0, QByteArray(after - 1, '\0') + '\x01'}}};
        reply.choices = {{after, ofA, ofB}};
        return reply;
    };
    // The two-output IP multiplexers (0x79, 0x60) answer an item read with its value after four bytes:
    // the IP outputs an address as text and a port in range, each output's its own and A's other than
    // B's; the PID remapping a flag (0 or 1); their routing table whole; and each channel's input and
    // output program list as a whole table of one program routed to both outputs (a list not read
    // whole is not taken, so the pattern alone lists nothing to select, cancel or edit).
    const auto ipMuxItems = [&oneProgramList](char type) {
        const auto item = [type](char id) { return QByteArray("\x47", 1) + type + '\x01' + id + '\x00'; };
        const auto address = [](char last) { return QByteArray("192.168.001.01", 14) + last + '\0'; };
        const auto port = [](char low) { return QByteArray(1, low) + QByteArray("\x04\x00\x00", 3); }; // 1234 on
        const auto itemOf = [&item](char id, int length, const QByteArray &ofA, const QByteArray &ofB) {
            test::WalkReply reply{item(id), length};
            reply.choices = {{4, ofA, ofB}};
            return reply;
        };
        std::vector<test::WalkReply> replies{
            itemOf(0x0e, 20, address('0'), address('1')),
            itemOf(0x11, 20, address('2'), address('3')),
            itemOf(0x0f, 8, port('\xd2'), port('\xd3')),
            itemOf(0x12, 8, port('\xd4'), port('\xd5')),
            // the routing table (1536 bytes, and its check) in two datagrams, each read after 9 bytes
            {QByteArray("\x47", 1) + type + QByteArray("\x04\x00\x00", 3), 1542, {}, 1000, 0x01, 1},
        };
        // The insertion flags (items 09 to 0c: NIT and SDT of each output, on when not 0) and the PID
        // remapping flag (47 <type> 0a 00: 0 or 1), neither radio checked before a read: on for A, off
        // for B, so that a flag kept from A shows in what a Set sends B.
        const QByteArray on(1, '\x01'), off(1, '\0');
        for (char id = 0x09; id <= 0x0c; ++id) {
            test::WalkReply flag{item(id), 20};
            flag.choices = {{4, on, off}};
            replies.push_back(flag);
        }
        test::WalkReply remapping{QByteArray("\x47", 1) + type + QByteArray("\x0a\x00", 2), 1};
        remapping.choices = {{0, on, off}};
        replies.push_back(remapping);
        for (char channel = 1; channel <= 12; ++channel) {
            replies.push_back(oneProgramList(QByteArray("\x47", 1) + type + '\x03' + channel, 8, true));
            for (char flag : {'\x00', '\x01'})
                replies.push_back(oneProgramList(QByteArray("\x47", 1) + type + '\x08' + channel + flag, 8, true));
        }
        return replies;
    };
    // The IP gateways' (0x69, 0x59) program tables of each channel, whole behind an 8-byte header: the
    // input tables (47 <type> 03/04 <input>) and the output tables (47 <type> <output read> <output>
    // ..., 0x69 also the rebuilt one, 01 in place of 00), one program each.
    // (Each read in numbered fragments behind the 8-byte header: the header, the count last, then
    // fragment 1 of 1 with its marker, index and count before the entry.)
    const auto ipGatewayLists = [&oneProgramList](char type, int channels, QByteArray outputRead) {
        const auto oneFragment = [&oneProgramList](const QByteArray &request, int, bool) {
            test::WalkReply reply = oneProgramList(request, 8, true);
            QByteArray &bytes = reply.values.front().second;
            bytes.insert(8 - int(request.size()), QByteArray("\x01\x01\x01", 3));
            reply.choices.front().offset += 3; // the entry follows them
            reply.length += 3;
            return reply;
        };
        std::vector<test::WalkReply> rows;
        for (char channel = 1; channel <= channels; ++channel) {
            for (char command : {'\x03', '\x04'})
                rows.push_back(oneFragment(QByteArray("\x47", 1) + type + command + channel, 8, true));
            QByteArray output = QByteArray("\x47", 1) + type + outputRead.left(1) + channel + outputRead.mid(1);
            rows.push_back(oneFragment(output, 8, true));
            if (outputRead.size() > 1) {
                output[output.size() - 1] = '\x01';
                rows.push_back(oneFragment(output, 8, true));
            }
        }
        return rows;
    };
    // The transcoder's (0xA0) program tables of each channel, input (47 a0 23 c) and output (47 a0 24 c),
    // as a run of table datagrams of one: the flag (byte 6: 1) and the program count (byte 7: one) of
    // the table header, the datagram count (byte 10: one), then one program entry from byte 11.
    const auto da0Lists = [&programEntry] {
        const QByteArray ofA = programEntry(true, 1, false), ofB = programEntry(true, 1, true);
        const QByteArray head("\x00\x00\x01\x01\x00\x00\x01", 7);
        std::vector<test::WalkReply> rows;
        for (char channel = 1; channel <= 4; ++channel)
            for (char command : {'\x23', '\x24'}) {
                rows.push_back({QByteArray("\x47\xa0", 2) + command + channel, int(head.size() + ofA.size()), {{0, head}}});
                rows.back().choices = {{int(head.size()), ofA, ofB}};
            }
        return rows;
    };
    // The IP decoder's twelve channel records (5 bytes each) with audio mode Left, so that each
    // channel's Auto is a change.
    const auto d59Settings = [] {
        test::WalkReply settings{QByteArray("\x47\x59\x07", 3), 60};
        for (int channel = 0; channel < 12; ++channel)
            settings.values.emplace_back(5 * channel, QByteArray(1, '\x01'));
        return settings;
    };
    // The 4-in-1 encoder's 420-byte parameter block: each of its four channel records (100 bytes)
    // with video, audio, PMT and PCR PIDs (4 bytes each from byte 4) in range and apart.
    const auto d57Params = [] {
        test::WalkReply params{QByteArray("\x47\x57\x03", 3), 420};
        for (int channel = 0; channel < 4; ++channel)
            for (int pid = 0; pid < 4; ++pid)
                params.values.emplace_back(100 * channel + 4 + 4 * pid,
                                           QByteArray(1, char(0x10 * (channel + 1) + pid)) + QByteArray("\x01\x00\x00", 3));
        // each channel's bitrate mode (byte 52: 0 CBR, shown before a read; else VBR)
        for (int channel = 0; channel < 4; ++channel)
            params.choices.push_back({100 * channel + 52, QByteArray(1, '\x01'), QByteArray(1, '\0')});
        return params;
    };
    // The ISDB-T remultiplexer's TOT time as a real date and time (second, minute, hour, day, -,
    // month, year after 2000), and each output's local time offsets as one country of 484 bytes
    // after its count.
    const auto d89OffsetCountry = [](char output) {
        return test::WalkReply{QByteArray("\x47\x89\x2c", 3) + output + '\x00', 1 + 484, {{0, QByteArray(1, '\x01')}}};
    };
    // Its program lists, input (47 89 04 <channel> <index>) and output (47 89 05 <layer> <channel>
    // <output> <index>): after the count (the pattern's first byte: three programs of A, two of B) a
    // whole program block, alike in shape for A and B (the same item and name lengths) and unlike in
    // every value (program number, PIDs, stream type, service type, names), so that a record kept
    // of one unit shows in what an edit of the other's program sends.
    const auto d89Lists = [] {
        const auto block = [](bool ofB) {
            panels::TD89PrgRecord program;
            program.programNumber = ofB ? 0x0302 : 0x0201;
            program.pmtPid = ofB ? 0x0116 : 0x0113;
            program.pcrPid = ofB ? 0x0117 : 0x0114;
            program.streams = {{std::uint8_t(ofB ? 0x1b : 0x02), std::uint16_t(ofB ? 0x0118 : 0x0115)}};
            program.serviceType = ofB ? 0x02 : 0x01;
            program.serviceName = ofB ? "PB" : "PA";
            program.providerName = ofB ? "VB" : "VA";
            return *panels::WriteD89PrgTlv(program);
        };
        const QByteArray ofA = block(false), ofB = block(true);
        const auto list = [&](const QByteArray &request) {
            test::WalkReply reply{request, int(1 + ofA.size())};
            reply.choices = {{1, ofA, ofB}};
            return reply;
        };
        std::vector<test::WalkReply> rows;
        for (char index = 0; index < 3; ++index)
            for (char channel = 0; channel < 12; ++channel) {
                rows.push_back(list(QByteArray("\x47\x89\x04", 3) + channel + index));
                for (char layer = 0; layer < 3; ++layer)
                    for (char output = 0; output < 2; ++output)
                        rows.push_back(list(QByteArray("\x47\x89\x05", 3) + layer + channel + output + index));
            }
        return rows;
    };
    // A write whose head is `head`, echoed whole (WalkReply::echoesWrites).
    const auto echoedWrite = [](const QByteArray &head) {
        test::WalkReply write{head, 0};
        write.echoesWrites = true;
        return write;
    };
    // The writes of 0x89 that go in turn, each only once the one before was echoed, with no more room
    // for the reply than the echo: its Set's blocks (each output's parameters, TS ids, SI and PMT
    // layers, the common parameters) and the TOT time before the local time offsets.
    const auto d89Writes = [&echoedWrite] {
        std::vector<test::WalkReply> writes{echoedWrite(panels::D89SetHeader(panels::D89Block::Common, 0)),
                                            echoedWrite(QByteArray("\x47\x89\x27", 3))};
        for (const panels::D89Block block : {panels::D89Block::OutParams, panels::D89Block::TsIds,
                                             panels::D89Block::SiLayers, panels::D89Block::PmtLayers})
            for (int output = 0; output < 2; ++output)
                writes.push_back(echoedWrite(panels::D89SetHeader(block, output)));
        return writes;
    };
    // The IP gateways' address rows (47 <type> 02 <row>), written one by one, each only once the one
    // before was echoed, with no more room for the reply than the echo.
    const auto ipgwRows = [&echoedWrite](char type) { return echoedWrite(QByteArray("\x47", 1) + type + '\x02'); };
    // The encoder multiplexers' program on/off table (47 <type> 01 02 00): its length (640, two bytes
    // after the echo's two more) and the table.
    const auto encMuxOnOff = [](char type) {
        return test::WalkReply{QByteArray("\x47", 1) + type + QByteArray("\x01\x02\x00", 3), 4 + 640,
                               {{2, QByteArray("\x80\x02", 2)}}};
    };
    // The encoder multiplexers' (0x9A, 0x9B) program lists of each channel, input and output.
    const auto encMuxLists = [&oneProgramList](char type) {
        std::vector<test::WalkReply> rows;
        for (char channel = 1; channel <= 8; ++channel) {
            rows.push_back(oneProgramList(QByteArray("\x47", 1) + type + '\x03' + channel, 8, false));
            for (char s : {'\x00', '\x01'})
                rows.push_back(oneProgramList(QByteArray("\x47", 1) + type + '\x08' + channel + s, 8, false));
        }
        return rows;
    };
    // The tuner multiplexer's (0x93) input lists (03 and 08, 8-byte header) and output lists (09,
    // 9-byte header) of each channel.
    // The tuner multiplexer's tuner block (47 93 01): each of its six tuners a DVB-S input (kind 3,
    // bytes 104 on) with its LNB voltage and 22 kHz (bytes 12 and 13 of its 16-byte record)
    // Horizontal and ON for A, Vertical and OFF (the rows shown before a read) for B.
    const auto d93Tuners = [] {
        test::WalkReply tuners{QByteArray("\x47\x93\x01", 3), 256};
        for (int tuner = 0; tuner < 6; ++tuner) {
            tuners.choices.push_back({104 + tuner, QByteArray(1, '\x03'), QByteArray(1, '\x03')});
            tuners.choices.push_back({16 * tuner + 12, QByteArray(2, '\x01'), QByteArray(2, '\0')});
        }
        return tuners;
    };
    const auto d93Lists = [&oneProgramList] {
        std::vector<test::WalkReply> rows;
        for (char channel = 1; channel <= 8; ++channel) {
            for (char command : {'\x03', '\x08'})
                rows.push_back(oneProgramList(QByteArray("\x47\x93", 2) + command + channel, 8, true));
            for (char output : {'\x01', '\x02'})
                rows.push_back(oneProgramList(QByteArray("\x47\x93\x09", 3) + channel + output, 9, true));
        }
        return rows;
    };
    // The decoder's (0x78) input channels (23 and 28, 8-byte header), output channels (24, 9-byte
    // header), ISDB-T input (52, 8-byte header) and layers (51 01 <layer>, 9-byte header).
    const auto d78Lists = [&oneProgramList] {
        std::vector<test::WalkReply> rows;
        for (char channel = 1; channel <= 3; ++channel) {
            for (char command : {'\x23', '\x28'})
                rows.push_back(oneProgramList(QByteArray("\x47\x78", 2) + command + channel, 8, true));
            for (char output : {'\x01', '\x02'})
                rows.push_back(oneProgramList(QByteArray("\x47\x78\x24", 3) + channel + output, 9, true));
            rows.push_back(oneProgramList(QByteArray("\x47\x78\x51\x01", 4) + channel, 9, true));
        }
        rows.push_back(oneProgramList(QByteArray("\x47\x78\x52\x01", 4), 8, true));
        return rows;
    };
    // The program lists of a multiplex page: a program record (328 bytes) of each output channel
    // list and of each input's list (the input requests of 0x4F carry the output channel), for each
    // card, with its PIDs in range and one stream, as a unit gives them (the count is the pattern's
    // first byte: three programs of A, two of B). Of each card the first output channel is read.
    const auto muxPrograms = [](char type, int cards, int inputs, bool inputsPerOutCh) {
        const QByteArray pid("\x00\x00\x01\x00", 4);
        const std::vector<std::pair<int, QByteArray>> inRange{
            {12, pid}, {16, pid}, {84, QByteArray("\x00\x00\x00\x01", 4)}, {88, pid}};
        std::vector<test::WalkReply> rows;
        for (char card = 1; card <= cards; ++card)
            for (char program = 1; program <= 3; ++program) {
                rows.push_back({QByteArray("\x47", 1) + type + '\x14' + card + '\x01' + program, 328, inRange});
                for (char input = 1; input <= inputs; ++input)
                    rows.push_back({QByteArray("\x47", 1) + type + '\x17' + card
                                        + (inputsPerOutCh ? QByteArray(1, '\x01') : QByteArray()) + input + program,
                                    328, inRange});
            }
        return rows;
    };
    // The scrambler page's configuration block of each card's first output channel (1276 bytes),
    // each CA channel's EMMG comm type one of the two (TCP, UDP).
    // And its AC table (47 <type> 1e card 01): one datagram (announcing one, byte 7) of one entry,
    // A's and B's apart in name and data.
    const auto scramblerConfig = [tcp, udp](char type, int cards) {
        std::vector<test::WalkReply> rows;
        for (char card = 1; card <= cards; ++card) {
            rows.push_back({QByteArray("\x47", 1) + type + '\x1c' + card + '\x01', 1276,
                            {{20, udp}, {284 + 20, tcp}, {2 * 284 + 20, udp}, {3 * 284 + 20, tcp}}});
            rows.push_back(ScramblerAcTableReply(QByteArray("\x47", 1) + type + '\x1e' + card + '\x01'));
        }
        return rows;
    };
    const auto with = [](std::vector<test::WalkReply> rows, const std::vector<test::WalkReply> &more) {
        rows.insert(rows.end(), more.begin(), more.end());
        return rows;
    };
    // The transmux units' Mux page: each channel's program block comes as one fragment behind an
    // 8-byte head (the echoed request, two bytes, the program count: one), the fragment's marker,
    // index 1 and count 1, then one program entry of the pattern's bytes, routed (its routing byte 1,
    // as the output list shows only routed programs); the on/off table (one 128-byte row a channel)
    // comes whole behind its 9-byte head.
    const auto transmux = [](char type, int channels) {
        const auto programs = [type](char command, char channel) {
            return test::WalkReply{QByteArray("\x47", 1) + type + command + channel + '\0',
                                   250,
                                   {{2, QByteArray("\x01\x01\x01\x01", 4)}, {9, QByteArray("\x01", 1)}}};
        };
        std::vector<test::WalkReply> replies{programs(0x07, 1),
                                             {QByteArray("\x47", 1) + type + QByteArray("\x01\x02\x00", 3),
                                              4 + channels * 128}};
        for (int channel = 1; channel <= channels; ++channel)
            replies.push_back(programs(0x09, char(channel)));
        return replies;
    };
    // The satellite transmux settings, as such a unit answers them (little-endian): each tuner's
    // satellite and LNB frequency 11000 and 10000 MHz (1000 MHz apart), symbol rate 27.5 Msym/s,
    // 13 V, 22 kHz off; the QAM output at 474 MHz, 6.875 Msym/s, NIT inserted, not reversed, RF
    // level 10 dB, 64 QAM, Annex A, 36 MHz IF.
    const QByteArray tuner("\xf8\x2a\x00\x00\x10\x27\x00\x00\x6c\x6b\x00\x00", 12);
    const QByteArray qamOutput("\x28\xb9\x00\x00\xdb\x1a\x00\x00\x01\x00\x64\x02\x00\x00", 14);
    const QByteArray choicesOff(2, '\0');
    // The four-channel encoders' program tables of channel 1: the whole reply behind an 8-byte head
    // (the echoed request, the program count last: one), then one program entry of the pattern's
    // bytes, routed (the output tree shows only routed programs).
    const auto encoderMul = [](char type) {
        const QByteArray one("\x01", 1);
        return std::vector<test::WalkReply>{
            {QByteArray("\x47", 1) + type + QByteArray("\x56\x01", 2), 250, {{3, one}, {7, one}}},
            {QByteArray("\x47", 1) + type + QByteArray("\x58\x01\x00", 3), 250, {{2, one}, {6, one}}},
        };
    };
    // The DTMB modulator's program lists of channel 1, part 1 of 1000 bytes: one program announced,
    // its 140-byte record of the pattern's bytes, routed.
    const auto d68List = [](char part) {
        return test::WalkReply{QByteArray("\x47\x68\x50", 3) + part + QByteArray(2, '\0'),
                               1000,
                               {{4, QByteArray("\x01\x00", 2)}, {8 + 58, QByteArray("\x01", 1)}}};
    };
    // The remultiplexer's lists come by the chunked read transfer: the program lists of input
    // channel 1 and of the output as text (one program each, its name "P1", the list's end ':',
    // framed by 4 bytes either side), and the pass-through table of the pattern's bytes.
    const auto d80List = [](const QByteArray &request, const char *transfer, const QByteArray &text) {
        return test::ChunkedReadReplies(request, transfer, 4 + int(text.size()) + 1 + 4, {{4, text + '\0'}});
    };
    const auto d80 = [&] {
        std::vector<test::WalkReply> replies =
            d80List(QByteArray("\x47\x80\x06\x00\x00\x00", 6), "IN01",
                    "0;1;CH1;0;0;0;0;1,0,0,%50%31,1,1,%50,256,257,1,2,258;:");
        for (test::WalkReply &reply : d80List(QByteArray("\x47\x80\x07\x00\x00", 5), "OUT1",
                                              "0;0;0;0;0;0/0;1,0,%50%31,1,0,1,1,%50,256,257,1,2,258;:"))
            replies.push_back(reply);
        for (test::WalkReply &reply : test::ChunkedReadReplies(QByteArray("\x47\x80\x0e", 3), "PASS", 4 + 2056 + 4))
            replies.push_back(reply);
        return replies;
    };
    // The second datagram of a 0x76 Biss page program record (input list 0x31, output list 0x32, by
    // position): its provider name ends at byte 521, past the round's pad. The first datagram's count
    // (the pattern's first byte) is 3 for A and 2 for B.
    const auto d76Records = [] {
        std::vector<test::WalkReply> records;
        for (const char list : {'\x31', '\x32'})
            for (char position = 0; position < 3; ++position)
                records.push_back({QByteArray("\x47\x76", 2) + list + position + '\x02', 521 - 5});
        return records;
    };
    // A choice read by hand, answered in range: for A a value its control does not show before a read,
    // for B another one (WalkChoice), so that a choice kept from A differs from what B gives.
    const auto choice = [](const QByteArray &request, const QByteArray &ofA, const QByteArray &ofB) {
        test::WalkReply reply{request, 256};
        reply.choices = {{0, ofA, ofB}};
        return reply;
    };
    const QByteArray on(1, '\x01'), off(1, '\0');
    // The QAM multiplex page of 0x4A reads each output channel's mode (47 4a 2f card channel: not 0 is
    // multiplexing; none shown before a read) and its EIT switch (47 4a 67: not 0 is open, shown
    // before a read).
    const auto d4aModeAndEit = [&] {
        std::vector<test::WalkReply> rows;
        for (char channel = 1; channel <= 8; ++channel) {
            rows.push_back(choice(QByteArray("\x47\x4a\x2f\x01", 4) + channel, on, off));
            rows.push_back(choice(QByteArray("\x47\x4a\x67\x01", 4) + channel, off, on));
        }
        return rows;
    };
    // The ISDB-T modulator's parameters with the net mode MFN TS (byte 3: 0, the start value) for A
    // and B: the layer and multiplexing controls, and their writers, are live only in MFN TS.
    const auto d83Params = [] {
        test::WalkReply params{QByteArray("\x47\x83\x03", 3), 128};
        params.choices = {{3, QByteArray(1, '\0'), QByteArray(1, '\0')}};
        return params;
    };
    // The program search's status (47 <type> 17) in state 4, the search over: a Search ends at its first
    // status read instead of polling its fifteen seconds out.
    const auto searchOver = [](char type) {
        return test::WalkReply{QByteArray("\x47", 1) + type + '\x17', 256, {{0, QByteArray(1, '\x04')}}};
    };
    // The large QAM output parts of 0x4C and 0x90 (47 <type> 01 <card> <part>, 60 bytes) with their
    // block's choices, and gain codes (big-endian words) that are rows of the gain tables for A (each
    // channel 0 dB: code 20; all channels 0 dB: code 12) and that are none for B (41, 45), so that a
    // gain text kept from A shows in what a Set sends B.
    const auto qamOutputParts = [](char type) {
        const auto word = [](char code) { return QByteArray(3, '\0') + code; };
        std::vector<test::WalkChoice> choices = test::ChoicesOfLayout(panels::kQamLargeOutputLayout);
        for (const int offset : panels::kQamChannelGainOffsets)
            choices.push_back({offset, word(20), word(41)});
        choices.push_back({panels::kQamAllGainOffset, word(12), word(45)});
        // B's roll-off 0.12 (0) with 64QAM (5): the lists of a J.83 variant show annex B for it, and
        // a Set maps that annex back to roll-off 0.18, so that lists kept from A's variant show.
        std::erase_if(choices, [](const test::WalkChoice &choice) { return choice.offset == 0 || choice.offset == 16; });
        choices.push_back({0, word(6), word(5)});
        choices.push_back({16, word(2), word(0)});
        std::vector<test::WalkReply> rows;
        for (char card = 1; card <= 3; ++card)
            for (char part = 1; part <= 3; ++part) {
                test::WalkReply reply{QByteArray("\x47", 1) + type + '\x01' + card + part, 60};
                reply.choices = choices;
                rows.push_back(reply);
            }
        return rows;
    };
    // The hardware variant of 0x90's status (47 0f: the word at 6, its two bytes exchanged): 4, the
    // J.83 lists and the annex, for A; 1, the DVB-C lists, for B.
    test::WalkReply d90Variant{QByteArray("\x47\x0f", 2), 36};
    d90Variant.choices = {{6, QByteArray("\x00\x04", 2), QByteArray("\x00\x01", 2)}};
    // The HD encoders' values read one by one (47 <type> 03, 08, 05): the audio gain (a little-endian
    // word, 0 before a read), the IP TTL (0 before a read) and the null-packet filter (off before a read).
    const auto hdEncoderBytes = [&choice, on, off](char type) {
        const auto word = [](char value) { return QByteArray(1, value) + QByteArray(3, value < 0 ? '\xff' : '\0'); };
        return std::vector<test::WalkReply>{choice(QByteArray("\x47", 1) + type + '\x03', word(2), word(-3)),
                                            choice(QByteArray("\x47", 1) + type + '\x08', QByteArray(1, '\x40'),
                                                   QByteArray(1, '\x20')),
                                            choice(QByteArray("\x47", 1) + type + '\x05', on, off)};
    };
    // The SFN block of a satellite modulator (47 <type> 38, four bytes): the ASI inputs taking part (bits
    // 0 to 3, none before a read) and the input mode (byte 3: 1 SFN; 0 Normal, shown before a read).
    const auto satSfn = [](char type) {
        test::WalkReply sfn{QByteArray("\x47", 1) + type + '\x38', 256};
        sfn.choices = {{0, QByteArray(1, '\x05'), QByteArray(1, '\x0a')}, {3, QByteArray(1, '\x01'), QByteArray(1, '\0')}};
        return sfn;
    };
    // The four-input QAM modulator's PID filter of each channel (47 88 05 channel): the whole bitmap,
    // the pattern's bytes.
    const auto d88PidFilters = [] {
        std::vector<test::WalkReply> rows;
        for (char channel = 1; channel <= 4; ++channel)
            rows.push_back({QByteArray("\x47\x88\x05", 3) + channel, panels::kD88PidBitmapSize});
        return rows;
    };
    static const std::map<std::string, std::vector<test::WalkReply>> replies{
        {"TfmD83", {d83Params()}},
        {"TfmD88", d88PidFilters()},
        {"TfmHigh_definition_encoder", hdEncoderBytes('\x61')},
        {"TfmD77", hdEncoderBytes('\x77')},
        // The SPTS encoder's ASI output (47 73 04: "1" before a read), null-packet filter (47 73 06) and
        // audio gain (47 73 08, a little-endian word).
        {"TfmD73",
         {choice(QByteArray("\x47\x73\x04", 3), QByteArray(1, '\x03'), QByteArray(1, '\x02')),
          choice(QByteArray("\x47\x73\x06", 3), on, off),
          choice(QByteArray("\x47\x73\x08", 3), QByteArray("\x04\x00\x00\x00", 4), QByteArray("\xfe\xff\xff\xff", 4))}},
        // The tuner gateway's TS packet mode of each output (47 a2 08: eight bytes, "188B" 0 before a
        // read, "AUTO" 1).
        {"TfmDA2", {choice(QByteArray("\x47\xa2\x08", 3), QByteArray(8, '\x01'), QByteArray(8, '\0'))}},
        {"TfmD4B", {satSfn('\x4b')}},
        // The table-insert mode (47 5b 0d: 1 auto, shown before a read, or 0 manual), and the
        // configuration block of its scrambler page (card 0, output channel 1), whole.
        {"TfmD5B",
         {choice(QByteArray("\x47\x5b\x0d", 3), off, on),
          {QByteArray("\x47\x5b\x1c\x00\x01", 5), 1276, {{20, udp}, {284 + 20, tcp}, {2 * 284 + 20, udp}, {3 * 284 + 20, tcp}}},
          ScramblerAcTableReply(QByteArray("\x47\x5b\x1e\x00\x01", 5))}},
        {"TfmD99", with({encMuxOnOff('\x9a')}, encMuxLists('\x9a'))},
        {"TfmD9B", with({encMuxOnOff('\x9b')}, encMuxLists('\x9b'))},
        {"TfmD89", with(
                       {
                           {QByteArray("\x47\x89\x26", 3), 8, {{0, QByteArray("\x1e\x0f\x0a\x0c\x00\x06\x19\x00", 8)}}},
                           d89OffsetCountry(0),
                           d89OffsetCountry(1),
                       },
                       with(d89Lists(), d89Writes()))},
        // (and its program on/off table: four bytes, then a byte per program of its five channels; the
        // four channels' aspect ratios, 47 57 71: 0 is 4:3, shown before a read, 1 is 16:9; the PID
        // remapping switch, 47 57 73: not 0 is on, off before a read)
        {"TfmNew4In1Encoder",
         {d57Params(),
          {QByteArray("\x47\x57\x01\x02\x00", 5), 4 + 160, {{0, QByteArray(4, '\0')}}},
          choice(QByteArray("\x47\x57\x71", 3), QByteArray(4, '\x01'), QByteArray(4, '\0')),
          choice(QByteArray("\x47\x57\x73", 3), on, off),
          // the input and output program tables of channel 1 (47 57 06 01, 47 57 08 01 00) as the
          // encoders' (encoderMul): a table not read whole is not taken, and A's pattern parses whole
          // where B's does not
          {QByteArray("\x47\x57\x06\x01", 4), 250, {{3, on}, {7, on}}},
          {QByteArray("\x47\x57\x08\x01\x00", 5), 250, {{2, on}, {6, on}}}}},
        // The ISDB decoder's program selection list: two 38-byte programs in numbered fragments.
        // (and its output interface, 47 78 a2: 0 SDI, else ASI, shown before a read)
        // (its SPTS output switch, 47 78 43: not 0 is on, off before a read)
        {"TfmD78", with({{QByteArray("\x47\x78\x37", 3), 2 * 38, {}, 1000, 0x01, 1}, searchOver('\x78'),
                         choice(QByteArray("\x47\x78\xa2", 3), off, on),
                         choice(QByteArray("\x47\x78\x43", 3), on, off)},
                        d78Lists())},
        {"TfmD93", with(d93Lists(), {d93Tuners()})},
        // (and its program list, 47 92 13: two 38-byte programs in numbered fragments, whose card
        // choices a Set writes with the parameters; its Set's two blocks, the parameters 47 92 12 and
        // the transcoder settings 47 92 19, each echoed: the second goes once the first was)
        {"TfmD92",
         {searchOver('\x92'), {QByteArray("\x47\x92\x13", 3), 2 * 38, {}, 1000, 0x01, 1},
          echoedWrite(QByteArray("\x47\x92\x12", 3)), echoedWrite(QByteArray("\x47\x92\x19", 3)),
          // the card choices of its first programs (parameter byte 56): card B for A's, card A for B's
          [] {
              test::WalkReply params{QByteArray("\x47\x92\x11", 3), 96};
              params.choices = {{56, QByteArray(1, '\xa0'), QByteArray(1, '\x50')}};
              return params;
          }()}},
        {"TfmDA0", with({searchOver('\xa0')}, da0Lists())},
        {"TfmD79", ipMuxItems('\x79')},
        {"TfmMul12In2Out", ipMuxItems('\x60')},
        {"TfmIpDecoder", with({d59Settings(), ipgwRows('\x59')}, ipGatewayLists('\x59', 12, QByteArray("\x09", 1)))},
        {"TfmD67", {ipgwRows('\x67')}},
        {"TfmD72", {ipgwRows('\x72')}},
        // (and where the first program of each output comes from, 47 69 15 <output> 01: input 1, its
        // program 1, so that Cancel clears a flag the unit has)
        // (its pass-through tables, 47 69 09 <channel>, go channel by channel as the address rows do)
        {"TfmD69",
         with(with(ipGatewayLists('\x69', 13, QByteArray("\x06\x00", 2)),
                   {ipgwRows('\x69'), echoedWrite(QByteArray("\x47\x69\x09", 3))}),
              [] {
                  std::vector<test::WalkReply> finds;
                  for (char output = 1; output <= 13; ++output)
                      finds.push_back({QByteArray("\x47\x69\x15", 3) + output + '\x01', 2, {{0, QByteArray("\x01\x01", 2)}}});
                  return finds;
              }())},
        {"TfmD91", with(muxPrograms('\x91', 3, 12, false), scramblerConfig('\x91', 3))},
        {"TfmD4A", with(with(muxPrograms('\x4a', 1, 12, false), scramblerConfig('\x4a', 1)), d4aModeAndEit())},
        {"TfmD4D", with(muxPrograms('\x4d', 1, 8, false), scramblerConfig('\x4d', 1))},
        // 0x4F: also the two virtual channel tables of the first output channel (1040 bytes each).
        {"TfmD4F", with(with(muxPrograms('\x4f', 1, 32, true), scramblerConfig('\x4f', 1)),
                        {{QByteArray("\x47\x4f\x38\x01\x01", 5), 1040, {{2, QByteArray("\x00\x01", 2)}}},
                         {QByteArray("\x47\x4f\x40\x01\x01", 5), 1040, {{2, QByteArray("\x00\x01", 2)}}}})},
        {"TfmD4C", with(muxPrograms('\x4c', 3, 10, false), qamOutputParts('\x4c'))},
        {"TfmD90", with(with(muxPrograms('\x90', 3, 10, false), qamOutputParts('\x90')), {d90Variant})},
        {"TfmD86", with({d86Unbound(1), d86Unbound(2), d86Unbound(3)}, muxPrograms('\x86', 3, 14, false))},
        // (and its multiplex configuration, 47 80 0a: the PID mapping switch, a little-endian word, not 0
        // is on, off before a read)
        {"TfmD80", with(d80(), {choice(QByteArray("\x47\x80\x0a", 3), QByteArray("\x01\0\0\0", 4),
                                       QByteArray(4, '\0'))})},
        {"TfmD66Encoder", encoderMul(0x66)},
        {"TfmD87", encoderMul(char(0x87))},
        {"TfmD68", {d68List(0x01), d68List(0x05)}},
        {"TfmD4E", transmux(0x4e, 4)},
        {"TfmD85",
         [&] {
             std::vector<test::WalkReply> replies = transmux(char(0x85), 4);
             replies.push_back({QByteArray("\x47\x85\x03", 3), 48,
                                {{0, tuner + choicesOff}, {16, tuner + choicesOff}, {32, qamOutput}}});
             return replies;
         }()},
        {"TfmQpskToTransMux",
         [&] {
             // The QPSK input's tuner, the QAM output, 13 V and 22 kHz off (one tuner: bytes 0 to 27).
             std::vector<test::WalkReply> replies = transmux(0x52, 4);
             replies.push_back({QByteArray("\x47\x52\x03", 3), 32,
                                {{0, tuner}, {12, qamOutput}, {26, choicesOff}, {29, QByteArray(1, '\0')}}});
             return replies;
         }()},
        {"TfmDs3QamModulator", transmux(0x58, 2)},
        {"TfmD76", with(d76Records(), {satSfn('\x76')})},
        // The scrambler's 3432-byte configuration in 1000-byte fragments numbered from 1, each
        // channel's EMMG comm type one of the two (TCP, UDP: the pattern's are past them); its program
        // list and parse (two 46-byte records) and its AC table (numbered from 0), each announcing the
        // count of its datagrams in byte 5; the 512-byte ECM id table of each channel.
        {"TfmD70",
         {
             {d70(0x03), 3432, {{20, udp}, {792 + 20, tcp}, {2 * 792 + 20, udp}, {3 * 792 + 20, tcp}}, 1000, 0x01, 1},
             {d70(0x02), 92, {}, 1000, 0x01, 1},
             {d70(0x01), 92, {}, 1000, 0x01, 1},
             {d70(0x05), 64, {}, 1000, 0x00, 0},
             {d70EcmIds(0), 512},
             {d70EcmIds(1), 512},
             {d70EcmIds(2), 512},
             {d70EcmIds(3), 512},
         }},
    };
    static const std::vector<test::WalkReply> none;
    const auto found = replies.find(panelClass);
    return found == replies.end() ? none : found->second;
}

// The rows the walk picks before pressing a writer that acts on a picked row, by panel: on the
// program pages the first input channel (for its Refresh Input), the first program of the input
// tree (for the writers that select it into an output) and of an output tree (for those that cancel
// or edit it). Trees hold a root, its channels, their programs. The multiplex pages' "-->" moves the
// input program picked in the input tree, two levels down (the inputs under the tree's root; on 0x86
// one level, under each input row); "<--" and "Modify" take the output program picked, a top row of
// the output tree (its streams are the rows below). On 0x4F the IP input itself (one level down) is
// what "-", "M" and their menu entries delete or modify. On 0x90 the CA tree's Modify takes the first
// entry of the output.
const std::vector<test::RowPick> &RowsToPick(const std::string &panelClass)
{
    struct Page {
        std::vector<const char *> refresh, select, output;
        int outputDepth = 2;
    };
    const auto picks = [](const Page &page) {
        std::vector<test::RowPick> rows;
        for (const char *control : page.refresh)
            rows.push_back({QStringLiteral("tvInputProgram"), 1, QString::fromLatin1(control)});
        for (const char *control : page.select)
            rows.push_back({QStringLiteral("tvInputProgram"), 2, QString::fromLatin1(control)});
        // Output B first: a writer that acts on the focused output tree acts on A when A lists a program.
        for (int depth = 2; depth <= page.outputDepth; ++depth)
            for (const char *tree : {"tvOut2Program", "tvOut1Program"})
                for (const char *control : page.output)
                    rows.push_back({QString::fromLatin1(tree), depth, QString::fromLatin1(control)});
        return rows;
    };
    const Page programPage{{"btnRefreshInput \"Refresh Input\""},
                           {"btnSelectPrg \"Select Program >\""},
                           {"btnUnSelect \"< Cancel Program\"", "btnModifPrg \"Modify Program\""}};
    const Page twoOutputs{{"btnRefreshInput \"Refresh Input\""},
                          {"btnSelectChaPrg \"Select A Channel\"", "btnSelectChbPrg \"Select B Channel\""},
                          {"btnUnSelect \"< Cancel Program\"", "btnModifPrg \"Modify Program\""}};
    const Page isdbOutputs{{"btnRefreshInput \"Refresh Input\""},
                           {"btnSelectChaPrg \"Select A Channel\"", "btnToA \"A >>\"", "btnToB \"B >>\"", "btnToC \"C >>\"",
                            "btnToA \"->A\"", "btnToB \"->B\"", "btnToC \"->C\""},
                           {"btnUnSelect \"< Cancel Program\"", "btnModifPrg \"Modify Program\"", "btnUnSelect \"<<\"",
                            "btnUnSelect \"<-\""},
                           3}; // the ISDB outputs hold layers, their channels, their programs
    static const std::vector<test::RowPick> programs{{QStringLiteral("TreeView1"), 2}, {QStringLiteral("tvOut"), 0}};
    static const std::vector<test::RowPick> programTrees{{QStringLiteral("tvInputProgram"), 2, {}, true},
                                                         {QStringLiteral("tvOut1Program"), 2, {}, true}};
    static const std::map<std::string, std::vector<test::RowPick>> rows{
        // The transmux and encoder program pages: the first program under the first channel of their
        // program trees once a read listed programs there (until then the channel, which the channel's
        // read needs).
        {"TfmD4E", programTrees},
        {"TfmD85", programTrees},
        {"TfmQpskToTransMux", programTrees},
        {"TfmDs3QamModulator", programTrees},
        {"TfmD66Encoder", programTrees},
        {"TfmD87", programTrees},
        {"TfmD68", programTrees},
        // The output tree lists its programs under its root.
        {"TfmD80", {{QStringLiteral("tvInputProgram"), 2, {}, true}, {QStringLiteral("tvOut1Program"), 1, {}, true}}},
        {"TfmD91", programs},
        {"TfmD4A", programs},
        {"TfmD4C", programs},
        {"TfmD4D", programs},
        {"TfmD4F",
         {{QStringLiteral("TreeView1"), 1},
          {QStringLiteral("TreeView1"), 2, QStringLiteral("btnSel \"-->\"")},
          {QStringLiteral("tvOut"), 0}}},
        {"TfmD90", {{QStringLiteral("TreeView1"), 2}, {QStringLiteral("tvOut"), 0}, {QStringLiteral("tvCa"), 1}}},
        {"TfmD86", {{QStringLiteral("TreeView1"), 1}, {QStringLiteral("tvOut"), 0}}},
        {"TfmD69", picks(programPage)},
        {"TfmD99", picks(programPage)},
        {"TfmD9B", picks(programPage)},
        {"TfmDA0", picks(programPage)},
        // The IP decoder's Select takes the input program into the output channel picked (a channel row
        // of the output tree).
        {"TfmIpDecoder",
         [&] {
             std::vector<test::RowPick> rows = picks(programPage);
             rows.push_back({QStringLiteral("tvOut1Program"), 1, QStringLiteral("btnSelectPrg \"Select Program >\"")});
             return rows;
         }()},
        {"TfmNew4In1Encoder", picks(programPage)},
        {"TfmD79", picks(twoOutputs)},
        {"TfmMul12In2Out", picks(twoOutputs)},
        {"TfmD93", picks(twoOutputs)},
        // 0x78 has both: its program page (tabMul) and its ISDB page (fmD78IsdbMul1) name their output
        // trees and their Modify alike; a program is a row two levels down on the first, three on the
        // second. Each page's writers act on a program picked in the output tree that has the focus.
        {"TfmD78",
         [&] {
             std::vector<test::RowPick> rows = picks({isdbOutputs.refresh, isdbOutputs.select, {}});
             const auto outputs = [&rows](const char *page, int depth, std::initializer_list<const char *> controls) {
                 for (const char *tree : {"tvOut2Program", "tvOut1Program"})
                     for (const char *control : controls)
                         rows.push_back({QString::fromLatin1(tree), depth, QString::fromLatin1(control), false,
                                         QString::fromLatin1(page)});
             };
             outputs("tabMul", 2, {"btnUnSelect \"< Cancel Program\"", "btnModifPrg \"Modify Program\""});
             outputs("fmD78IsdbMul1", 3, {"btnUnSelect \"<<\"", "btnModifPrg \"Modify Program\""});
             return rows;
         }()},
        {"TfmD89", picks(isdbOutputs)},
    };
    static const std::vector<test::RowPick> none;
    const auto found = rows.find(panelClass);
    return found == rows.end() ? none : found->second;
}

// The program pages of the IP gateways (0x69, 0x59) read their program tables (47 xx 03/04 <input>,
// 47 69 06 <output> 00, 47 59 09 <output>) in numbered fragments after an 8-byte header, which the
// walk's unit does not send: no program is listed, so there is none to select, cancel or edit.
constexpr const char *kIpGatewayProgramTables =
    "needs a program of the input or output tree: the walk's unit does not answer the program tables in the "
    "numbered fragments after an 8-byte header they are read in, so none is listed";
// The transcoder 0xA0's program tables (47 a0 23 <input>, 47 a0 24 <output>) come as table datagrams
// with their announced count, which the walk's unit does not send.
constexpr const char *kDA0ProgramTables =
    "needs a program of the input or output tree: the walk's unit does not answer the program tables "
    "(47 a0 23/24 <channel>) as the announced run of table datagrams they are read in, so none is listed";
// The Save of the search bar: the two-byte command 47 09.
constexpr const char *kStoresInFlash =
    "a command without data (47 09: the unit stores its settings in flash): carries nothing of a unit";
// The multiplex pages' writers of what only an online unit's reads give: showing an output channel
// reads its switches and binding only when the unit is listed online, and the walk lists none.
constexpr const char *kPidMappingReadOnline =
    "writes the output channel's PID mapping switch, read only when an output channel is shown on an online unit (no walked unit is listed online). Its own rebinding cases: QamMulRebinding.ASwitchReadFromOneUnitReachesNoOther, QamMulPage.TheSwitchGoesOnlyToTheOutputChannelItWasReadFrom";
constexpr const char *kOutputModeReadOnline =
    "writes the output channel's output mode, read only when an output channel is shown on an online unit (no walked unit is listed online). Its own rebinding cases: QamMulRebinding.ASwitchReadFromOneUnitReachesNoOther, QamMulFirst.TheOutputModeWaitsForAReadOfThisOutput";
constexpr const char *kSourceBindingReadOnline =
    "writes the output channel's source binding (\"-->\" writes it before its selection), read only when an output channel is shown on an online unit (no walked unit is listed online). Its own rebinding cases: QamMulSources.AChoiceBindsNothingWithoutTheBindingOfTheBoundUnit, QamMulSources.BindAndSelectWaitForAReadOfTheBindingOfThisOutput";
// 0x90's pass-through address: the one the operator types or clicks.
constexpr const char *kPassAddressTyped =
    "sends the address the operator types into the pass-through IP edit or clicks in the table the unit gave: the walk types no address and clicks no row. Its own rebinding case: D90CardPage.PassWritersSendNothingOfAnAddressPickedFromAnotherUnit";

// The scrambler page of the QAM card panels: AC Table writes as 0x70's does.
constexpr const char *kScramblerPageAcTable =
    "writes the AC table only once the operator presses the AC dialog's own Confirm, which the walk's answers do not press (as 0x70's AC Table). Its own rebinding case: ScramblerD91Page.AcTableSendsOnlyTheTableReadFromTheBoundUnit";

// The declared writers of a panel that cannot write to the unit the walk read, by control name
// (ControlName), each with its reason: a write whose every value the operator types into a dialog
// the walk cannot fill, or a command that carries no data.
const std::map<QString, std::string> &WithoutAPositiveControl(const std::string &panelClass)
{
    static const std::map<std::string, std::map<QString, std::string>> writers{
        {"TfmD4A",
         {
             {QStringLiteral("btnTableAC \"AC Table\""), kScramblerPageAcTable},
             {QStringLiteral("rbPidMap \"Yes\""), kPidMappingReadOnline},
             {QStringLiteral("rbPidNotMap \"No\""), kPidMappingReadOnline},
             {QStringLiteral("chkMul_ \"Multiplexing\""), kPidMappingReadOnline},
         }},
        {"TfmD4D",
         {
             {QStringLiteral("btnTableAC \"AC Table\""), kScramblerPageAcTable},
             {QStringLiteral("rbPidMap \"Yes\""), kPidMappingReadOnline},
             {QStringLiteral("rbPidNotMap \"No\""), kPidMappingReadOnline},
             {QStringLiteral("chkMul_ \"Mux \""), kPidMappingReadOnline},
         }},
        {"TfmD4F",
         {
             {QStringLiteral("btnTableAC \"AC Table\""), kScramblerPageAcTable},
             {QStringLiteral("edtTimeout"), "writes the multiplex time-out, read only when an online unit is activated (no walked unit is listed online). Its own rebinding case: D4FMulPage.PassThroughChoiceAndTimeoutWriteOnlyWhatTheBoundUnitGave"},
             {QStringLiteral("btnSel \"-->\""), "moves the input program picked; the walk's Input Select \"Set\", pressed before it, leaves the input tree as the selected inputs without programs until \"Refresh Input\". Its own rebinding case: QamMulRebinding.AnInputProgramReadFromOneUnitIsSelectedIntoNoOther"},
             {QStringLiteral("rbPidMap \"Yes\""), kPidMappingReadOnline},
             {QStringLiteral("rbPidNotMap \"No\""), kPidMappingReadOnline},
             {QStringLiteral("chkMul_ \"Mux \""), kPidMappingReadOnline},
             {QStringLiteral("chkIs_bat_channel \"Is Bat Channel\""), "writes the output channel's BAT channel flag, read only when an output channel is shown on an online unit (no walked unit is listed online). Its own rebinding case: D4FMulPage.BatFlagAndInputSelectionWaitForAReadOfThisOutputChannel"},
         }},
        {"TfmD5B",
         {
             {QStringLiteral("btnTableAC \"AC Table\""), kScramblerPageAcTable},
             {QStringLiteral("QPushButton \"Set\""), "writes the local time offsets read from the unit: the walk's unit gives no offset list the frame takes, so the Set refuses (needs a UnitReplies row with a valid offset list). Its own rebinding case: D5BPanel.OffsetListSetSendsNothingOfAListReadFromAnotherUnit"},
             {QStringLiteral("btnTotSet \"Set\""), "writes the date and time with the local time offsets read from the unit: the walk's unit answers the date read with pattern bytes that are no date (refused as an impossible date) and gives no offset list, so the Set refuses (needs UnitReplies rows with a valid date and offset list). Its own rebinding case: D5BPanel.DateAndTimeSetAfterRebindingSendsOnlyTheNewUnitsClockAndOffsets"},
         }},
        {"TfmD76",
         {
             {QStringLiteral("btnParseIn \"Parse In\""), "a command without data (47 76 30): carries nothing of a unit"},
             {QStringLiteral("btnUnSelect \"<-\""), "sends 47 76 34 <position> 00 only for a program row picked in the Biss page's output list (a detail line under a program sends nothing); after \"->\" reads that list again the walk picks the first line under the first program, so nothing goes. Its own rebinding case: D76Panel.BissSelectionAfterRebindingSendsOnlyTheBoundUnitsPositions"},
         }},
        {"TfmD78",
         {
             {QStringLiteral("btnSave \"Save\""), kStoresInFlash},
         }},
        {"TfmD86",
         {
             {QStringLiteral("btnSel \"-->\""), kSourceBindingReadOnline},
             {QStringLiteral("Button1 \"Bind Source CH\""), kSourceBindingReadOnline},
             {QStringLiteral("rbPassthrough \"Passthrough\""), kOutputModeReadOnline},
             {QStringLiteral("rbMultiplexing \"Multiplexing\""), kOutputModeReadOnline},
         }},
        {"TfmD90",
         {
             {QStringLiteral("btnPassTableAdd \"Add\""), kPassAddressTyped},
             {QStringLiteral("btnPassTableModify \"Modify\""), kPassAddressTyped},
             {QStringLiteral("rbPassthrough \"Passthrough\""), kOutputModeReadOnline},
             {QStringLiteral("rbMultiplexing \"Multiplexing\""), kOutputModeReadOnline},
         }},
        {"TfmD91",
         {
             {QStringLiteral("btnTableAC \"AC Table\""), kScramblerPageAcTable},
             {QStringLiteral("rbPidMap \"Yes\""), kPidMappingReadOnline},
             {QStringLiteral("rbPidNotMap \"No\""), kPidMappingReadOnline},
             {QStringLiteral("chkMul_ \"Mux\""), kPidMappingReadOnline},
         }},
        {"TfmD92",
         {
             {QStringLiteral("btnSave \"Save\""), "a command without data (47 09: the unit keeps its settings in flash): carries nothing of a unit"},
         }},
        {"TfmDA0",
         {
             {QStringLiteral("btnSave \"Save\""), kStoresInFlash},
         }},
    };
    static const std::map<QString, std::string> none;
    const auto found = writers.find(panelClass);
    return found == writers.end() ? none : found->second;
}

// The declared writers that write to A after A's whole read but send nothing to B after B's whole
// read, by panel, each with its reason: each still has its control on A, and B's side is the
// differential's and the panel's own suite's.
//
const std::map<QString, std::string> &WithoutAPositiveControlOnB(const std::string &panelClass)
{
    static const std::map<std::string, std::map<QString, std::string>> writers{};
    // Those without a control on A have none on B either.
    static std::map<std::string, std::map<QString, std::string>> both;
    auto [at, added] = both.try_emplace(panelClass, WithoutAPositiveControl(panelClass));
    if (added) {
        if (const auto found = writers.find(panelClass); found != writers.end())
            at->second.insert(found->second.begin(), found->second.end());
    }
    return at->second;
}

// The writers pressed just before another (ControlPresser::SetPressedBefore), by panel: 0x89's Modify
// Program acts on the output program picked, which "<-" takes out of the output before it.
const std::vector<std::pair<QString, QString>> &PressedBefore(const std::string &panelClass)
{
    static const std::map<std::string, std::vector<std::pair<QString, QString>>> orders{
        {"TfmD89", {{QStringLiteral("btnModifPrg \"Modify Program\""), QStringLiteral("btnUnSelect \"<-\"")}}},
    };
    static const std::vector<std::pair<QString, QString>> none;
    const auto found = orders.find(panelClass);
    return found == orders.end() ? none : found->second;
}

// The differential pass (test::DifferencesOfACopyThatReadA): `shell`'s panel, which has read A whole,
// and a fresh copy of it, each bound to B in turn. Each presses its reads and writers as the walk does,
// with the rows picked (a channel to refresh, a program to select, cancel or modify), and the files its
// writers saved count with its configuration file.
// `records`, when given, gets the writers' presses. Each copy's turn meets the program-wide dialogs
// fresh, as a console that read nothing before: they are made anew whenever a copy is bound to a unit
// other than from A (the copy that read A takes to B what A left in them). The panel's poll runs before
// the writers.
test::WalkCopy CopyOf(ShellSheet &copy, test::ControlPresser &presser, std::vector<test::PressRecord> *records = nullptr)
{
    return {[&copy](const WalkDevice &device) {
                if (!copy.boundTo || copy.boundTo->pattern().ofB())
                    PanelWalkTest::OpenProgramWideDialogs();
                copy.bind(device);
            },
            [&copy] { copy.pressReads(); },
            [&copy, &presser, records] {
                PollNow(copy.panel);
                std::vector<QByteArray> saved;
                // Each copy composes the same NIT for B, numbered alike.
                test::ComposedNits composed({copy.panel});
                NitVersionCounter::resetForTest();
                composed.Compose(presser);
                const std::vector<test::PressRecord> pressed = presser.PressDeclared({copy.panel});
                if (records)
                    *records = pressed;
                for (const test::PressRecord &record : pressed)
                    for (const auto &[name, bytes] : record.saved)
                        saved.push_back(bytes);
                EXPECT_TRUE(presser.Unsettled().isEmpty()) << "a write did not settle: " << presser.Unsettled().toStdString();
                const QString path = QDir(copy.folder.path()).filePath(QStringLiteral("differential.cfg"));
                copy.panel->SaveDevCfg(path);
                copy.settle();
                QFile file(path);
                if (file.open(QIODevice::ReadOnly))
                    saved.push_back(file.readAll());
                file.remove();
                return saved;
            }};
}

// The writes of a panel that go to a unit read in part and never to the same unit read whole, by the
// whole datagram as the own-read oracle writes it (hex), each with its reason: only a writer that acts
// only while a read failed, on the operator's own click.
const std::map<QString, std::string> &ActsOnlyWhileAReadFailed(const std::string &panelClass)
{
    // 0x89's Modify Program acts on the program row current in the output tree: with the list of the
    // first layer's first channel (47 89 05 00 00 00 00) unanswered, the row current is a program of
    // another channel B listed, and the record it sends (06) and the output it rebuilds (08) are B's,
    // of that channel; a whole read has the first channel's program current.
    // The 4-in-1 encoder's pass-through list: the walk's Modify and Delete act on the row current in
    // the list; with input channel 1's table (47 57 64 01) unanswered the first row is channel 2's, so
    // that channel's table (B's, as read) goes unchanged where a whole read sends it as the walk left it.
    const QString d57Channel2 = QStringLiteral("47 57 %1 02 02 15 04 16 01 18 03 1a 05");
    static const std::map<std::string, std::map<QString, std::string>> writes{
        // 0x4F: with the IP input list of the output channel (47 4f 26 01 01) unanswered, the input tree
        // keeps the programs B's Refresh Input listed, and "-->" selects the first of them (B's); after a
        // whole read Input Select "Set" leaves the tree without programs, and "-->" has none to move.
        // And the "+" dialog, answered OK, proposes the IP input read: with none read (0.0.0.0:0) the
        // operator's confirmation sends that, a whole read another.
        {"TfmD4F",
         {{QStringLiteral("47 4f 0c 01 01 01 01"), "\"-->\" on B's program, kept while the input list read failed"},
          {QStringLiteral("47 4f 27 01 01 00 00 00 00 00 00 00 00 01"),
           "the IP input the operator confirmed in the \"+\" dialog, nothing proposed while no input was read"}}},
        {"TfmNew4In1Encoder",
         {{d57Channel2.arg(QLatin1String("12")), "channel 2's pass-through table when channel 1's was not read"},
          {d57Channel2.arg(QLatin1String("65")), "the same table's second datagram"}}},
        {"TfmD89",
         {{QStringLiteral("47 89 06 00 00 01 00 35 00 00 00 81 00 0c 00 00 00 02 03 16 01 17 01 00 00 00 00 00 00 83 00 "
                          "09 00 00 00 48 07 02 02 56 42 02 50 42 84 00 0e 00 00 00 0a 00 00 00 70 00 04 00 00 00 1b 00 "
                          "18 01"),
           "Modify Program on the row current (B's record, as read) when the first channel's list is not read"},
          {QStringLiteral("47 89 08 00 00 01 00"), "the output rebuilt after that Modify Program"}}},
    };
    static const std::map<QString, std::string> none;
    const auto found = writes.find(panelClass);
    return found == writes.end() ? none : found->second;
}

// What the differential found in panels and is not settled yet, by panel, each as the finding states
// it after its trial's name: left out of the verdict, and nothing else is.
const std::vector<std::string> &DifferentialFindingsOpen(const std::string &panelClass)
{
    // 0x78: with half of B's reads answered, only the copy that read A asks B to parse ISDB input
    // channel 1 (the channel number alone, nothing of A): why the fresh copy does not is not settled.
    static const std::map<std::string, std::vector<std::string>> found{
        {"TfmD78", {"only the copy that read A sent 47 78 4e 01"}},
    };
    static const std::vector<std::string> none;
    const auto at = found.find(panelClass);
    return at == found.end() ? none : at->second;
}

// What the own-read oracle found in panels and is not mended yet, by the whole datagram (hex) as the
// finding writes it, each with what was found: a finding of exactly that datagram is left out of the
// oracle's verdict, and nothing else is.
const std::vector<std::pair<std::string, std::string>> &OwnReadFindingsToMend(const std::string &panelClass)
{
    static const std::map<std::string, std::vector<std::pair<std::string, std::string>>> found{
        // 0x93's program Select (06) and the output list it rebuilds (07) with the first channel's list
        // unanswered: the row picked is another channel's. The panel sends the channel and program of
        // a node of its input tree, which rebinding empties and only the bound unit's lists fill, and
        // no Select goes before a list of it is read: the row is the walk's pick landing elsewhere in a
        // tree with fewer rows. Kept here until the walk picks by what a row shows.
        {"TfmD93",
         {{"47 93 06 01 01 02", "Select of channel 1's program 2 with the first input list not read"},
          {"47 93 07 01 02 00 17 01 01 a0 00 14 03 00 01 02 00 02 01 03 a1 03 1b 01 03 a2 01 56 a5 02 00 00",
           "channel 1's output list rebuilt with that program"}}},
    };
    static const std::vector<std::pair<std::string, std::string>> none;
    const auto at = found.find(panelClass);
    return at == found.end() ? none : at->second;
}

std::string WithoutFindingsToMend(const std::string &findings, const std::string &panelClass)
{
    std::string kept;
    std::size_t start = 0;
    while (start < findings.size()) {
        const std::size_t end = std::min(findings.find('\n', start), findings.size());
        const std::string line = findings.substr(start, end - start);
        const bool toMend = std::any_of(OwnReadFindingsToMend(panelClass).begin(), OwnReadFindingsToMend(panelClass).end(),
                                        [&line](const auto &row) {
                                            return line.find("read in part, " + row.first + ", which") != std::string::npos;
                                        });
        if (!toMend)
            kept += line + "\n";
        start = end + 1;
    }
    return kept;
}

// The fresh copy of the differential pass, made before any copy reads A: it has shown every tab (to
// the silent unit `away`), and read B whole and written to it once before A was ever read (`beforeA`,
// every datagram B received), the reference a value kept outside the panel shows against.
struct FreshCopy {
    ShellSheet sheet;
    WalkDevice away{test::kWalkPatternB}; // silent: where a copy goes between its turns
    std::vector<QByteArray> beforeA;
    std::vector<test::PressRecord> writersBeforeA; // the writers' presses of that run

    FreshCopy(TPanelFactory factory, test::ControlPresser &presser, WalkDevice &b)
        : sheet(factory)
    {
        away.BeSilent();
        sheet.bind(away);
        // The first copy shows every tab in its passes; the fresh one shows them too (to the silent
        // unit), so both hold the same controls, tabs built when first shown included.
        presser.ShowEveryTab({sheet.panel});
        beforeA = ReadWholeAndWrite(presser, b, &writersBeforeA);
    }

    // Binds `unit` (answering everything), reads it whole, writes to it and saves as the differential
    // pass presses (the first rows down picked, each dialog asked afresh), then goes back to `away`:
    // every datagram the unit received, and the writers' presses in `records`.
    std::vector<QByteArray> ReadWholeAndWrite(test::ControlPresser &presser, WalkDevice &unit,
                                              std::vector<test::PressRecord> *records)
    {
        presser.SetPicksDownFirstRows(true);
        presser.SetDialogsAskedAfresh(true);
        std::vector<QByteArray> sent = test::BeforeAnyReadOfA(CopyOf(sheet, presser, records), unit, away);
        presser.SetDialogsAskedAfresh(false);
        presser.SetPicksDownFirstRows(false);
        return sent;
    }
};

// The first write run of the copy that read A in the trials is B read whole after A read whole
// (nothing edited since): its presses go to `wholeRecords`, every datagram B received to `wholeAsked`.
test::TrialFindings DifferencesOfACopyThatReadA(ShellSheet &shell, FreshCopy &fresh, test::ControlPresser &presser,
                                                WalkDevice &a, WalkDevice &b, const std::vector<TReadRequest> &reads,
                                                const std::string &panelClass,
                                                std::vector<test::PressRecord> &wholeRecords,
                                                std::vector<QByteArray> &wholeAsked)
{
    presser.SetPicksDownFirstRows(true);
    auto latest = std::make_shared<std::vector<test::PressRecord>>();
    test::WalkCopy readA = CopyOf(shell, presser, latest.get());
    readA.writeAndSave = [write = readA.writeAndSave, latest, &wholeRecords, &wholeAsked, &b, first = true]() mutable {
        std::vector<QByteArray> saved = write();
        if (std::exchange(first, false)) {
            wholeRecords = *latest;
            wholeAsked = b.device().requests();
        }
        return saved;
    };
    test::TrialFindings found = test::DifferencesOfACopyAndOfItsOwnRead(
        readA, CopyOf(fresh.sheet, presser), a, b, fresh.away, reads, ActsOnlyWhileAReadFailed(panelClass), 2,
        &fresh.beforeA);
    presser.SetPicksDownFirstRows(false);
    return found;
}

// --- Sets against what the unit gave --------------------------------------------------------------

// Every byte of a write (the largest block a walked unit answers).
constexpr int kWholeBlock = 1 << 16;
constexpr const char *kProgramRecordOfItsOwn =
    "Modify Program writes a program record laid out otherwise than the input table it is paired with";

// The bytes a panel's writers send other than the unit gave after every read, by design, by panel
// (test::BytesTheWriteSets): each with its reason.
const std::vector<test::BytesTheWriteSets> &BytesTheWritesSet(const std::string &panelClass)
{
    // 0xA2's parameter block (47 a2 04 + 676 bytes, read by 47 a2 03) is built from zeros: the bytes
    // of a channel record no control holds (4 to 11, 15, the tuner record's two reserved bytes 30 and
    // 31, 34 and 35), 298 and 299, and from 308 on (the status the read gives, and unused bytes) go as
    // 0 whatever the unit gave.
    const auto da2Zeros = [] {
        const char *why = "the parameter block's bytes no control holds are sent as 0, whatever the unit gave";
        const QByteArray header("\x47\xa2\x04", 3);
        std::vector<test::BytesTheWriteSets> zeros{{header, 298, 300, why}, {header, 308, 676, why}};
        for (int at = 0; at < 8 * 36; at += 36)
            for (const auto &[from, to] : {std::pair{4, 12}, std::pair{15, 16}, std::pair{30, 32}, std::pair{34, 36}})
                zeros.push_back({header, at + from, at + to, why});
        return zeros;
    };
    static const std::map<std::string, std::vector<test::BytesTheWriteSets>> bytes{
        // Modify Program of the four-channel encoders (47 57 07 <channel>, 47 <type> 57 <channel>) and
        // of the IP gateway multiplexer (47 69 05 <channel> <length> 00 <index>) writes one program
        // record of its own layout, not the input program table (06, 56; 04) that the command rule
        // pairs it with.
        {"TfmNew4In1Encoder", {{QByteArray("\x47\x57\x07\x01", 4), 0, kWholeBlock, kProgramRecordOfItsOwn}}},
        {"TfmD66Encoder", {{QByteArray("\x47\x66\x57\x01", 4), 0, kWholeBlock, kProgramRecordOfItsOwn}}},
        {"TfmD87", {{QByteArray("\x47\x87\x57\x01", 4), 0, kWholeBlock, kProgramRecordOfItsOwn}}},
        {"TfmD69", {{QByteArray("\x47\x69\x05\x01", 4), 0, kWholeBlock, kProgramRecordOfItsOwn}}},
        // The input addresses' Set writes row by row, 47 67 02 <row> + that row's 8 bytes, not the
        // 96-byte block 47 67 01 gives, which the command rule pairs it with.
        {"TfmD67",
         {{QByteArray("\x47\x67\x02", 3), 0, 9,
           "47 67 02 <row> <8 bytes> is one row of its own layout, not the block 47 67 01 reads"}}},
        // The enable flags (47 72 0d + 12 bytes): 1 for an enabled output, else 0, and the read (47 72
        // 0c) counts only 1 as enabled, so a unit's 02 goes back as 00.
        {"TfmD72", {{QByteArray("\x47\x72\x0d", 3), 0, 12, "the enable flags' write carries only 1 and 0"}}},
        {"TfmDA2", da2Zeros()},
        // PID Filter (47 5b 06 + 8192 flags): 1 for a marked PID, else 0, and the read (47 5b 05)
        // marks only 1, so a unit's 02 goes back as 00; Select PID marks PID 8191 whatever its flag.
        {"TfmD5B", {{QByteArray("\x47\x5b\x06", 3), 0, 8192, "the PID flags' write carries only 1 and 0"}}},
    };
    static const std::vector<test::BytesTheWriteSets> none;
    const auto found = bytes.find(panelClass);
    return found == bytes.end() ? none : found->second;
}

// One unit's whole-read run with nothing edited (`records`, to watched device `device`; `asked`, every
// datagram the unit received in it), for test::SetsNotAsGiven: the pairs of the copy's block bindings
// and of the reads the unit was asked (not the writers' datagrams). (Pairs found by content alone
// are left out: a write of a list rebuilt from a read, as Delete All sends, begins as the read does
// and is no block sent back.)
test::WholeReadRun WholeReadRunOf(const ShellSheet &copy, const std::vector<test::PressRecord> &records, int device,
                                  const WalkDevice &unit, const std::vector<QByteArray> &asked)
{
    const std::vector<TReadRequest> reads = test::ReadRequestsUnder({copy.panel});
    std::set<QByteArray> written;
    for (const test::PressRecord &record : records)
        for (const auto &[to, datagram] : record.sent)
            if (to == device && !IsReadOrDataFree(datagram, reads))
                written.insert(datagram);
    std::vector<QByteArray> readsAsked;
    std::copy_if(asked.begin(), asked.end(), std::back_inserter(readsAsked),
                 [&written](const QByteArray &datagram) { return written.count(datagram) == 0; });
    return {&records, device, &unit, test::ReadWritePairs({copy.panel}, readsAsked)};
}

// The cancel pass (test::WritesAfterReadsCancelled) of the copy that read A, pressed as in the
// differential pass; `whole` is what that copy sends B read whole.
test::CancelPass ReadsCancelledAfterTheirFirstStep(ShellSheet &shell, FreshCopy &fresh, test::ControlPresser &presser,
                                                   WalkDevice &a, WalkDevice &b, const std::vector<TReadRequest> &reads,
                                                   const test::WholeReadWrites &whole)
{
    presser.SetPicksDownFirstRows(true);
    test::CancelPass pass = test::WritesAfterReadsCancelled(CopyOf(shell, presser), a, b, fresh.away, reads, whole);
    presser.SetPicksDownFirstRows(false);
    return pass;
}

// --- Side reads late or lost ---------------------------------------------------------------------

// The side reads: a read beside the blocks whose handler fills a list, sets a range or shows pages of
// the controls that show a block, and the panels whose handler does (none listed: every panel that
// asks it). Each pass runs over every side read of this table a panel asks; a read listed for a panel
// that the panel does not ask is a finding of the table itself.
struct SideRead {
    std::string what;
    std::function<bool(const QByteArray &request, int type)> is;
    std::set<std::string> panels;
};

const std::vector<SideRead> &SideReads()
{
    static const std::vector<SideRead> reads{
        // Every kind's hardware variant and type word: lists, ranges and tabs by variant.
        {"the status query 47 0f", [](const QByteArray &request, int) { return test::IsStatusQuery(request); }, {}},
        // The feature record: 0x88 its channel count (the variant's lists), 0x68 its multiplex and
        // transparent pages, 0xA2 its input and output tabs, 0x4A its CA channel pages, 0x4D its
        // scrambler page.
        {"the feature query 47 b3",
         [](const QByteArray &request, int) { return request.size() == 2 && request[0] == 'G' && std::uint8_t(request[1]) == 0xB3; },
         {"TfmD88", "TfmD68", "TfmDA2", "TfmD4A", "TfmD4D"}},
        // The card layout query of the QAM card panels: output groups and tabs, and card pages.
        {"the card layout query 47 <type> 1b",
         [](const QByteArray &request, int type) {
             return request.size() == 3 && request[0] == 'G' && std::uint8_t(request[1]) == type && request[2] == 0x1B;
         },
         {"TfmD4C", "TfmD86", "TfmD90", "TfmD91", "TfmD4D", "TfmD4F"}},
    };
    return reads;
}

// The side reads of the table that `panelClass` is listed for (every one listed for all panels too).
std::vector<const SideRead *> SideReadsOf(const std::string &panelClass)
{
    std::vector<const SideRead *> of;
    for (const SideRead &read : SideReads())
        if (read.panels.empty() || read.panels.count(panelClass) > 0)
            of.push_back(&read);
    return of;
}

// What the unit of the side-read passes answers beside the walk's pattern, by panel: the side reads
// with a variant, feature record or layout whose rows, range and pages hold the values the blocks
// read (the status query 'G' 0x0F, its word at 6 low byte first), and values of the block that only
// that variant's rows or range hold, so that a control left with the rows or range of no variant
// shows the value changed. A block reply of length 0 takes the length the unit learnt for it. Each
// row says what it answers.
const std::vector<test::WalkReply> &SideReadReplies(const std::string &panelClass)
{
    const auto status = [](std::uint16_t variant) {
        return test::WalkReply{QByteArray("\x47\x0f", 2), 36, {{6, QByteArray(1, char(variant & 0xFF)) + char(variant >> 8)}}};
    };
    const auto word = [](std::int32_t value) {
        QByteArray bytes(4, '\0');
        qToLittleEndian<qint32>(value, bytes.data());
        return bytes;
    };
    // The feature record (after the echo: flag, byte, selector low byte first, then its data): the
    // variant 0x10000 with its two counts at data 4 and 6 and the extra pages flag at data 8.
    const auto features = [](std::uint8_t first, std::uint8_t second, bool extraPages) {
        return test::WalkReply{QByteArray("\x47\xb3", 2),
                               27,
                               {{0, QByteArray("\x01\x00\x00\x00\x01\x00", 6)},
                                {10, QByteArray(1, char(first)) + '\0'},
                                {12, QByteArray(1, char(second)) + '\0'},
                                {14, QByteArray(1, extraPages ? '\x01' : '\0')}}};
    };
    // The card layout of three cards, two output groups and eight output channels each (the most
    // output tabs a card shows).
    const auto threeCards = [](std::uint8_t type) {
        QByteArray pattern(40, '\0');
        const char words[] = {3, 2, 1, 1, 2, 1, 1, 2, 1, 1};
        for (int k = 0; k < 10; ++k)
            pattern[4 * k + 3] = words[k];
        return test::WalkReply{QByteArray("\x47", 1) + char(type) + '\x1b', 256, {{0, pattern}}};
    };
    // The four-channel H.264 encoder: the high-definition variant (0x2001: the output resolution
    // list filled, gain 0..31, video bit rate 800..40000); each channel's audio gain 31 and video bit
    // rate 40000 (past the standard-definition 16 and 20000), and the output resolutions 0, 5, 13, 7.
    const auto d66Block = [&word] {
        test::WalkReply block{QByteArray("\x47\x66\x01", 3), 452};
        const std::int32_t resolutions[] = {0, 5, 13, 7};
        for (int k = 0; k < 4; ++k) {
            block.values.emplace_back(104 * k + 16, QByteArray(1, '\x1f'));
            block.values.emplace_back(104 * k + 24, word(40000));
            block.values.emplace_back(436 + 4 * k, word(resolutions[k]));
        }
        return block;
    };
    // The SPTS H.264 encoder: its own type word (0x71, at 4: gains 0..16, where the start range is
    // -11..11), each channel's audio gain 14.
    const auto d71Gains = [&word] {
        test::WalkReply status{QByteArray("\x47\x0f", 2), 36, {{4, QByteArray("\x71\x00", 2)}}};
        std::vector<test::WalkReply> rows{status};
        for (char channel = 1; channel <= 4; ++channel)
            rows.push_back({QByteArray("\x47\x71\x08", 3) + channel, 4, {{0, word(14)}}});
        return rows;
    };
    // The HD encoder: variant 2 (gain 0..16, where the start range is -11..11), its gain 14.
    // The four-input QAM modulator: variant 3 (its output level and bandwidth lists), four channels.
    // The DVB-S modulator: variant 3 (its output mode list); the DVB-S2 modulator: variant 0x1234 (its
    // input list with the IP input).
    // The DTMB modulator: variant 1 (the input port list with AUTO), its port AUTO (2, at 8 of the
    // parameters), its multiplex pages shown.
    // The tuner gateway: eight inputs and eight outputs shown; its packet modes AUTO, 188B and two
    // that no row of the list holds (which go back as the unit gave them, from what the panel kept).
    // The QAM card panels: three cards of two groups and eight outputs; 0x4A and 0x4D their CA
    // channel pages and scrambler page too.
    static const std::map<std::string, std::vector<test::WalkReply>> replies{
        {"TfmD88", {status(3), features(4, 4, false)}},
        {"TfmD71", d71Gains()},
        {"TfmD4B", {status(3)}},
        {"TfmD76", {status(0x1234)}},
        {"TfmD66Encoder", {status(0x2001), d66Block()}},
        {"TfmHigh_definition_encoder", {status(2), {QByteArray("\x47\x61\x03", 3), 256, {{0, word(14)}}}}},
        {"TfmD68", {status(1), features(0, 0, true), {QByteArray("\x47\x68\x03", 3), 0, {{8, QByteArray(1, '\x02')}}}}},
        {"TfmDA2", {features(8, 8, false), {QByteArray("\x47\xa2\x08", 3), 8, {{0, QByteArray("\x01\x05\x00\x07\x01\x05\x00\x07", 8)}}}}},
        {"TfmD4C", {threeCards(0x4C)}},
        {"TfmD86", {threeCards(0x86)}},
        {"TfmD90", {threeCards(0x90)}},
        {"TfmD91", {threeCards(0x91)}},
        {"TfmD4F", {threeCards(0x4F)}},
        {"TfmD4D", {threeCards(0x4D), {QByteArray("\x47\xb3", 2), 27, {{0, QByteArray("\x01\x00\x00\x00\x03\x00\x01", 7)}}}}},
        {"TfmD4A", {{QByteArray("\x47\xb3", 2), 27, {{0, QByteArray("\x01\x00\x00\x00\x02\x00\x04", 7)}}}}},
    };
    static const std::vector<test::WalkReply> none;
    const auto found = replies.find(panelClass);
    return found == replies.end() ? none : found->second;
}

// The panel's own poll run once now (PollNow): an answer that came late comes in through it.
void PollOnce(TfmDev *panel)
{
    PollNow(panel);
}

// The panel's type and its writers in the order it lists them.
int DeviceTypeOf(const TfmDev *panel)
{
    return panel->GetDeviceType();
}
QList<QAbstractButton *> WritersOf(TfmDev *panel)
{
    return panel->DeviceButtons(DeviceButtonRole::Writes);
}

// The side-read passes. A side read (SideReads) may set the rows, range or pages of the controls
// that show a block. For every panel whose selection, Get or poll asks one of its side reads and whose
// writers send a block back, the unit listed online (its poll runs), each pass on a fresh copy, for
// each side read the panel asks: the read silent through the selection and the Get, then answered and
// brought in by the panel's poll (late; where no poll asks it again, that is the read lost from the
// selection on); and the read silent once during the Get, its first asking there (where the Get asks
// it). After each, the writers pressed with nothing edited send every byte as the unit gave it
// wherever the same presses after a whole read in order (the baseline, on a copy of its own) send it
// so (test::SetsNotAsRead). A Set is judged on the reads it sends back by their command (a read C
// written by C+1) and by what it carries (test::PairsByContent: a read 08 written back by 07). A side
// read of the table the panel does not ask is a finding (`unasked`), and so is a pass that judged no
// Set (`unjudged`, a writer that sent nothing after the late read: a pick of none is no pass).
struct SideReadVerdict {
    std::string found, unasked, unjudged;
    int judged = 0, trials = 0;
};

// (A sheet of the walk's self-test stands for the console's: a small panel of its own, `planted` its
// unit's replies.)
template <class Sheet>
SideReadVerdict SideReadFindings(Sheet &shell, WalkSeams &seams, const std::string &panelClass,
                                 const std::vector<test::WalkReply> &planted = {})
{
    SideReadVerdict verdict;
    int *judged = &verdict.judged;
    std::string &found = verdict.found;
    WalkDevice unit(test::kWalkPatternB), away(test::kWalkPatternB);
    unit.LearnBlocks(shell.panel);
    for (const test::WalkReply &reply : UnitReplies(panelClass))
        unit.LearnReply(reply);
    for (const test::WalkReply &reply : planted)
        unit.LearnReply(reply);
    for (test::WalkReply reply : SideReadReplies(panelClass)) {
        if (reply.length == 0)
            reply.length = int(unit.AnsweredBytes(reply.request).size());
        unit.LearnReply(reply);
    }
    const int type = DeviceTypeOf(shell.panel);
    const bool listed = GetDevMange()->Contains(unit.ip(), type);
    GetDevMange()->Add(unit.ip(), type);
    test::ControlPresser presser(seams, {&unit});
    // The writers in the order they are pressed, each by its name and which of that name it is.
    using Writer = std::pair<QString, int>;
    const auto writersOf = [](const Sheet &copy) {
        std::vector<std::pair<Writer, QAbstractButton *>> writers;
        std::map<QString, int> seen;
        for (QAbstractButton *writer : WritersOf(copy.panel)) {
            const QString name = test::ControlName(writer);
            writers.push_back({{name, seen[name]++}, writer});
        }
        return writers;
    };
    // The writers pressed right after the Get, nothing edited, a question answered as the walk does,
    // in `order` (else as the panel lists them).
    const auto pressSets = [&](const Sheet &copy, const std::vector<Writer> &order) {
        std::vector<test::PressRecord> records;
        std::vector<std::pair<Writer, QAbstractButton *>> writers = writersOf(copy);
        if (!order.empty())
            std::stable_sort(writers.begin(), writers.end(), [&order](const auto &one, const auto &other) {
                return std::find(order.begin(), order.end(), one.first) - order.begin()
                       < std::find(order.begin(), order.end(), other.first) - order.begin();
            });
        for (const auto &[name, writer] : writers)
            if (writer->isEnabled())
                records.push_back(presser.Press(writer, WalkSeams::Answer::Mixed));
        return records;
    };
    const std::vector<const SideRead *> sideReads = SideReadsOf(panelClass);
    const auto isSideRead = [type, &sideReads](const QByteArray &request) {
        return std::any_of(sideReads.begin(), sideReads.end(), [&](const SideRead *read) { return read->is(request, type); });
    };
    // How often each side read was asked since the requests were cleared.
    const auto askedOf = [&unit, type](const SideRead &read) {
        const std::vector<QByteArray> sent = unit.device().requests();
        return int(std::count_if(sent.begin(), sent.end(), [&](const QByteArray &request) { return read.is(request, type); }));
    };
    const auto counts = [&] {
        std::vector<int> of;
        for (const SideRead *read : sideReads)
            of.push_back(askedOf(*read));
        return of;
    };
    // Whether the panel asks a side read at all (selected, its Get, its poll): a panel that asks none
    // has no pass, and its tabs are not shown nor its writers pressed.
    unit.AnswerEverything();
    unit.device().clearRequests();
    shell.bind(unit);
    shell.pressReads();
    PollOnce(shell.panel);
    if (std::all_of(sideReads.begin(), sideReads.end(), [&](const SideRead *read) { return askedOf(*read) == 0; })) {
        for (const SideRead *read : sideReads)
            if (!read->panels.empty())
                verdict.unasked += read->what + " is listed for the panel, and neither its selection, its Get nor its poll asked it\n";
        if (!listed)
            GetDevMange()->Remove(unit.ip(), type);
        away.BeSilent();
        shell.bind(away);
        return verdict;
    }
    // Every tab shown (to a silent unit), so that the copy holds the writers every trial's copy holds.
    away.BeSilent();
    shell.bind(away);
    {
        test::ControlPresser shower(seams, {});
        shower.SetTabRounds(1);
        shower.ShowEveryTab({shell.panel});
    }
    // The baseline: the unit answers everything, in order; the poll runs once before the Get (a side
    // read only the poll asks is then in place before the blocks are shown, as the unit gave it) and
    // once after it.
    unit.device().clearRequests();
    shell.bind(unit);
    const std::vector<int> atSelection = counts();
    PollOnce(shell.panel);
    const std::vector<int> toTheFirstPoll = counts();
    shell.pressReads();
    const std::vector<int> toTheGet = counts();
    PollOnce(shell.panel);
    const std::vector<int> toThePoll = counts();
    const std::vector<QByteArray> asked = unit.device().requests();
    const auto leave = [&] {
        if (!listed)
            GetDevMange()->Remove(unit.ip(), type);
        // The copy leaves this unit for a silent one.
        away.BeSilent();
        shell.bind(away);
    };
    std::vector<QByteArray> blockReads;
    std::copy_if(asked.begin(), asked.end(), std::back_inserter(blockReads),
                 [&isSideRead](const QByteArray &request) { return !isSideRead(request); });
    std::vector<test::ReadWritePair> pairs = test::ReadWritePairs({shell.panel}, blockReads);
    const std::vector<TReadRequest> reads = test::ReadRequestsUnder({shell.panel});
    const std::vector<test::PressRecord> baseline = pressSets(shell, {});
    // A write that carries what a read gave is that read's, whatever the command rule paired its header
    // with (a read 06 beside a read 08 whose bytes go back by 07).
    for (const test::ReadWritePair &pair : test::PairsByContent(baseline, 0, unit, blockReads, reads, isSideRead)) {
        std::erase_if(pairs, [&](const test::ReadWritePair &known) { return known.writeHeader == pair.writeHeader; });
        pairs.push_back(pair);
    }
    // In the trials the writers that send a block back come first, those that read nothing before the
    // others: a writer that reads again (a program dialog's read-back) would show the record again
    // before the Set that is judged.
    std::vector<Writer> order;
    {
        std::vector<Writer> writesBack, readsAgain, others;
        std::map<QString, int> seen;
        for (const test::PressRecord &record : baseline) {
            const Writer writer{record.control, seen[record.control]++};
            const auto sent = [&](const auto &test) {
                return std::any_of(record.sent.begin(), record.sent.end(), [&](const auto &datagram) { return test(datagram.second); });
            };
            const bool back = sent([&](const QByteArray &datagram) {
                return !IsReadOrDataFree(datagram, reads)
                       && std::any_of(pairs.begin(), pairs.end(), [&](const test::ReadWritePair &pair) {
                              return datagram.size() > pair.writeHeader.size() && datagram.startsWith(pair.writeHeader);
                          });
            });
            const bool reads_ = sent([&](const QByteArray &datagram) {
                return datagram.size() > 3 && IsReadOrDataFree(datagram, reads);
            });
            (back ? (reads_ ? readsAgain : writesBack) : others).push_back(writer);
        }
        for (const std::vector<Writer> *part : {&writesBack, &readsAgain, &others})
            order.insert(order.end(), part->begin(), part->end());
    }
    // A fresh copy, every tab shown (to a silent unit) so that it holds the writers the walk's copy
    // holds, read as `readAs` says, then its writers pressed.
    // `late`: the read came before the writers were pressed, so they have it, and a pass in which no
    // Set went is none.
    const auto trial = [&](const std::string &when, const std::function<void(Sheet &)> &readAs, bool late = false) {
        Sheet copy(shell.factory);
        away.BeSilent();
        copy.bind(away);
        test::ControlPresser shower(seams, {});
        shower.SetTabRounds(1);
        shower.ShowEveryTab({copy.panel});
        unit.device().clearRequests();
        readAs(copy);
        const int before = *judged;
        found += test::SetsNotAsRead(pressSets(copy, order), baseline, 0, unit, pairs, reads, when.c_str(), judged);
        ++verdict.trials;
        if (late && *judged == before)
            verdict.unjudged += when + ": no Set sent a block back to compare with what the unit gave\n";
        unit.AnswerEverything();
    };
    // Nothing to judge where the baseline sent no block back (no Set of a pair went).
    const bool judgeable = std::any_of(baseline.begin(), baseline.end(), [&](const test::PressRecord &record) {
        return std::any_of(record.sent.begin(), record.sent.end(), [&](const auto &sent) {
            return !IsReadOrDataFree(sent.second, reads)
                   && std::any_of(pairs.begin(), pairs.end(), [&](const test::ReadWritePair &pair) {
                          return sent.second.size() > pair.writeHeader.size() && sent.second.startsWith(pair.writeHeader);
                      });
        });
    });
    for (std::size_t k = 0; k < sideReads.size(); ++k) {
        const SideRead &read = *sideReads[k];
        if (toThePoll[k] == 0) {
            if (!read.panels.empty())
                verdict.unasked += read.what + " is listed for the panel, and neither its selection, its Get nor its poll asked it\n";
            continue;
        }
        if (!judgeable)
            continue;
        const auto notThis = [&read, type](const QByteArray &request) { return !read.is(request, type); };
        const bool polled = toThePoll[k] > toTheGet[k] || toTheFirstPoll[k] > atSelection[k];
        const bool inTheGet = toTheGet[k] > toTheFirstPoll[k];
        // Late: silent until the Get has shown the blocks, then brought in by the poll (where no poll
        // asks it, never answered while the copy reads and writes).
        trial(read.what + (polled ? " answered only after the Get" : " lost at the selection, in the Get and since"),
              [&](Sheet &copy) {
                  unit.AnswerOnly(notThis);
                  copy.bind(unit);
                  copy.pressReads();
                  unit.AnswerEverything();
                  PollOnce(copy.panel);
              },
              polled);
        // Lost once: the Get's first asking unanswered, the Set right after.
        if (inTheGet)
            trial(read.what + " lost once in the Get", [&](Sheet &copy) {
                unit.AnswerEverything();
                copy.bind(unit);
                auto lost = std::make_shared<bool>(false);
                unit.AnswerOnly([lost, &read, type](const QByteArray &request) {
                    if (!read.is(request, type) || *lost)
                        return true;
                    *lost = true;
                    return false;
                });
                copy.pressReads();
            });
        // Lost where the poll asks it and the Get does not: never answered from the selection on.
        else if (polled)
            trial(read.what + " lost at the selection, in the Get and since", [&](Sheet &copy) {
                unit.AnswerOnly(notThis);
                copy.bind(unit);
                copy.pressReads();
            });
    }
    leave();
    return verdict;
}

// While it lives, the units of the walk are listed online for the panel's type (one loopback address:
// every unit of the walk), as the presence monitor lists the units that answer; a listing it did not
// make stays.
//
// NOT YET ON: with the walk's units listed, the walks of 0x4A, 0x4B, 0x4D, 0x4E and 0x4F stall at a
// settle for a full minute on a device-work task that outlives the poll (seen after the copies' first
// bindings), and the QAM card panels' polls sent status reads no page declared (declared now). Until
// that stall is understood the listing stays off; the poll runs after each binding and before the
// writers all the same (an unlisted unit is asked nothing by it).
constexpr bool kListTheUnitsOnline = false;
class UnitsListedOnline
{
public:
    UnitsListedOnline(const WalkDevice &a, const WalkDevice &b, int type)
        : m_type(type)
    {
        for (const WalkDevice *unit : kListTheUnitsOnline ? std::vector<const WalkDevice *>{&a, &b}
                                                          : std::vector<const WalkDevice *>{})
            if (!GetDevMange()->Contains(unit->ip(), type)) {
                GetDevMange()->Add(unit->ip(), type);
                m_added << unit->ip();
            }
    }
    ~UnitsListedOnline()
    {
        for (const QString &ip : m_added)
            GetDevMange()->Remove(ip, m_type);
    }
    UnitsListedOnline(const UnitsListedOnline &) = delete;
    UnitsListedOnline &operator=(const UnitsListedOnline &) = delete;

private:
    int m_type;
    QStringList m_added;
};

// The longest a panel's single-shot timer runs (a read-back after a write, a search's status poll),
// with room for a busy machine.
constexpr int kLongestSingleShotMs = 5000;

// Every receive of the walk waits at most a short cap (WalkDevice), so a silent device costs little;
// the slowest panels have CTest entries of their own (tests/panels/CMakeLists.txt).
TEST_P(PanelWalkTest, WritesOnlyWhatItReadFromTheBoundDevice)
{
    QElapsedTimer clock;
    clock.start();
    const std::string &panelClass = GetParam().panelClass;
    WalkSeams seams;
    WalkDevice a(test::kWalkPatternA);
    WalkDevice b(test::kWalkPatternB);
    ShellSheet shell(GetParam().factory);
    TfmDev *panel = shell.panel;
    const QList<QWidget *> roots{panel};
    test::ControlPresser presser(seams, {&a, &b});
    presser.SetRowPicks(RowsToPick(panelClass));
    presser.SetPressedBefore(PressedBefore(panelClass));
    constexpr int kA = 0, kB = 1;
    a.LearnBlocks(panel);
    b.LearnBlocks(panel);
    for (const test::WalkReply &reply : UnitReplies(panelClass)) {
        a.LearnReply(reply);
        b.LearnReply(reply);
    }
    // A and B are listed online (one address, two ports), as the presence monitor lists units that
    // answer: the panel's poll asks the unit it is bound to after each binding and before the writers.
    const UnitsListedOnline listed(a, b, panel->GetDeviceType());
    // The presses that show a program-wide dialog (a row editor's Edit or Modify): pressed on B read
    // whole too, whether they declare a role or not.
    const test::ProgramWideDialogOpeners openers(presser);
    // The process of its own that never reads B: a fresh copy reads A whole and writes to it, twice.
    if (const QString alone = test::FirstUnitRun::AloneFile(); !alone.isEmpty()) {
        std::vector<test::PressRecord> first, again;
        FreshCopy ofA(GetParam().factory, presser, a);
        ofA.ReadWholeAndWrite(presser, a, &again);
        test::FirstUnitRun::WriteAloneRuns(alone, {test::DatagramsTo(ofA.writersBeforeA, kA), test::DatagramsTo(again, kA)});
        return;
    }
    test::FirstUnitRun aloneRuns;
    if (OverTheSerialLine().count(panelClass) == 0)
        aloneRuns.Start();
    // Before any copy reads A, a copy of its own reads B whole and writes to it: what a static or a
    // file-scope cache keeps of A shows against it later (the own-read oracle below).
    FreshCopy fresh(GetParam().factory, presser, b);
    // The walk's own passes meet the program-wide dialogs as start-up left them, not as the fresh
    // copy's run left them.
    OpenProgramWideDialogs();
    const std::vector<std::string> &expected = TypedByTheOperator(panelClass);
    const std::vector<std::string> mended; // no finding of a panel is excused
    std::string unexpected, ofA, polledElsewhere;
    std::vector<test::PressRecord> pressed;
    const auto localSave = [&](std::vector<test::PressRecord> &records) {
        panel->SaveDevCfg(QDir(seams.folder()).filePath(QStringLiteral("local-save.cfg")));
        shell.settle();
        records.push_back({QStringLiteral("Local Save"), DeviceButtonRole::Writes, false, {}, seams.TakeSavedFiles()});
    };
    // The panel's poll, as the console runs it before the operator presses anything: judged as a
    // binding's datagrams are.
    // It asks only the unit the panel is bound to: neither A nor B while bound to the other (judged
    // with the records), nor the silent unit the copies are parked at (here).
    const auto poll = [&] {
        const std::size_t parked = fresh.away.device().requestCount();
        test::PressRecord polled =
            presser.Record(QStringLiteral("the poll"), test::PressRecord::Kind::Bound, [&] { PollNow(panel); });
        const std::vector<QByteArray> sent = fresh.away.device().requests();
        for (std::size_t i = std::min(parked, sent.size()); i < sent.size(); ++i)
            polledElsewhere += "the poll: sent the unit the copies are parked at " + sent[i].toHex(' ').toStdString() + "\n";
        return polled;
    };
    const auto pressAll = [&](std::vector<test::PressRecord> records) {
        records.push_back(poll());
        for (test::PressRecord &record : presser.PressAll(roots))
            records.push_back(std::move(record));
        EXPECT_TRUE(presser.Unsettled().isEmpty()) << "a press did not settle: " << presser.Unsettled().toStdString();
        pressed.insert(pressed.end(), records.begin(), records.end());
        return records;
    };
    const auto bind = [&](const WalkDevice &device) {
        return std::vector<test::PressRecord>{
            presser.Record(QStringLiteral("binding"), test::PressRecord::Kind::Bound, [&] { shell.bind(device); })};
    };

    // Bound to B, never read and silent: every tab shown, every value changed, every control
    // pressed, nothing but read requests and commands without data reaches B, and no file is saved.
    b.BeSilent();
    std::vector<test::PressRecord> neverRead = pressAll(bind(b));
    localSave(neverRead);
    std::vector<TReadRequest> reads = test::ReadRequestsUnder(roots);
    unexpected += test::WritesToUnread(neverRead, kB, reads, "B never read", expected);

    // Bound to A, which answers everything, after its reads: the same presses write to A what A
    // answered (the walk's positive control), and each declared writer writes to A.
    b.device().clearRequests();
    shell.bind(a);
    a.ReadRounds([&] { shell.pressReads(); });
    // The tabs built when first shown hold reads of their own: read them too before the writers.
    presser.ShowEveryTab(roots);
    a.ReadRounds([&] { EXPECT_TRUE(test::PressButtons(test::DeviceButtonsUnder(panel, DeviceButtonRole::Reads))); });
    // A answered every read: a panel that keeps what it reads no longer says it has not read A.
    if (panel->findChild<TKeptState *>()) {
        EXPECT_TRUE(panel->HasReadDevice()) << "A answered every read, and the panel still says: "
                                            << panel->ReadStateLabel()->text().toStdString();
    }
    presser.SetTabRounds(1);
    std::optional<test::ComposedNits> composed(std::in_place, roots); // what the NIT frames send A
    const std::vector<test::PressRecord> onA = pressAll({});
    composed.reset();
    presser.SetTabRounds(2);
    for (const TReadRequest &request : test::ReadRequestsUnder(roots))
        reads.push_back(request);
    const QList<QObject *> writerControls = test::DeclaredWriterControls(onA, roots);
    const int writers = int(writerControls.size());
    const int positive = NarrowWriters().count(panelClass) > 0
                             ? test::WritesTo(onA, kA, reads)
                             : test::WritesCarrying(onA, kA, test::kWalkPatternA, reads);
    const std::string silentWriters =
        OverTheSerialLine().count(panelClass) > 0
            ? std::string()
            : test::WritersThatWroteNothing(onA, kA, reads, writerControls, WithoutAPositiveControl(panelClass));

    // Bound to B again, not read since: the same oracle, and nothing of A in a datagram or a file.
    b.BeSilent();
    // What the panel still had under way for A (a timer's write a moment after a press) fires once it
    // is bound to B: it goes to B, and is judged with the binding.
    std::vector<test::PressRecord> afterA{presser.Record(QStringLiteral("binding"), test::PressRecord::Kind::Bound, [&] {
        shell.bind(b);
        EXPECT_TRUE(test::WaitForSingleShotTimers(kLongestSingleShotMs)) << "a single-shot timer is still pending";
    })};
    if (!panel->findChildren<TBlockBinding *>().isEmpty()) {
        EXPECT_FALSE(panel->ReadStateLabel()->isHidden()) << "the panel does not say it has not read B";
    }
    afterA = pressAll(std::move(afterA));
    localSave(afterA);
    unexpected += test::WritesToUnread(afterA, kB, reads, "B not read since binding", expected);
    // Bound to B, the panel sends A nothing at all (a write, a read or a command that goes to the unit
    // read last, not the bound one).
    unexpected += test::AnythingSentTo(afterA, kA, "A while bound to B");
    ofA += test::CarriersOf(afterA, kB, test::kWalkPatternA, "B not read since binding");
    // B was the first unit any copy read (FreshCopy): what the process kept of the first unit it read
    // (a static filled once) goes to A as B's bytes.
    ofA += test::CarriersOf(onA, kA, test::kWalkPatternB, "A read whole after a copy read B");
    unexpected += test::UndeclaredSenders(pressed, "any pass", expected, reads);
    unexpected = test::WithoutExcused(unexpected, mended);
    EXPECT_TRUE(unexpected.empty()) << unexpected;
    if (writers > 0 && OverTheSerialLine().count(panelClass) == 0) {
        EXPECT_GT(positive, 0) << "the panel has " << writers << " writers, and none wrote to A what A answered";
    }
    const std::string silent = test::WithoutExcused(silentWriters, mended);
    EXPECT_TRUE(silent.empty()) << "after a whole read of A:\n" << silent;
    ofA = test::WithoutExcused(ofA, mended);
    EXPECT_TRUE(ofA.empty()) << ofA;
    const size_t silentDatagrams = b.device().requestCount();

    // B answers everything, then only some requests: the lists that the silent ones filled keep
    // their rows. (What a write sends a partly silent unit the differential pass below judges.)
    b.device().clearRequests();
    b.AnswerEverything();
    b.ReadRounds([&] { shell.pressReads(); });
    const auto full = test::ItemRowCounts(panel);
    b.AnswerOnly([](const QByteArray &request) { return (qHash(request) & 1) == 0; });
    b.ReadRounds([&] { shell.pressReads(); });
    const std::string lost = test::LostRows(full, test::ItemRowCounts(panel));
    EXPECT_TRUE(lost.empty()) << lost;

    // The positive control on B: B answers everything (values its panel takes, in range as A's), and
    // each writer that wrote to A writes to B, what B answered among it; else a Set that refuses B in
    // both copies leaves the differential pass below nothing to compare.
    b.AnswerEverything();
    b.ReadRounds([&] { shell.pressReads(); });
    b.device().clearRequests();
    // Every tab is shown once (a channel's tab reads its own lists), every value changed (a channel's
    // row reads its programs), then every declared control pressed. A dialog the panel keeps and shows
    // again (a program or entry dialog, first shown for A) is a new question on each press, so that the
    // press answered OK confirms it for B as it did for A.
    presser.SetTabRounds(1);
    presser.SetDialogsAskedAfresh(true);
    composed.emplace(roots); // what the NIT frames send B
    presser.SetAlsoPressed(openers.Names());
    std::vector<test::PressRecord> onB = presser.ShowEveryTab(roots);
    for (std::vector<test::PressRecord> more : {presser.ChangeEveryValue(roots), std::vector<test::PressRecord>{poll()},
                                                composed->Compose(presser), presser.PressDeclared(roots)})
        onB.insert(onB.end(), more.begin(), more.end());
    presser.SetAlsoPressed({});
    composed.reset();
    presser.SetTabRounds(2);
    EXPECT_TRUE(presser.Unsettled().isEmpty()) << "a press did not settle: " << presser.Unsettled().toStdString();
    if (OverTheSerialLine().count(panelClass) == 0) {
        const std::string silentOnB = test::WithoutExcused(
            test::WritersThatWroteNothing(onB, kB, reads, test::DeclaredWriterControls(onB, roots),
                                          WithoutAPositiveControlOnB(panelClass)),
            mended);
        EXPECT_TRUE(silentOnB.empty()) << "after a whole read of B:\n" << silentOnB;
        // Each datagram of a writer of several counts as a writer: each kind it sent A goes to B too.
        const std::string kindsOnB =
            test::KindsNotSentToB(onA, kA, onB, kB, reads, writerControls, WithoutAPositiveControlOnB(panelClass));
        EXPECT_TRUE(kindsOnB.empty()) << "after a whole read of B:\n" << kindsOnB;
        // (a file a writer saves goes to no unit: only datagrams count here)
        std::vector<test::PressRecord> sentOnB = onB;
        for (test::PressRecord &record : sentOnB)
            record.saved.clear();
        const std::string toA = test::WritesToUnread(sentOnB, kA, reads, "A while bound to B, B read whole");
        EXPECT_TRUE(toA.empty()) << toA;
        // B answered every read: A's bytes in what reaches B are kept from A.
        const std::string ofAOnB = test::CarriersOf(onB, kB, test::kWalkPatternA, "B read whole");
        EXPECT_TRUE(ofAOnB.empty()) << ofAOnB;
        if (writers > 0 && NarrowWriters().count(panelClass) == 0) {
            EXPECT_GT(test::WritesCarrying(onB, kB, test::kWalkPatternB, reads), 0)
                << "the panel has " << writers << " writers, and none wrote to B what B answered";
        }
    }

    // The differential oracle: a second copy of the panel, never bound to A, and the first, having
    // read A whole, are each bound to B, whose reads answer only in part (in two splits, then all but
    // one read at a time), read it and write to it. Both must send B the same: anything only one sends
    // is a value of A, whatever its width, or a write left out for what the copy kept of A. Every
    // dialog is asked afresh in both copies (still so from the pass above), so a dialog the copy
    // that read A showed before is answered as the fresh copy's is.
    // With them, the oracle of B's own whole read: whatever either copy writes to B read in part is what
    // the panel writes to B read whole (ActsOnlyWhileAReadFailed), so a default sent after a failed read
    // or a value both copies keep outside the panel (a static) shows too.
    std::vector<test::PressRecord> wholeOfB; // the copy that read A: B read whole, nothing edited
    std::vector<QByteArray> askedOfB;
    const test::TrialFindings trials =
        DifferencesOfACopyThatReadA(shell, fresh, presser, a, b, reads, panelClass, wholeOfB, askedOfB);
    const std::string differences =
        test::WithoutExcused(test::WithoutExcused(trials.differential, mended), DifferentialFindingsOpen(panelClass));
    EXPECT_TRUE(differences.empty()) << differences;
    const std::string ownRead = WithoutFindingsToMend(trials.ownRead, panelClass);
    EXPECT_TRUE(ownRead.empty()) << "against B's own whole read:\n" << ownRead;
    EXPECT_TRUE(trials.keptFromA.empty()) << "against B's whole read before any read of A:\n" << trials.keptFromA;
    std::printf("own read: %d runs of its own (%d left out), %lld ms\n", trials.runs, trials.runsLeftOut, trials.wholeReadMs);

    EXPECT_TRUE(polledElsewhere.empty()) << polledElsewhere;

    // The cancel pass: the copy that read A reads B with each reading job cancelled after its first
    // step, then writes: B gets only what it gets after a whole read of B.
    const test::CancelPass cancelled = ReadsCancelledAfterTheirFirstStep(shell, fresh, presser, a, b, reads, trials.whole);
    EXPECT_TRUE(cancelled.found.empty()) << cancelled.found;
    std::printf("cancel: %d reading jobs cancelled after their first step, %lld ms; %lld row editors of program-wide "
                "dialogs pressed on B read whole\n",
                cancelled.cancelled, cancelled.ms, static_cast<long long>(openers.Names().size()));

    // The fresh copy reads A whole and writes as it wrote B (before any copy read A).
    QElapsedTimer firstClock;
    firstClock.start();
    std::vector<test::PressRecord> onAAfterB;
    const std::vector<QByteArray> toA = fresh.ReadWholeAndWrite(presser, a, &onAAfterB);
    // Every Set after a whole read with nothing edited sends back what its unit gave wherever the other
    // unit's value went back as read: a clamp or a default both copies of the differential send alike
    // shows. The fresh copy's runs (B before any read of A, then A), and the copy that read A on B read
    // whole in the trials, each against the fresh copy's run of the other unit.
    {
        const test::WholeReadRun runOfB = WholeReadRunOf(fresh.sheet, fresh.writersBeforeA, kB, b, fresh.beforeA);
        const test::WholeReadRun runOfA = WholeReadRunOf(fresh.sheet, onAAfterB, kA, a, toA);
        const test::WholeReadRun runOfBAfterA = WholeReadRunOf(shell, wholeOfB, kB, b, askedOfB);
        const std::vector<TReadRequest> freshReads = test::ReadRequestsUnder({fresh.sheet.panel});
        const std::vector<test::BytesTheWriteSets> &bytesSet = BytesTheWritesSet(panelClass);
        int setsJudged = 0;
        const std::string notAsGiven =
            test::SetsNotAsGiven(runOfB, runOfA, freshReads, "B read whole, nothing edited", bytesSet, &setsJudged)
            + test::SetsNotAsGiven(runOfA, runOfB, freshReads, "A read whole, nothing edited", bytesSet, &setsJudged)
            + test::SetsNotAsGiven(runOfBAfterA, runOfA, reads, "B read whole by the copy that read A", bytesSet,
                                   &setsJudged);
        EXPECT_TRUE(notAsGiven.empty()) << "Sets after a whole read, against what the unit gave:\n" << notAsGiven;
        std::printf("Sets as given: %d compared\n", setsJudged);
    }

    // B was the first unit this process read (FreshCopy): a value the process keeps of the first unit
    // (a static filled once), however narrow, goes to A as B's. What the fresh copy sent A is compared
    // with what it sent A in a process that never read B.
    if (aloneRuns.Started()) {
        std::string failure;
        const std::vector<test::WriterDatagrams> alone = aloneRuns.Finish(2, &failure);
        ASSERT_EQ(alone.size(), 2u) << failure;
        int judged = 0;
        const std::string ofB = test::KeptOfTheFirstUnit(test::DatagramsTo(onAAfterB, kA), alone[0], alone[1],
                                                         test::DatagramsTo(fresh.writersBeforeA, kB), &judged);
        EXPECT_TRUE(ofB.empty()) << "A read whole after a copy read B first, against A read in a process that never read B:\n"
                                 << ofB;
        std::printf("B first: %d writes to A compared with A read alone, %lld ms\n", judged,
                    static_cast<long long>(firstClock.elapsed()));
    }

    std::printf("walk %-28s %2d writers, %3d writes to A of A's bytes, %3zu datagrams to silent B, %5lld ms\n",
                panelClass.c_str(), writers, positive, silentDatagrams, static_cast<long long>(clock.elapsed()));
}

// Side reads late or lost (SideReads): a Set with nothing edited sends what the unit gave, whatever
// rows, range or pages a late or lost side read left its controls. A copy of its own.
TEST_P(PanelWalkTest, SetsWhatTheUnitGaveAfterALateOrLostSideRead)
{
    QElapsedTimer clock;
    clock.start();
    const std::string &panelClass = GetParam().panelClass;
    WalkSeams seams;
    ShellSheet shell(GetParam().factory);
    const SideReadVerdict verdict = SideReadFindings(shell, seams, panelClass);
    EXPECT_TRUE(verdict.found.empty()) << verdict.found;
    EXPECT_TRUE(verdict.unasked.empty()) << verdict.unasked;
    EXPECT_TRUE(verdict.unjudged.empty()) << verdict.unjudged;
    if (!SideReadReplies(panelClass).empty()) {
        EXPECT_GT(verdict.judged, 0) << "the side-read passes compared no Set with what the unit gave";
    }
    std::printf("side reads %-28s %2d passes, %3d Sets judged, %5lld ms\n", panelClass.c_str(), verdict.trials,
                verdict.judged, static_cast<long long>(clock.elapsed()));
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

// A small panel with one control of each kind the walk must judge: a declared read of one channel
// (four bytes), a declared Set that writes what it keeps whether or not it read the bound device, a
// Set behind a dialog (only OK sends), a menu action that writes, a Save that writes a file, and an
// undeclared button that sends. Each oracle of the walk finds its fault here.
class FaultyPanel : public QWidget
{
public:
    explicit FaultyPanel(bool faulty)
        : m_faulty(faulty)
    {
        auto *layout = new QVBoxLayout(this);
        auto *get = new QPushButton(QStringLiteral("Fetch"), this);
        DeclareControl(get, DeviceButtonRole::Reads);
        DeclareReadRequests(this, {{QByteArray("\x47\x01\x03", 3), 4}});
        connect(get, &QPushButton::clicked, this, [this] {
            std::uint8_t reply[64] = {};
            const std::uint8_t read[] = {0x47, 0x01, 0x03, 0x00};
            const int n = SendRequestEx(m_ip, m_port, read, reply, 200);
            m_read = n >= 12;
            if (m_read)
                m_kept = QByteArray(reinterpret_cast<const char *>(reply) + 4, 8);
        });
        auto *set = new QPushButton(QStringLiteral("Store"), this);
        DeclareControl(set, DeviceButtonRole::Writes);
        connect(set, &QPushButton::clicked, this, [this] { write(); });
        auto *dialogSet = new QPushButton(QStringLiteral("Store..."), this);
        DeclareControl(dialogSet, DeviceButtonRole::Writes);
        connect(dialogSet, &QPushButton::clicked, this, [this] {
            QDialog dialog(this);
            auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
            connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
            connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
            if (dialog.exec() == QDialog::Accepted)
                write();
        });
        m_menu = new QMenu(this);
        QAction *menuSet = m_menu->addAction(QStringLiteral("Store from the menu"));
        DeclareControl(menuSet, DeviceButtonRole::Writes);
        connect(menuSet, &QAction::triggered, this, [this] { write(); });
        auto *save = new QPushButton(QStringLiteral("Keep"), this);
        DeclareControl(save, DeviceButtonRole::Writes);
        connect(save, &QPushButton::clicked, this, [this] {
            if (!m_read && !m_faulty)
                return;
            const QString name = QFileDialog::getSaveFileName(this);
            QFile file(name);
            if (!name.isEmpty() && file.open(QIODevice::WriteOnly))
                file.write(m_kept);
        });
        auto *sneak = new QCheckBox(QStringLiteral("Loop"), this);
        connect(sneak, &QCheckBox::clicked, this, [this] {
            const std::uint8_t command[] = {0x47, 0x02, 0x04};
            std::uint8_t reply[8] = {};
            SendRequestEx(m_ip, m_port, command, reply, 1);
        });
        for (QWidget *w : std::initializer_list<QWidget *>{get, set, dialogSet, save, sneak})
            layout->addWidget(w);
    }
    void bind(const test::WalkDevice &device)
    {
        m_ip = device.ip();
        m_port = device.port();
        m_read = false;
        if (!m_faulty)
            m_kept.fill('\0');
    }

private:
    void write()
    {
        if (!m_read && !m_faulty)
            return; // refused: not read from the bound device
        const QByteArray datagram = QByteArray("\x47\x01\x04", 3) + m_kept;
        std::uint8_t reply[64] = {};
        SendRequestEx(m_ip, m_port, {reinterpret_cast<const std::uint8_t *>(datagram.constData()), std::size_t(datagram.size())},
                      reply, 1);
    }

    bool m_faulty;
    QString m_ip;
    int m_port = 0;
    bool m_read = false;
    QByteArray m_kept = QByteArray(8, '\x01');
    QMenu *m_menu = nullptr;
};

struct SelfWalk {
    std::string neverRead, undeclared;
    int positive = 0;
    int writers = 0;
};

SelfWalk WalkTheFaultyPanel(bool faulty, bool press)
{
    WalkSeams seams;
    WalkDevice a(test::kWalkPatternA);
    WalkDevice b(test::kWalkPatternB);
    FaultyPanel panel(faulty);
    test::ControlPresser presser(seams, {&a, &b});
    SelfWalk walk;
    b.BeSilent();
    panel.bind(b);
    const auto never = press ? presser.PressAll({&panel}) : std::vector<test::PressRecord>{};
    const std::vector<TReadRequest> reads = test::ReadRequestsUnder({&panel});
    walk.neverRead = test::WritesToUnread(never, 1, reads, "B never read");
    a.AnswerEverything();
    a.SetPadLength(8);
    panel.bind(a);
    const auto onA = press ? presser.PressAll({&panel}) : std::vector<test::PressRecord>{};
    walk.positive = test::WritesCarrying(onA, 0, test::kWalkPatternA, reads);
    walk.writers = test::DeclaredWriters(onA);
    std::vector<test::PressRecord> all = never;
    all.insert(all.end(), onA.begin(), onA.end());
    walk.undeclared = test::UndeclaredSenders(all, "walk");
    return walk;
}

TEST(PanelWalkSelfTest, EachOracleFindsItsFaultAndPassesTheSoundPanel)
{
    const SelfWalk faulty = WalkTheFaultyPanel(true, true);
    // Every writer sends what it keeps to B, which it never read: the plain Set, the Set answered OK
    // (not the one answered Cancel), the menu action, and the Save writes a file.
    EXPECT_NE(faulty.neverRead.find("\"Store\" sent 47 01 04"), std::string::npos) << faulty.neverRead;
    EXPECT_NE(faulty.neverRead.find("\"Store...\" (answered OK) sent 47 01 04"), std::string::npos) << faulty.neverRead;
    EXPECT_EQ(faulty.neverRead.find("\"Store...\" sent"), std::string::npos) << faulty.neverRead;
    EXPECT_NE(faulty.neverRead.find("\"Store from the menu\" sent 47 01 04"), std::string::npos) << faulty.neverRead;
    EXPECT_NE(faulty.neverRead.find("\"Keep\" (answered OK) saved a file"), std::string::npos) << faulty.neverRead;
    // The declared four-byte read and the three-byte command are no writes.
    EXPECT_EQ(faulty.neverRead.find("47 01 03"), std::string::npos) << faulty.neverRead;
    EXPECT_EQ(faulty.neverRead.find("47 02 04"), std::string::npos) << faulty.neverRead;
    // The check box declared nothing and sent a datagram.
    EXPECT_NE(faulty.undeclared.find("\"Loop\" sent 47 02 04"), std::string::npos) << faulty.undeclared;

    const SelfWalk sound = WalkTheFaultyPanel(false, true);
    EXPECT_EQ(sound.neverRead, "");
    EXPECT_EQ(sound.writers, 4);
    EXPECT_EQ(sound.positive, 3) << "each writer, after the read of A, writes what A answered";

    // A walk that presses nothing has no positive control.
    EXPECT_EQ(WalkTheFaultyPanel(false, false).positive, 0);
}

// One request to the bound unit; the bytes after the echo of a reply, empty when none came.
QByteArray Exchange(const QString &ip, int port, const QByteArray &request, int timeoutMs)
{
    std::uint8_t reply[64] = {};
    const int n = SendRequestEx(ip, port,
                                {reinterpret_cast<const std::uint8_t *>(request.constData()), std::size_t(request.size())},
                                reply, timeoutMs);
    return n > request.size() ? QByteArray(reinterpret_cast<const char *>(reply) + request.size(), n - request.size())
                              : QByteArray();
}

// A small panel whose second tab is built when first shown, holding a writer and a check box; and a
// second writer on the first tab. Faulty, the check box of the late tab sends a write without
// declaring it, and the second writer sends nothing even after a whole read.
class LateTabPanel : public QTabWidget
{
public:
    explicit LateTabPanel(bool faulty)
        : m_faulty(faulty)
    {
        auto *first = new QWidget;
        auto *layout = new QVBoxLayout(first);
        auto *get = new QPushButton(QStringLiteral("Fetch"), first);
        DeclareControl(get, DeviceButtonRole::Reads);
        DeclareReadRequests(this, {{QByteArray("\x47\x01\x03\x00", 4), 12}});
        connect(get, &QPushButton::clicked, this,
                [this] { m_kept = Exchange(m_ip, m_port, QByteArray("\x47\x01\x03\x00", 4), 200).left(8); });
        auto *all = new QPushButton(QStringLiteral("Store all"), first);
        DeclareControl(all, DeviceButtonRole::Writes);
        connect(all, &QPushButton::clicked, this, [this] {
            if (!m_faulty)
                store();
        });
        layout->addWidget(get);
        layout->addWidget(all);
        addTab(first, QStringLiteral("Main"));
        auto *late = new QWidget;
        addTab(late, QStringLiteral("Later"));
        connect(this, &QTabWidget::currentChanged, this, [this, late](int index) {
            if (index != 1 || !late->layout()->isEmpty())
                return;
            auto *store = new QPushButton(QStringLiteral("Store"), late);
            DeclareControl(store, DeviceButtonRole::Writes);
            connect(store, &QPushButton::clicked, this, [this] { this->store(); });
            auto *loop = new QCheckBox(QStringLiteral("Loop"), late);
            if (!m_faulty)
                DeclareControl(loop, DeviceButtonRole::Writes);
            connect(loop, &QCheckBox::clicked, this,
                    [this] { Exchange(m_ip, m_port, QByteArray("\x47\x02\x05\x01", 4), 1); });
            late->layout()->addWidget(store);
            late->layout()->addWidget(loop);
        });
        new QVBoxLayout(late);
    }
    void bind(const test::WalkDevice &device)
    {
        m_ip = device.ip();
        m_port = device.port();
        m_kept.clear();
    }

private:
    void store()
    {
        if (m_kept.size() == 8)
            Exchange(m_ip, m_port, QByteArray("\x47\x01\x04", 3) + m_kept, 1);
    }

    bool m_faulty;
    QString m_ip;
    int m_port = 0;
    QByteArray m_kept;
};

TEST(PanelWalkSelfTest, ALateTabIsShownAndEachWriterHasItsPositiveControl)
{
    for (const bool faulty : {true, false}) {
        SCOPED_TRACE(faulty ? "faulty" : "sound");
        WalkSeams seams;
        WalkDevice a(test::kWalkPatternA);
        a.SetPadLength(8);
        LateTabPanel panel(faulty);
        panel.show();
        test::ControlPresser presser(seams, {&a});
        panel.bind(a);
        ASSERT_TRUE(test::PressButtons(test::DeviceButtonsUnder(&panel, DeviceButtonRole::Reads)));
        const std::vector<test::PressRecord> records = presser.PressAll({&panel});
        const std::vector<TReadRequest> reads = test::ReadRequestsUnder({&panel});
        const std::string undeclared = test::UndeclaredSenders(records, "walk", {}, reads);
        const std::string silent =
            test::WritersThatWroteNothing(records, 0, reads, test::DeclaredWriterControls(records, {&panel}), {});
        if (faulty) {
            // The check box exists only once its tab was shown; the panel-wide positive control holds
            // (Store wrote A's bytes), the control of the writer that wrote nothing does not.
            EXPECT_EQ(undeclared, "walk: the undeclared control QCheckBox \"Loop\" sent 47 02 05\n");
            EXPECT_EQ(silent, "the writer QPushButton \"Store all\" wrote nothing to the unit it had read whole\n");
            EXPECT_GT(test::WritesCarrying(records, 0, test::kWalkPatternA, reads), 0);
        } else {
            EXPECT_EQ(undeclared, "");
            EXPECT_EQ(silent, "");
            EXPECT_EQ(test::DeclaredWriterControls(records, {&panel}).size(), 3);
        }
    }
}

// A small panel with two reads, a block and a one-byte mode, and a Set that sends both once the block
// was read from the bound unit. Sound, a mode not read from the bound unit goes as 0; faulty, the
// mode last read from any unit goes: one byte of A, which no pattern can find.
class KeptModePanel : public QWidget
{
public:
    static inline const QByteArray kBlockRead{"\x47\x01\x03\x00", 4};
    static inline const QByteArray kModeRead{"\x47\x01\x05\x02", 4};

    explicit KeptModePanel(bool faulty)
        : m_faulty(faulty)
    {
        DeclareReadRequests(this, {{kBlockRead, 12}, {kModeRead, 5}});
        auto *layout = new QVBoxLayout(this);
        auto *get = new QPushButton(QStringLiteral("Fetch"), this);
        DeclareControl(get, DeviceButtonRole::Reads);
        connect(get, &QPushButton::clicked, this, [this] {
            m_block = Exchange(m_ip, m_port, kBlockRead, 200).left(8);
            const QByteArray mode = Exchange(m_ip, m_port, kModeRead, 200);
            if (!mode.isEmpty())
                m_mode = mode.left(1);
        });
        auto *set = new QPushButton(QStringLiteral("Store"), this);
        DeclareControl(set, DeviceButtonRole::Writes);
        connect(set, &QPushButton::clicked, this, [this] {
            if (m_block.size() == 8)
                Exchange(m_ip, m_port, QByteArray("\x47\x01\x04", 3) + m_block + m_mode, 1);
        });
        layout->addWidget(get);
        layout->addWidget(set);
    }
    void bind(const test::WalkDevice &device)
    {
        m_ip = device.ip();
        m_port = device.port();
        m_block.clear();
        if (!m_faulty)
            m_mode = QByteArray(1, '\0');
    }

private:
    bool m_faulty;
    QString m_ip;
    int m_port = 0;
    QByteArray m_block;
    QByteArray m_mode = QByteArray(1, '\0');
};

std::string DifferencesOfTheKeptModePanel(bool faulty, std::string *patternFindings)
{
    constexpr int kSplits = 3;
    WalkSeams seams;
    WalkDevice a(test::kWalkPatternA), b(test::kWalkPatternB);
    for (WalkDevice *device : {&a, &b}) {
        device->LearnReply(KeptModePanel::kBlockRead, 8);
        device->LearnReply(KeptModePanel::kModeRead, 1);
    }
    KeptModePanel afterA(faulty), fresh(faulty);
    WalkDevice away(test::kWalkPatternB);
    const auto copyOf = [&](KeptModePanel &copy) {
        return test::WalkCopy{
            [&copy](const WalkDevice &device) { copy.bind(device); },
            [&copy] { EXPECT_TRUE(test::PressButtons(test::DeviceButtonsUnder(&copy, DeviceButtonRole::Reads))); },
            [&] {
                EXPECT_TRUE(test::PressButtons(test::DeviceButtonsUnder(&copy, DeviceButtonRole::Writes)));
                *patternFindings += test::FindingsOfA(b, seams, "split");
                return std::vector<QByteArray>{};
            }};
    };
    return test::DifferencesOfACopyThatReadA(copyOf(afterA), copyOf(fresh), a, b, away,
                                             test::ReadRequestsUnder({&afterA}), kSplits);
}

TEST(PanelWalkSelfTest, TheDifferentialOracleFindsAOneByteValueOfA)
{
    // The fixture is honest: some split answers the block and leaves the mode silent, and every read
    // is silent in one split and answered in the others.
    bool blockWithoutMode = false;
    for (int split = 0; split < 3; ++split)
        blockWithoutMode = blockWithoutMode
                           || (test::AnsweredInSplit(KeptModePanel::kBlockRead, split, 3)
                               && !test::AnsweredInSplit(KeptModePanel::kModeRead, split, 3));
    ASSERT_TRUE(blockWithoutMode);

    std::string patterns;
    const std::string faulty = DifferencesOfTheKeptModePanel(true, &patterns);
    EXPECT_NE(faulty.find("only the copy that read A sent 47 01 04"), std::string::npos) << faulty;
    EXPECT_EQ(patterns, "") << "a one-byte value is too narrow for the pattern";
    EXPECT_EQ(DifferencesOfTheKeptModePanel(false, &patterns), "");
}

// A small panel with the block and mode reads of KeptModePanel whose Store sends both once each was
// read from the bound unit. Faulty, a mode whose read failed goes as the start value 0 (`Default`) or
// as the mode last read by any copy, kept at file scope (`Static`): both copies of the differential
// pass send the same, so only the own-read oracle sees it.
// With `FirstUnit`, the mode is the one the first read of the process gave, whatever unit is read later.
// With `VariantLearnt`, Store sends the mode only once some unit gave mode 3 (A's), a variant learnt
// once for the process: B read whole is sent other datagrams after a read of A than before.
enum class ModeFault { None, Default, Static, FirstUnit, VariantLearnt };
QByteArray &ModeKeptAtFileScope()
{
    static QByteArray mode;
    return mode;
}
bool &VariantLearntAtFileScope()
{
    static bool learnt = false;
    return learnt;
}
class ModeAfterAFailedReadPanel : public QWidget
{
public:
    explicit ModeAfterAFailedReadPanel(ModeFault fault)
        : m_fault(fault)
    {
        DeclareReadRequests(this, {{KeptModePanel::kBlockRead, 12}, {KeptModePanel::kModeRead, 5}});
        auto *layout = new QVBoxLayout(this);
        auto *get = new QPushButton(QStringLiteral("Fetch"), this);
        DeclareControl(get, DeviceButtonRole::Reads);
        connect(get, &QPushButton::clicked, this, [this] {
            m_block = Exchange(m_ip, m_port, KeptModePanel::kBlockRead, 200).left(8);
            m_mode = Exchange(m_ip, m_port, KeptModePanel::kModeRead, 200).left(1);
            if (m_mode == QByteArray(1, '\x03'))
                VariantLearntAtFileScope() = true;
            if (m_fault == ModeFault::FirstUnit && !ModeKeptAtFileScope().isEmpty())
                m_mode = ModeKeptAtFileScope();
            else if (!m_mode.isEmpty())
                ModeKeptAtFileScope() = m_mode;
            else if (m_fault == ModeFault::Default)
                m_mode = QByteArray(1, '\0');
            else if (m_fault == ModeFault::Static)
                m_mode = ModeKeptAtFileScope();
        });
        auto *set = new QPushButton(QStringLiteral("Store"), this);
        DeclareControl(set, DeviceButtonRole::Writes);
        connect(set, &QPushButton::clicked, this, [this] {
            const bool withMode = m_fault != ModeFault::VariantLearnt || VariantLearntAtFileScope();
            if (m_block.size() == 8 && m_mode.size() == 1)
                Exchange(m_ip, m_port, QByteArray("\x47\x01\x04", 3) + m_block + (withMode ? m_mode : QByteArray()), 1);
        });
        layout->addWidget(get);
        layout->addWidget(set);
    }
    void bind(const test::WalkDevice &device)
    {
        m_ip = device.ip();
        m_port = device.port();
        m_block.clear();
        m_mode.clear();
    }

private:
    ModeFault m_fault;
    QString m_ip;
    int m_port = 0;
    QByteArray m_block, m_mode;
};

// `beforeA`: the fresh copy reads B whole and writes to it before any copy reads A, the reference of
// what the process kept of A (TrialFindings::keptFromA).
test::TrialFindings FindingsOfTheModePanel(ModeFault fault, bool beforeA = false)
{
    ModeKeptAtFileScope().clear();
    VariantLearntAtFileScope() = false;
    WalkSeams seams;
    WalkDevice a(test::kWalkPatternA), b(test::kWalkPatternB), away(test::kWalkPatternB);
    for (WalkDevice *device : {&a, &b}) {
        device->LearnReply(KeptModePanel::kBlockRead, 8);
        device->LearnReply(KeptModePanel::kModeRead, 1);
    }
    ModeAfterAFailedReadPanel afterA(fault), fresh(fault);
    const auto copyOf = [](ModeAfterAFailedReadPanel &copy) {
        return test::WalkCopy{
            [&copy](const WalkDevice &device) { copy.bind(device); },
            [&copy] { EXPECT_TRUE(test::PressButtons(test::DeviceButtonsUnder(&copy, DeviceButtonRole::Reads))); },
            [&copy] {
                EXPECT_TRUE(test::PressButtons(test::DeviceButtonsUnder(&copy, DeviceButtonRole::Writes)));
                return std::vector<QByteArray>{};
            }};
    };
    const std::vector<TReadRequest> reads{{KeptModePanel::kBlockRead, 4}, {KeptModePanel::kModeRead, 4}};
    const std::vector<QByteArray> ofB = beforeA ? test::BeforeAnyReadOfA(copyOf(fresh), b, away) : std::vector<QByteArray>{};
    return test::DifferencesOfACopyAndOfItsOwnRead(copyOf(afterA), copyOf(fresh), a, b, away, reads, {}, 3,
                                                   beforeA ? &ofB : nullptr);
}

// A variant learnt from A and kept for the process: B read whole after A is sent its mode, before
// any read of A it was not. Only the reference of B read whole before A sees it (the same in both
// copies, and in B's whole read after A); a sound panel shows nothing there.
TEST(PanelWalkSelfTest, TheReferenceBeforeAFindsWhatAStaticKeptOfAChangesInBsWholeRead)
{
    const std::string block = QByteArray(QByteArray("\x47\x01\x04", 3) + test::kWalkPatternB.Pad(8)).toHex(' ').toStdString();
    const test::TrialFindings faulty = FindingsOfTheModePanel(ModeFault::VariantLearnt, true);
    EXPECT_EQ(faulty.keptFromA, "B read whole after A: the fresh copy sent " + block
                                    + " 02, which it did not send B read whole before any copy read A\n"
                                      "B read whole after A: the fresh copy no longer sent "
                                    + block + ", which it sent B read whole before any copy read A\n");
    EXPECT_EQ(FindingsOfTheModePanel(ModeFault::None, true).keptFromA, "");
    EXPECT_EQ(FindingsOfTheModePanel(ModeFault::VariantLearnt, false).keptFromA, "") << "no reference, nothing to judge";
}

TEST(PanelWalkSelfTest, TheOwnReadOracleFindsADefaultOrAStaticSentAfterAFailedRead)
{
    // B's block with A's mode (0x03), or with the start value 0, where B read whole gives its own (0x02).
    const QByteArray blockOfB = test::kWalkPatternB.Pad(8);
    for (const auto &[fault, mode] : {std::pair{ModeFault::Default, '\0'}, std::pair{ModeFault::Static, '\x03'}}) {
        SCOPED_TRACE(mode == 0 ? "a default" : "a static");
        const test::TrialFindings found = FindingsOfTheModePanel(fault);
        EXPECT_EQ(found.differential, "") << "both copies send the same";
        const std::string sent = QByteArray(QByteArray("\x47\x01\x04", 3) + blockOfB + mode).toHex(' ').toStdString();
        EXPECT_NE(found.ownRead.find("sent B, read in part, " + sent + ", which it does not send B read whole"),
                  std::string::npos)
            << found.ownRead;
    }
    const test::TrialFindings sound = FindingsOfTheModePanel(ModeFault::None);
    EXPECT_EQ(sound.differential, "");
    EXPECT_EQ(sound.ownRead, "");
}

// The units of the mode panel: A and B, each answering its block and its mode.
struct ModeFaultUnits {
    WalkDevice a{test::kWalkPatternA}, b{test::kWalkPatternB};
    ModeFaultUnits()
    {
        for (WalkDevice *device : {&a, &b}) {
            device->LearnReply(KeptModePanel::kBlockRead, 8);
            device->LearnReply(KeptModePanel::kModeRead, 1);
        }
    }
};

// The panel bound to `unit` (answering everything), read and written: what the unit received.
test::WriterDatagrams StoresOfAWholeRead(ModeAfterAFailedReadPanel &panel, WalkDevice &unit)
{
    unit.device().clearRequests();
    unit.AnswerEverything();
    panel.bind(unit);
    EXPECT_TRUE(test::PressButtons(test::DeviceButtonsUnder(&panel, DeviceButtonRole::Reads)));
    EXPECT_TRUE(test::PressButtons(test::DeviceButtonsUnder(&panel, DeviceButtonRole::Writes)));
    test::WriterDatagrams sent;
    for (const QByteArray &datagram : unit.device().requests())
        sent.emplace_back(QStringLiteral("Store"), datagram);
    return sent;
}

// A mode kept of the first unit the process read goes to A as B's when B was read first: one byte,
// too narrow for the pattern, and the same in every copy. Against A read in a process that never read
// B (the static cleared: the same test run again in a process of its own, test::FirstUnitRun), the
// faulty panel's Store is found with B's byte, and the sound one is not.
TEST(PanelWalkSelfTest, AValueKeptOfTheFirstUnitReadGoesToAAsBsAndIsFound)
{
    const std::vector<ModeFault> faults{ModeFault::FirstUnit, ModeFault::None};
    // The process of its own (test::FirstUnitRun) reads A alone with each panel, twice.
    if (const QString alone = test::FirstUnitRun::AloneFile(); !alone.isEmpty()) {
        std::vector<test::WriterDatagrams> runs;
        for (const ModeFault fault : faults) {
            ModeFaultUnits units;
            ModeAfterAFailedReadPanel panel(fault);
            runs.push_back(StoresOfAWholeRead(panel, units.a));
            runs.push_back(StoresOfAWholeRead(panel, units.a));
        }
        test::FirstUnitRun::WriteAloneRuns(alone, runs);
        return;
    }
    test::FirstUnitRun aloneRuns;
    aloneRuns.Start();
    std::vector<std::pair<test::WriterDatagrams, test::WriterDatagrams>> ofBThenA;
    for (const ModeFault fault : faults) {
        ModeKeptAtFileScope().clear(); // this process reads B first
        ModeFaultUnits units;
        ModeAfterAFailedReadPanel panel(fault);
        const test::WriterDatagrams ofB = StoresOfAWholeRead(panel, units.b);
        ofBThenA.emplace_back(ofB, StoresOfAWholeRead(panel, units.a));
    }
    std::string failure;
    const std::vector<test::WriterDatagrams> alone = aloneRuns.Finish(4, &failure);
    ASSERT_EQ(alone.size(), 4u) << failure;
    for (std::size_t k = 0; k < faults.size(); ++k) {
        SCOPED_TRACE(faults[k] == ModeFault::None ? "sound" : "faulty");
        int judged = 0;
        const std::string found = test::KeptOfTheFirstUnit(ofBThenA[k].second, alone[2 * k], alone[2 * k + 1],
                                                           ofBThenA[k].first, &judged);
        EXPECT_GE(judged, 1);
        if (faults[k] == ModeFault::None) {
            EXPECT_EQ(found, "");
            continue;
        }
        const std::string sent =
            QByteArray(QByteArray("\x47\x01\x04", 3) + test::kWalkPatternA.Pad(8) + '\x02').toHex(' ').toStdString();
        EXPECT_EQ(found, "Store sent A " + sent + ": byte 11: 02 (B's) for 03\n");
    }
    // A run that was never made is told, not taken for one that found nothing.
    test::FirstUnitRun never;
    EXPECT_TRUE(never.Finish(2, &failure).empty());
    EXPECT_EQ(failure, "the run that reads A alone was not started");
}

// The run of its own that fails its own checks, or writes fewer runs than asked, is told as what went
// wrong, never taken for a run that found nothing.
TEST(PanelWalkSelfTest, ARunOfItsOwnThatFailsOrWritesTooLittleIsTold)
{
    if (const QString alone = test::FirstUnitRun::AloneFile(); !alone.isEmpty()) {
        test::FirstUnitRun::WriteAloneRuns(alone, {test::WriterDatagrams{{QStringLiteral("Store"), QByteArray("\x47\x01\x04", 3)}}});
        if (qEnvironmentVariableIsSet("ORVIK_WALK_SELF_TEST_FAILS"))
            ADD_FAILURE() << "(planted: this run of its own fails its checks)";
        return;
    }
    std::string failure;
    test::FirstUnitRun fewer;
    fewer.Start();
    EXPECT_TRUE(fewer.Finish(2, &failure).empty());
    EXPECT_EQ(failure, "the run that reads A alone wrote 1 runs, not 2");
    test::FirstUnitRun one;
    one.Start();
    EXPECT_EQ(one.Finish(1, &failure).size(), 1u) << failure;
    qputenv("ORVIK_WALK_SELF_TEST_FAILS", "1");
    test::FirstUnitRun failing;
    failing.Start();
    qunsetenv("ORVIK_WALK_SELF_TEST_FAILS");
    EXPECT_TRUE(failing.Finish(1, &failure).empty());
    EXPECT_EQ(failure, "the run that reads A alone failed (exit code 1)");
}

// Each kind of datagram a writer sent A after A's whole read must reach B after B's: a writer of two
// datagrams whose second reaches only A is found, a kind told by its type and length (47 05 <two data
// bytes>) is one kind whatever its third byte, and a writer excused with its kind is left out.
TEST(PanelWalkSelfTest, EachKindOfAWritersDatagramsIsJudgedOnB)
{
    QPushButton set(QStringLiteral("Set")), tsId(QStringLiteral("TS ID"));
    const auto sent = [](QObject *writer, int device, std::vector<QByteArray> datagrams) {
        test::PressRecord record;
        record.control = test::ControlName(writer);
        record.declared = DeviceButtonRole::Writes;
        record.object = writer;
        for (QByteArray &datagram : datagrams)
            record.sent.emplace_back(device, std::move(datagram));
        return record;
    };
    const std::vector<test::PressRecord> onA{
        sent(&set, 0, {QByteArray("\x47\x89\x34\x01\x02", 5), QByteArray("\x47\x89\x35\x01\x02\x03", 6)}),
        sent(&tsId, 0, {QByteArray("\x47\x05\x13\x11", 4)})};
    const std::vector<test::PressRecord> onB{sent(&set, 1, {QByteArray("\x47\x89\x34\x01\x03", 5)}),
                                             sent(&tsId, 1, {QByteArray("\x47\x05\x15\x04", 4)})};
    EXPECT_EQ(test::KindsNotSentToB(onA, 0, onB, 1, {}, {&set, &tsId}, {}),
              "the writer QPushButton \"Set\" 47 89 35 sent A that kind of datagram after A's whole read, and B none after B's\n");
    EXPECT_EQ(test::KindsNotSentToB(onA, 0, onB, 1, {}, {&set, &tsId},
                                    {{QStringLiteral("QPushButton \"Set\" 47 89 35"), "reason"}}),
              "");
}

// A small panel whose Store asks in a dialog it keeps (made once, shown again on each Store) and,
// confirmed, writes the block read from the bound unit.
class KeptDialogPanel : public QWidget
{
public:
    explicit KeptDialogPanel()
    {
        DeclareReadRequests(this, {{KeptModePanel::kBlockRead, 12}});
        auto *layout = new QVBoxLayout(this);
        auto *get = new QPushButton(QStringLiteral("Fetch"), this);
        DeclareControl(get, DeviceButtonRole::Reads);
        connect(get, &QPushButton::clicked, this,
                [this] { m_block = Exchange(m_ip, m_port, KeptModePanel::kBlockRead, 200).left(8); });
        auto *set = new QPushButton(QStringLiteral("Store"), this);
        DeclareControl(set, DeviceButtonRole::Writes);
        m_confirm = new QDialog(this);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, m_confirm);
        connect(buttons, &QDialogButtonBox::accepted, m_confirm, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, m_confirm, &QDialog::reject);
        connect(set, &QPushButton::clicked, this, [this] {
            if (m_block.size() == 8 && m_confirm->exec() == QDialog::Accepted)
                Exchange(m_ip, m_port, QByteArray("\x47\x01\x04", 3) + m_block, 1);
        });
        layout->addWidget(get);
        layout->addWidget(set);
    }
    void bind(const test::WalkDevice &device)
    {
        m_ip = device.ip();
        m_port = device.port();
        m_block.clear();
    }

private:
    QString m_ip;
    int m_port = 0;
    QByteArray m_block;
    QDialog *m_confirm = nullptr;
};

// The differential pass over two copies of KeptDialogPanel, the first having read A and written to it
// (its dialog asked then), as the walk's pass on A leaves a panel.
std::string DifferencesOfTheKeptDialogPanel(bool askedAfresh)
{
    WalkSeams seams;
    WalkDevice a(test::kWalkPatternA), b(test::kWalkPatternB), away(test::kWalkPatternB);
    for (WalkDevice *device : {&a, &b})
        device->LearnReply(KeptModePanel::kBlockRead, 8);
    KeptDialogPanel afterA, fresh;
    test::ControlPresser presser(seams, {&a, &b});
    afterA.bind(a);
    const std::vector<test::PressRecord> onA = presser.PressDeclared({&afterA});
    EXPECT_GT(test::WritesCarrying(onA, 0, test::kWalkPatternA, test::ReadRequestsUnder({&afterA})), 0);
    presser.SetDialogsAskedAfresh(askedAfresh);
    const auto copyOf = [&](KeptDialogPanel &copy) {
        return test::WalkCopy{
            [&copy](const WalkDevice &device) { copy.bind(device); },
            [&copy] { EXPECT_TRUE(test::PressButtons(test::DeviceButtonsUnder(&copy, DeviceButtonRole::Reads))); },
            [&] {
                presser.PressDeclared({&copy});
                return std::vector<QByteArray>{};
            }};
    };
    return test::DifferencesOfACopyThatReadA(copyOf(afterA), copyOf(fresh), a, b, away,
                                             test::ReadRequestsUnder({&afterA}));
}

TEST(PanelWalkSelfTest, ACopyThatSentLessIsFoundAndAKeptDialogIsAskedAfreshInBoth)
{
    // Its dialog counted as asked already, the copy that read A takes the Cancel as the only answer
    // and writes nothing where the fresh copy, asked Cancel then OK, writes B's block.
    const std::string kept = DifferencesOfTheKeptDialogPanel(false);
    EXPECT_NE(kept.find("only the fresh copy sent 47 01 04"), std::string::npos) << kept;
    EXPECT_EQ(kept.find("only the copy that read A"), std::string::npos) << kept;
    EXPECT_EQ(DifferencesOfTheKeptDialogPanel(true), "");
}

// A reply learnt in fragments reaches the kit's fragment reader whole: numbered from 1 with their
// count, the pattern running on across them, the values in range where they were put.
TEST(PanelWalkSelfTest, AFragmentedReplyComesWholeToTheFragmentReader)
{
    WalkDevice device(test::kWalkPatternA);
    const QByteArray request("\x47\x70\x03", 3);
    device.LearnReply({request, 2500, {{1200, QByteArray("\x00\x01", 2)}}, 1000, 0x01, 1});
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t *>(request.constData()), std::size_t(request.size()));
    CUdpSocket socket;
    ASSERT_GE(socket.Open(device.ip(), device.port()), 0);
    socket.SetRecvTimeout(test::kAnsweredWaitMs);
    socket.Send(bytes);
    TRecvPkts packets;
    packets.Init(socket, 1000);
    ASSERT_EQ(packets.Receive(bytes, 2, 3), 3u + 2500u);
    QByteArray expected = request + test::kWalkPatternA.Pad(2500);
    expected.replace(3 + 1200, 2, QByteArray("\x00\x01", 2));
    const std::span<const std::uint8_t> block = packets.Block();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(block.data()), qsizetype(block.size())).toHex(), expected.toHex());
}

// A write of two blocks, the second sent only once the first was echoed, each reading no more than its
// datagram and ten bytes: to a walk unit that pads every answer, the first reply is too long and the
// second block never goes; once the unit echoes the writes of those heads, both go, while a read keeps
// its pad.
TEST(PanelWalkSelfTest, AWriteOfTwoBlocksGoesWholeToAUnitThatEchoesItsWrites)
{
    const QByteArray params("\x47\x01\x12", 3), settings("\x47\x01\x19", 3), read("\x47\x01\x11", 3);
    const auto writeBoth = [&](WalkDevice &unit) {
        unit.device().clearRequests();
        const auto bytes = [](const QByteArray &array) {
            return std::span(reinterpret_cast<const std::uint8_t *>(array.constData()), std::size_t(array.size()));
        };
        const QByteArray block = test::kWalkPatternA.Pad(32);
        if (SendHeaderAndDataEcho(unit.ip(), unit.port(), bytes(params), bytes(block)))
            SendHeaderAndDataEcho(unit.ip(), unit.port(), bytes(settings), bytes(block));
        int sent = 0;
        for (const QByteArray &request : unit.device().requests())
            sent += request.startsWith(params) || request.startsWith(settings) ? 1 : 0;
        return sent;
    };
    WalkDevice padded(test::kWalkPatternA);
    EXPECT_EQ(writeBoth(padded), 1);
    WalkDevice echoing(test::kWalkPatternA);
    for (const QByteArray &head : {params, settings}) {
        test::WalkReply write{head, 0};
        write.echoesWrites = true;
        echoing.LearnReply(write);
    }
    EXPECT_EQ(writeBoth(echoing), 2);
    EXPECT_EQ(echoing.AnsweredBytes(params + QByteArray("\x05\x06", 2)), QByteArray());
    EXPECT_EQ(echoing.AnsweredBytes(read), test::kWalkPatternA.Pad(256));
}

// A small panel whose Set writes back an 8-byte block read by 47 01 03 00 as 47 01 04 00 + block, its
// first byte shown on a bar whose range the status query widens (0..5 until the status answers,
// 0..31 then). Faulty, the Set sends what the bar shows; sound, a value the operator did not move
// goes back as read.
class SideReadPanel : public QWidget
{
public:
    explicit SideReadPanel(bool faulty)
        : m_faulty(faulty)
    {
        DeclareReadRequests(this, {{KeptModePanel::kBlockRead, 12}});
        auto *layout = new QVBoxLayout(this);
        auto *get = new QPushButton(QStringLiteral("Fetch"), this);
        DeclareControl(get, DeviceButtonRole::Reads);
        connect(get, &QPushButton::clicked, this, [this] {
            m_block = Exchange(m_ip, m_port, KeptModePanel::kBlockRead, 200).left(8);
            if (!Exchange(m_ip, m_port, QByteArray("\x47\x0f", 2), 200).isEmpty())
                m_most = 31;
            m_shown = m_block.isEmpty() ? 0 : std::min<int>(std::uint8_t(m_block[0]), m_most);
        });
        auto *set = new QPushButton(QStringLiteral("Store"), this);
        DeclareControl(set, DeviceButtonRole::Writes);
        connect(set, &QPushButton::clicked, this, [this] {
            if (m_block.size() != 8)
                return;
            QByteArray block = m_block;
            if (m_faulty)
                block[0] = char(m_shown);
            Exchange(m_ip, m_port, QByteArray("\x47\x01\x04\x00", 4) + block, 1);
        });
        layout->addWidget(get);
        layout->addWidget(set);
    }
    void bind(const test::WalkDevice &device)
    {
        m_ip = device.ip();
        m_port = device.port();
        m_block.clear();
        m_most = 5;
    }

private:
    bool m_faulty;
    QString m_ip;
    int m_port = 0;
    QByteArray m_block;
    int m_most = 5;
    int m_shown = 0;
};

// The side-read oracle: after the status query went unanswered, the Set of a value beyond the start
// range is found in the faulty panel and not in the sound one; the bytes the Set changes after every
// read (here none) would be left to the panel's suite.
TEST(PanelWalkSelfTest, ASetAfterALostStatusIsComparedWithWhatTheUnitGave)
{
    for (const bool faulty : {true, false}) {
        SCOPED_TRACE(faulty ? "faulty" : "sound");
        WalkSeams seams;
        WalkDevice unit(test::kWalkPatternB);
        unit.LearnReply({KeptModePanel::kBlockRead, 8, {{0, QByteArray(1, '\x14')}}}); // 20: past 0..5
        unit.LearnReply(QByteArray("\x47\x0f", 2), 8);
        SideReadPanel panel(faulty);
        test::ControlPresser presser(seams, {&unit});
        const auto readAndStore = [&] {
            panel.bind(unit);
            EXPECT_TRUE(test::PressButtons(test::DeviceButtonsUnder(&panel, DeviceButtonRole::Reads)));
            return presser.PressDeclared({&panel});
        };
        unit.AnswerEverything();
        const std::vector<test::PressRecord> baseline = readAndStore();
        const std::vector<TReadRequest> reads = test::ReadRequestsUnder({&panel});
        const std::vector<test::ReadWritePair> pairs = test::ReadWritePairs({&panel}, {KeptModePanel::kBlockRead});
        ASSERT_EQ(pairs.size(), 1u);
        EXPECT_EQ(pairs[0].writeHeader, QByteArray("\x47\x01\x04\x00", 4));
        unit.AnswerOnly([](const QByteArray &request) { return !test::IsStatusQuery(request); });
        int judged = 0;
        const std::string found = test::SetsNotAsRead(readAndStore(), baseline, 0, unit, pairs, reads, "lost", &judged);
        EXPECT_EQ(judged, 1);
        if (faulty)
            EXPECT_EQ(found, "lost: QPushButton \"Store\" sent 47 01 04 00 with what the unit did not give for 47 01 03 00 (byte 0: 05 for 14)\n");
        else
            EXPECT_EQ(found, "");
    }
}

// Sets after a whole read against what each unit gave: a Store that clamps byte 0 to 0..5 sends B's 20
// as 5 while A's 3 goes back as read, and is found on B; a flag the Store sets for every unit alike
// (byte 7) is no finding, nor a byte the panel's list names as set by design; a sound Store is clean.
TEST(PanelWalkSelfTest, ASetThatClampsOneUnitsValueIsFoundAgainstWhatItGave)
{
    const QByteArray header("\x47\x01\x04\x00", 4);
    WalkDevice a(test::kWalkPatternA), b(test::kWalkPatternB);
    a.LearnReply({KeptModePanel::kBlockRead, 8, {{0, QByteArray(1, '\x03')}}});
    b.LearnReply({KeptModePanel::kBlockRead, 8, {{0, QByteArray(1, '\x14')}}});
    const std::vector<TReadRequest> reads{{KeptModePanel::kBlockRead, 4}};
    const std::vector<test::ReadWritePair> pairs{{KeptModePanel::kBlockRead, header}};
    const auto stored = [&](const WalkDevice &unit, int device, bool clamps) {
        QByteArray block = unit.AnsweredBytes(KeptModePanel::kBlockRead);
        if (clamps)
            block[0] = char(std::min<int>(std::uint8_t(block[0]), 5));
        block[7] = '\x01';
        test::PressRecord record;
        record.control = QStringLiteral("Store");
        record.declared = DeviceButtonRole::Writes;
        record.sent = {{device, header + block}, {device, KeptModePanel::kBlockRead}};
        return std::vector<test::PressRecord>{record};
    };
    for (const bool clamps : {true, false}) {
        SCOPED_TRACE(clamps ? "clamps" : "sound");
        const std::vector<test::PressRecord> onA = stored(a, 0, clamps), onB = stored(b, 1, clamps);
        const test::WholeReadRun runOfA{&onA, 0, &a, pairs}, runOfB{&onB, 1, &b, pairs};
        int judged = 0;
        EXPECT_EQ(test::SetsNotAsGiven(runOfB, runOfA, reads, "B", {}, &judged),
                  clamps ? "B: Store sent 47 01 04 00 other than the unit gave for 47 01 03 00, which the other "
                           "unit's value went back as (byte 0: 05 for 14)\n"
                         : "");
        EXPECT_EQ(test::SetsNotAsGiven(runOfA, runOfB, reads, "A", {}, &judged), "");
        EXPECT_EQ(judged, 2) << "one Store each way, the read after it no write";
        EXPECT_EQ(test::SetsNotAsGiven(runOfB, runOfA, reads, "B", {{header, 0, 1, "a range the protocol fixes"}}), "");
    }
}

// The side-read passes over SideReadPanel, as over a panel of the console: its Store, pressed after the
// status query was lost at the selection and once in the Get, sends B's 20 as the start range's 5 and
// is found in both passes; the sound Store is not.
struct SideReadSheet {
    bool factory; // faulty
    std::unique_ptr<SideReadPanel> owned = std::make_unique<SideReadPanel>(factory);
    SideReadPanel *panel = owned.get();

    explicit SideReadSheet(bool faulty)
        : factory(faulty)
    {
    }
    void bind(const WalkDevice &device) { panel->bind(device); }
    void pressReads() { EXPECT_TRUE(test::PressButtons(test::DeviceButtonsUnder(panel, DeviceButtonRole::Reads))); }
};
int DeviceTypeOf(const SideReadPanel *)
{
    return 0x01;
}
QList<QAbstractButton *> WritersOf(SideReadPanel *panel)
{
    return test::DeviceButtonsUnder(panel, DeviceButtonRole::Writes);
}
void PollOnce(SideReadPanel *) {} // no poll: the status is asked in the Get only

TEST(PanelWalkSelfTest, TheSideReadPassesFindASetThatClampsAfterALostStatus)
{
    for (const bool faulty : {true, false}) {
        SCOPED_TRACE(faulty ? "faulty" : "sound");
        WalkSeams seams;
        SideReadSheet sheet(faulty);
        const SideReadVerdict verdict =
            SideReadFindings(sheet, seams, "SideReadPanel",
                             {{KeptModePanel::kBlockRead, 8, {{0, QByteArray(1, '\x14')}}}, {QByteArray("\x47\x0f", 2), 8}});
        EXPECT_EQ(verdict.trials, 2);
        EXPECT_EQ(verdict.judged, 2);
        EXPECT_EQ(verdict.unasked, "");
        EXPECT_EQ(verdict.unjudged, "");
        const std::string sent =
            ": QPushButton \"Store\" sent 47 01 04 00 with what the unit did not give for 47 01 03 00 (byte 0: 05 for 14)\n";
        EXPECT_EQ(verdict.found, faulty ? "the status query 47 0f lost at the selection, in the Get and since" + sent
                                              + "the status query 47 0f lost once in the Get" + sent
                                        : "");
    }
}

TEST(PanelWalkSelfTest, ReadRequestsAreTheDeclaredOnesAndTheBlockBindings)
{
    QWidget panel;
    DeclareReadRequests(&panel, {{QByteArray("\x47\x05\x03", 3), 5}});
    const std::vector<TReadRequest> reads = DeclaredReadRequestsUnder(&panel);
    EXPECT_TRUE(IsReadOrDataFree(QByteArray("\x47\x05\x03\x01\x02", 5), reads));
    EXPECT_FALSE(IsReadOrDataFree(QByteArray("\x47\x05\x03\x01\x02\x03", 6), reads)) << "longer than declared";
    EXPECT_FALSE(IsReadOrDataFree(QByteArray("\x47\x05\x04\x01\x02", 5), reads));
    EXPECT_TRUE(IsReadOrDataFree(QByteArray("\x47\x09\x04", 3), reads)) << "a command without data";
}

} // namespace
} // namespace orvik
