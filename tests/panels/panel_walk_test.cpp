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
#include "panels/panel_registry.h"
#include "support/panel_walk.h"
#include "support/walk_nit_frames.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/recv_pkts.h"
#include "toolbox/transport/udp_socket.h"
#include "toolbox/widgets/block_binding.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMenu>
#include <QtCore/QFile>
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

// The panel on a tab sheet, as the shell makes it.
struct ShellSheet {
    explicit ShellSheet(TPanelFactory make)
        : factory(make)
    {
        sheet = new QWidget(&pages);
        pages.addTab(sheet, QStringLiteral("Walked panel"));
        panel = make(sheet);
        panel->setParent(sheet);
        TfmDev::Park(panel);
        panel->InitUI();
        panel->SetActive(false);
        (new QVBoxLayout(sheet))->addWidget(panel);
        panel->SetMainInterface(&reports);
        pages.show(); // a tab built when first shown is built only on a window shown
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

    TPanelFactory factory;
    QTemporaryDir folder;
    QTabWidget pages;
    QWidget *sheet = nullptr;
    TfmDev *panel = nullptr;
    test::ReportRecorder reports;
};

class PanelWalkTest : public ::testing::TestWithParam<WalkedPanel>
{
protected:
    void SetUp() override { SetLanguage(kLanguageEnglish); }
};

// The writes to a unit never read that a panel may send, each one line of a finding (the text after
// "B never read: " or "B not read since binding: "): only a write whose every byte the operator typed
// into the dialog the press opened and confirmed (answered OK), never one that sends a kept value,
// list or block. Each row says why.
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
    static const std::map<std::string, std::vector<std::string>> writes{
        {"TfmD86", passAdd("86")},
        {"TfmD91", passAdd("91")},
        {"TfmD90", passAdd("90")},
        {"TfmD4F", {"btnAdd \"Add\" (answered OK) sent 47 4f 11 01 01 01 00 01 00 01"}},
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
    static const std::map<std::string, std::vector<test::WalkReply>> replies{
        {"TfmD86", {d86Unbound(1), d86Unbound(2), d86Unbound(3)}},
        {"TfmD76", d76Records()},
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

// Whole finding lines (the text after "when: ") that are no fault, by panel: what the operator
// composed on the page for the unit bound, which every pass sees as a write.
const std::vector<std::string> &ComposedByTheOperator(const std::string &panelClass)
{
    static const std::map<std::string, std::vector<std::string>> findings{
        {"TfmD88",
         {
             // the NIT the operator composed in the frame (the exception of TypedByTheOperator), as its whole datagram
             "QToolButton \"Set\" sent 47 04 01 47 40 10 10 00 40 f0 12 00 01 c3 00 00 f0 05 40 03 44 54 56 f0 00 ae e4 8c d5 ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff 00 00 00 00 00 00 00",
         }},
    };
    static const std::vector<std::string> none;
    const auto found = findings.find(panelClass);
    return found == findings.end() ? none : found->second;
}

// The declared writers of a panel that cannot write to the unit the walk read, by control name
// (ControlName), each with its reason: a write whose every value the operator types into a dialog
// the walk cannot fill, or a command that carries no data.
const std::map<QString, std::string> &WithoutAPositiveControl(const std::string &panelClass)
{
    static const std::map<std::string, std::map<QString, std::string>> writers{
        {"TfmD4A",
         {
             {QStringLiteral("btnSet \"Set\""), test::kNotExaminedYet},
             {QStringLiteral("btnSel \"-->\""), test::kMovesAProgramRow},
             {QStringLiteral("btnUnSel \"<--\""), test::kMovesAProgramRow},
             {QStringLiteral("btnModifPrg \"Modify Program\""), test::kMovesAProgramRow},
             {QStringLiteral("rbPidMap \"Yes\""), test::kNotExaminedYet},
             {QStringLiteral("rbPidNotMap \"No\""), test::kNotExaminedYet},
             {QStringLiteral("chkMul_ \"Multiplexing\""), test::kNotExaminedYet},
             {QStringLiteral("QToolButton \"Set\""), test::kLeftDisabled},
             {QStringLiteral("btnConfirm \"Confirm\""), test::kLeftDisabled},
         }},
        {"TfmD4C",
         {
             {QStringLiteral("btnSet \"Set\""), test::kNotExaminedYet},
             {QStringLiteral("QToolButton \"Set\""), test::kLeftDisabled},
             {QStringLiteral("btnSel \"-->\""), test::kMovesAProgramRow},
             {QStringLiteral("btnUnSel \"<--\""), test::kMovesAProgramRow},
             {QStringLiteral("btnModifPrg \"Modify Prg\""), test::kMovesAProgramRow},
             {QStringLiteral("chkMul_ \"Mux\""), test::kNotExaminedYet},
         }},
        {"TfmD4D",
         {
             {QStringLiteral("btnSet \"Set\""), test::kNotExaminedYet},
             {QStringLiteral("btnSel \"-->\""), test::kMovesAProgramRow},
             {QStringLiteral("btnUnSel \"<--\""), test::kMovesAProgramRow},
             {QStringLiteral("btnModifPrg \"Modify Program\""), test::kMovesAProgramRow},
             {QStringLiteral("rbPidMap \"Yes\""), test::kNotExaminedYet},
             {QStringLiteral("rbPidNotMap \"No\""), test::kNotExaminedYet},
             {QStringLiteral("chkMul_ \"Mux \""), test::kNotExaminedYet},
             {QStringLiteral("QToolButton \"Set\""), test::kLeftDisabled},
             {QStringLiteral("btnConfirm \"Confirm\""), test::kLeftDisabled},
         }},
        {"TfmD4E",
         {
             {QStringLiteral("btnSelectPrg \"Select Program >\""), test::kMovesAProgramRow},
             {QStringLiteral("btnUnSelect \"< Cancel Program\""), test::kMovesAProgramRow},
             {QStringLiteral("btnModifPrg \"Modify Program\""), test::kMovesAProgramRow},
             {QStringLiteral("btnModifCA \"Modify CA\""), test::kMovesAProgramRow},
             {QStringLiteral("QToolButton \"Set\""), test::kLeftDisabled},
             {QStringLiteral("btnSet \"Set\""), test::kNotExaminedYet},
         }},
        {"TfmD4F",
         {
             {QStringLiteral("edtTimeout"), "writes the multiplex time-out, read only when an online unit is activated (no walked unit is listed online)"},
             {QStringLiteral("btnSet \"Set\""), test::kNotExaminedYet},
             {QStringLiteral("btnSel \"-->\""), test::kMovesAProgramRow},
             {QStringLiteral("btnUnSel \"<--\""), test::kMovesAProgramRow},
             {QStringLiteral("btnModifPrg \"Modify Program\""), test::kMovesAProgramRow},
             {QStringLiteral("rbPidMap \"Yes\""), test::kNotExaminedYet},
             {QStringLiteral("rbPidNotMap \"No\""), test::kNotExaminedYet},
             {QStringLiteral("chkMul_ \"Mux \""), test::kNotExaminedYet},
             {QStringLiteral("btnAddIpAndPort \"+\""), test::kNotExaminedYet},
             {QStringLiteral("btnModifIp \"M\""), test::kMovesAProgramRow},
             {QStringLiteral("chkIs_bat_channel \"Is Bat Channel\""), test::kNotExaminedYet},
             {QStringLiteral("btnTvct \"VCT\""), test::kNotExaminedYet},
             {QStringLiteral("btnCvct \"CVCT\""), test::kNotExaminedYet},
             {QStringLiteral("QToolButton \"Set\""), test::kLeftDisabled},
             {QStringLiteral("btnConfirm \"Confirm\""), test::kLeftDisabled},
             {QStringLiteral("muiAddIpAndPort \"Add Ip\""), test::kNotExaminedYet},
             {QStringLiteral("muiModifIp \"Modif Ip\""), test::kMovesAProgramRow},
         }},
        {"TfmD5B",
         {
             {QStringLiteral("QPushButton \"Set\""), "writes the local time offsets read from the unit: the walk's unit gives no offset list the frame takes, so the Set refuses (needs a UnitReplies row with a valid offset list)"},
             {QStringLiteral("btnTotSet \"Set\""), "writes the date and time with the local time offsets read from the unit: the walk's unit answers the date read with pattern bytes that are no date (refused as an impossible date) and gives no offset list, so the Set refuses (needs UnitReplies rows with a valid date and offset list)"},
             {QStringLiteral("btnConfirm \"Confirm\""), "the program tab's Confirm of the embedded scrambler frame (fmD4FScrambler1): still disabled after A's whole read, so it was not pressed (not examined further)"},
         }},
        {"TfmD76",
         {
             {QStringLiteral("btnParseIn \"Parse In\""), "a command without data (47 76 30): carries nothing of a unit"},
             {QStringLiteral("btnUnSelect \"<-\""), "sends 47 76 34 <position> 00 only for a program row picked in the Biss page's output list (a detail line under a program sends nothing); after \"->\" reads that list again the walk picks the first line under the first program, so nothing goes"},
         }},
        {"TfmD66Encoder",
         {
             {QStringLiteral("btnSelectPrg \"Select Program >\""), test::kMovesAProgramRow},
             {QStringLiteral("btnUnSelect \"< Cancel Program\""), test::kMovesAProgramRow},
             {QStringLiteral("btnModifPrg \"Modify Program\""), test::kMovesAProgramRow},
         }},
        {"TfmD68",
         {
             {QStringLiteral("btnSelectPrg \"Select Program >\""), test::kMovesAProgramRow},
             {QStringLiteral("btnUnSelect \"< Cancel Program\""), test::kMovesAProgramRow},
             {QStringLiteral("btnModifPrg \"Modify Program\""), test::kMovesAProgramRow},
         }},
        {"TfmD69",
         {
             {QStringLiteral("QToolButton \"Set\""), test::kLeftDisabled},
             {QStringLiteral("btnSelectPrg \"Select Program >\""), test::kMovesAProgramRow},
             {QStringLiteral("btnUnSelect \"< Cancel Program\""), test::kMovesAProgramRow},
             {QStringLiteral("btnModifPrg \"Modify Program\""), test::kMovesAProgramRow},
         }},
        {"TfmD70",
         {
             {QStringLiteral("btnTableAC \"AC Table\""), "writes the AC table only once the operator presses the AC dialog's own Confirm: the dialog has no OK, Yes or default button, so the walk's OK answer closes it unconfirmed (and, kept between showings, it is asked only on its first showing)"},
         }},
        {"TfmD78",
         {
             {QStringLiteral("btnSetPrgSel \"Set\""), test::kNotExaminedYet},
             {QStringLiteral("btnSelectChaPrg \"Select A Channel\""), test::kMovesAProgramRow},
             {QStringLiteral("btnUnSelect \"< Cancel Program\""), test::kMovesAProgramRow},
             {QStringLiteral("btnModifPrg \"Modify Program\""), test::kMovesAProgramRow},
             {QStringLiteral("btnToA \"A >>\""), test::kMovesAProgramRow},
             {QStringLiteral("btnToB \"B >>\""), test::kMovesAProgramRow},
             {QStringLiteral("btnToC \"C >>\""), test::kMovesAProgramRow},
             {QStringLiteral("btnUnSelect \"<<\""), test::kMovesAProgramRow},
             {QStringLiteral("btnSave \"Save\""), test::kNotExaminedYet},
         }},
        {"TfmD79",
         {
             {QStringLiteral("btnPidMappingSet \"Set\""), test::kNotExaminedYet},
             {QStringLiteral("QToolButton \"Set\""), test::kLeftDisabled},
             {QStringLiteral("btnSelectChaPrg \"Select A Channel\""), test::kMovesAProgramRow},
             {QStringLiteral("btnSelectChbPrg \"Select B Channel\""), test::kMovesAProgramRow},
             {QStringLiteral("btnUnSelect \"< Cancel Program\""), test::kMovesAProgramRow},
             {QStringLiteral("btnModifPrg \"Modify Program\""), test::kMovesAProgramRow},
             {QStringLiteral("btnSet \"Set\""), test::kNotExaminedYet},
         }},
        {"TfmD80",
         {
             {QStringLiteral("btnSelectPrg \"Select Program >\""), test::kMovesAProgramRow},
             {QStringLiteral("btnUnSelect \"< Cancel Program\""), test::kMovesAProgramRow},
             {QStringLiteral("btnModifPrg \"Modify Program\""), test::kMovesAProgramRow},
             {QStringLiteral("btnSetTransparentTransmitTable \"Transparent\""), test::kNotExaminedYet},
             {QStringLiteral("QToolButton \"Set\""), test::kLeftDisabled},
         }},
        {"TfmD85",
         {
             {QStringLiteral("btnSetInput \"Set\""), test::kNotExaminedYet},
             {QStringLiteral("QToolButton \"Set\""), test::kLeftDisabled},
             {QStringLiteral("btnSet \"Set\""), test::kNotExaminedYet},
             {QStringLiteral("btnSelectPrg \"Select Program >\""), test::kMovesAProgramRow},
             {QStringLiteral("btnUnSelect \"< Cancel Program\""), test::kMovesAProgramRow},
             {QStringLiteral("btnModifPrg \"Modify Program\""), test::kMovesAProgramRow},
             {QStringLiteral("btnModifCA \"Modify CA\""), test::kMovesAProgramRow},
         }},
        {"TfmD86",
         {
             {QStringLiteral("btnSet \"Set\""), test::kNotExaminedYet},
             {QStringLiteral("QToolButton \"Set\""), test::kLeftDisabled},
             {QStringLiteral("btnSel \"-->\""), test::kMovesAProgramRow},
             {QStringLiteral("btnUnSel \"<--\""), test::kMovesAProgramRow},
             {QStringLiteral("btnModifPrg \"Modify Prg\""), test::kMovesAProgramRow},
             {QStringLiteral("chkMul_ \"Mux\""), test::kNotExaminedYet},
             {QStringLiteral("rbPassthrough \"Passthrough\""), test::kNotExaminedYet},
             {QStringLiteral("rbMultiplexing \"Multiplexing\""), test::kNotExaminedYet},
             {QStringLiteral("Button1 \"Bind Source CH\""), test::kNotExaminedYet},
         }},
        {"TfmD87",
         {
             {QStringLiteral("btnSelectPrg \"Select Program >\""), test::kMovesAProgramRow},
             {QStringLiteral("btnUnSelect \"< Cancel Program\""), test::kMovesAProgramRow},
             {QStringLiteral("btnModifPrg \"Modify Program\""), test::kMovesAProgramRow},
         }},
        {"TfmD88",
         {
             {QStringLiteral("btnWritePidFilterTable \"Setting\""), "each channel's PID filter Setting writes the filter list read from that channel: the walk's unit gives no list the frame takes, so each refuses ('Not read: PID filter list')"},
         }},
        {"TfmD89",
         {
             {QStringLiteral("QToolButton \"Set\""), test::kLeftDisabled},
             {QStringLiteral("btnToA \"->A\""), test::kMovesAProgramRow},
             {QStringLiteral("btnToB \"->B\""), test::kMovesAProgramRow},
             {QStringLiteral("btnToC \"->C\""), test::kMovesAProgramRow},
             {QStringLiteral("btnUnSelect \"<-\""), test::kMovesAProgramRow},
             {QStringLiteral("btnModifPrg \"Modify Program\""), test::kMovesAProgramRow},
             {QStringLiteral("QPushButton \"Set\""), test::kNotExaminedYet},
             {QStringLiteral("btnTotSet \"Set\""), test::kNotExaminedYet},
         }},
        {"TfmD90",
         {
             {QStringLiteral("btnSet \"Set\""), test::kNotExaminedYet},
             {QStringLiteral("btnPassTableAdd \"Add\""), test::kNotExaminedYet},
             {QStringLiteral("btnPassTableModify \"Modify\""), test::kMovesAProgramRow},
             {QStringLiteral("QToolButton \"Set\""), test::kLeftDisabled},
             {QStringLiteral("btnSel \"-->\""), test::kMovesAProgramRow},
             {QStringLiteral("btnUnSel \"<--\""), test::kMovesAProgramRow},
             {QStringLiteral("btnModifPrg \"Modify Prg\""), test::kMovesAProgramRow},
             {QStringLiteral("chkMul_ \"Mux\""), test::kNotExaminedYet},
             {QStringLiteral("rbPassthrough \"Passthrough\""), test::kNotExaminedYet},
             {QStringLiteral("rbMultiplexing \"Multiplexing\""), test::kNotExaminedYet},
             {QStringLiteral("muiModify \"Modify\""), test::kMovesAProgramRow},
         }},
        {"TfmD91",
         {
             {QStringLiteral("btnSet \"Set\""), test::kNotExaminedYet},
             {QStringLiteral("btnSel \"-->\""), test::kMovesAProgramRow},
             {QStringLiteral("btnUnSel \"<--\""), test::kMovesAProgramRow},
             {QStringLiteral("btnModifPrg \"Modify Prg\""), test::kMovesAProgramRow},
             {QStringLiteral("rbPidMap \"Yes\""), test::kNotExaminedYet},
             {QStringLiteral("rbPidNotMap \"No\""), test::kNotExaminedYet},
             {QStringLiteral("chkMul_ \"Mux\""), test::kNotExaminedYet},
             {QStringLiteral("QToolButton \"Set\""), test::kLeftDisabled},
             {QStringLiteral("btnConfirm \"Confirm\""), test::kLeftDisabled},
         }},
        {"TfmD92",
         {
             {QStringLiteral("btnSave \"Save\""), "a command without data (47 09: the unit keeps its settings in flash): carries nothing of a unit"},
         }},
        {"TfmD93",
         {
             {QStringLiteral("btnSelectChaPrg \"Select A Channel\""), test::kMovesAProgramRow},
             {QStringLiteral("btnSelectChbPrg \"Select B Channel\""), test::kMovesAProgramRow},
             {QStringLiteral("btnUnSelect \"< Cancel Program\""), test::kMovesAProgramRow},
             {QStringLiteral("btnModifPrg \"Modify Program\""), test::kMovesAProgramRow},
             {QStringLiteral("QToolButton \"Set\""), test::kLeftDisabled},
         }},
        {"TfmD99",
         {
             {QStringLiteral("QToolButton \"Set\""), test::kLeftDisabled},
             {QStringLiteral("btnSelectPrg \"Select Program >\""), test::kMovesAProgramRow},
             {QStringLiteral("btnUnSelect \"< Cancel Program\""), test::kMovesAProgramRow},
             {QStringLiteral("btnModifPrg \"Modify Program\""), test::kMovesAProgramRow},
         }},
        {"TfmD9B",
         {
             {QStringLiteral("QToolButton \"Set\""), test::kLeftDisabled},
             {QStringLiteral("btnSelectPrg \"Select Program >\""), test::kMovesAProgramRow},
             {QStringLiteral("btnUnSelect \"< Cancel Program\""), test::kMovesAProgramRow},
             {QStringLiteral("btnModifPrg \"Modify Program\""), test::kMovesAProgramRow},
         }},
        {"TfmDA0",
         {
             {QStringLiteral("btnSelectPrg \"Select Program >\""), test::kMovesAProgramRow},
             {QStringLiteral("btnUnSelect \"< Cancel Program\""), test::kMovesAProgramRow},
             {QStringLiteral("btnModifPrg \"Modify Program\""), test::kMovesAProgramRow},
             {QStringLiteral("btnSave \"Save\""), test::kNotExaminedYet},
         }},
        {"TfmDs3QamModulator",
         {
             {QStringLiteral("QToolButton \"Set\""), test::kLeftDisabled},
             {QStringLiteral("btnSet \"Set\""), test::kNotExaminedYet},
             {QStringLiteral("btnSelectPrg \"Select Program >\""), test::kMovesAProgramRow},
             {QStringLiteral("btnUnSelect \"< Cancel Program\""), test::kMovesAProgramRow},
             {QStringLiteral("btnModifPrg \"Modify Program\""), test::kMovesAProgramRow},
             {QStringLiteral("btnModifCA \"Modify CA\""), test::kMovesAProgramRow},
         }},
        {"TfmIpDecoder",
         {
             {QStringLiteral("QRadioButton \"Auto\""), test::kNotExaminedYet},
             {QStringLiteral("btnSelectPrg \"Select Program >\""), test::kMovesAProgramRow},
             {QStringLiteral("btnUnSelect \"< Cancel Program\""), test::kMovesAProgramRow},
         }},
        {"TfmMul12In2Out",
         {
             {QStringLiteral("btnPidMappingSet \"Set\""), test::kNotExaminedYet},
             {QStringLiteral("QToolButton \"Set\""), test::kLeftDisabled},
             {QStringLiteral("btnSelectChaPrg \"Select A Channel\""), test::kMovesAProgramRow},
             {QStringLiteral("btnSelectChbPrg \"Select B Channel\""), test::kMovesAProgramRow},
             {QStringLiteral("btnUnSelect \"< Cancel Program\""), test::kMovesAProgramRow},
             {QStringLiteral("btnModifPrg \"Modify Program\""), test::kMovesAProgramRow},
             {QStringLiteral("btnSet \"Set\""), test::kNotExaminedYet},
         }},
        {"TfmNew4In1Encoder",
         {
             {QStringLiteral("btnSelectPrg \"Select Program >\""), test::kMovesAProgramRow},
             {QStringLiteral("btnUnSelect \"< Cancel Program\""), test::kMovesAProgramRow},
             {QStringLiteral("btnModifPrg \"Modify Program\""), test::kMovesAProgramRow},
             {QStringLiteral("btnSet \"Set\""), test::kNotExaminedYet},
         }},
        {"TfmQpskToTransMux",
         {
             {QStringLiteral("btnSet \"Set\""), test::kNotExaminedYet},
             {QStringLiteral("btnSetInput \"Set\""), test::kNotExaminedYet},
             {QStringLiteral("QToolButton \"Set\""), test::kLeftDisabled},
             {QStringLiteral("btnSelectPrg \"Select Program >\""), test::kMovesAProgramRow},
             {QStringLiteral("btnUnSelect \"< Cancel Program\""), test::kMovesAProgramRow},
             {QStringLiteral("btnModifPrg \"Modify Program\""), test::kMovesAProgramRow},
             {QStringLiteral("btnModifCA \"Modify CA\""), test::kMovesAProgramRow},
         }},
    };
    static const std::map<QString, std::string> none;
    const auto found = writers.find(panelClass);
    return found == writers.end() ? none : found->second;
}

// The differential pass: `shell`'s panel reads A whole, a fresh copy of it is made, and for each
// split of B's read requests (two: each request silent in one, answered in the other) both copies
// are bound to B, read it and press their writers, then save their configuration. What B received
// from each, and the files each saved, must be the same.
std::string DifferencesOfACopyThatReadA(ShellSheet &shell, test::ControlPresser &presser, WalkDevice &a,
                                        WalkDevice &b)
{
    constexpr int kSplits = 2;
    ShellSheet fresh(shell.factory);
    WalkDevice away(test::kWalkPatternB); // silent: where a copy goes between its turns
    away.BeSilent();
    fresh.bind(away);
    // The first copy has shown every tab; the fresh one shows them too (to the silent unit), so both
    // hold the same controls, tabs built when first shown included, and only the unit read differs.
    presser.ShowEveryTab({fresh.panel});
    std::string found;
    for (int split = 0; split < kSplits; ++split) {
        a.AnswerEverything();
        shell.bind(a);
        a.ReadRounds([&] { shell.pressReads(); });
        const auto turn = [&](ShellSheet &copy, std::vector<QByteArray> &saved) {
            b.device().clearRequests();
            b.AnswerOnly([split](const QByteArray &request) { return test::AnsweredInSplit(request, split, kSplits); });
            copy.bind(b);
            copy.pressReads();
            copy.pressWrites();
            copy.panel->SaveDevCfg(QDir(copy.folder.path()).filePath(QStringLiteral("differential.cfg")));
            copy.settle();
            QFile file(QDir(copy.folder.path()).filePath(QStringLiteral("differential.cfg")));
            if (file.open(QIODevice::ReadOnly))
                saved.push_back(file.readAll());
            file.remove();
            away.BeSilent();
            copy.bind(away);
            return b.device().requests();
        };
        std::vector<QByteArray> savedAfterA, savedFresh;
        const std::vector<QByteArray> afterA = turn(shell, savedAfterA);
        const std::vector<QByteArray> ofFresh = turn(fresh, savedFresh);
        const std::string when = "B answering split " + std::to_string(split + 1) + " of " + std::to_string(kSplits);
        found += test::DifferencesBetween(afterA, ofFresh, when.c_str());
        if (savedAfterA != savedFresh)
            found += when + ": the two copies saved different configuration files\n";
    }
    return found;
}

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
    constexpr int kA = 0, kB = 1;
    a.LearnBlocks(panel);
    b.LearnBlocks(panel);
    for (const test::WalkReply &reply : UnitReplies(panelClass)) {
        a.LearnReply(reply);
        b.LearnReply(reply);
    }
    const std::vector<std::string> &expected = TypedByTheOperator(panelClass);
    const std::vector<std::string> &mended = ComposedByTheOperator(panelClass);
    std::string unexpected, ofA;
    std::vector<test::PressRecord> pressed;
    const auto localSave = [&](std::vector<test::PressRecord> &records) {
        panel->SaveDevCfg(QDir(seams.folder()).filePath(QStringLiteral("local-save.cfg")));
        shell.settle();
        records.push_back({QStringLiteral("Local Save"), DeviceButtonRole::Writes, false, {}, seams.TakeSavedFiles()});
    };
    const auto pressAll = [&](std::vector<test::PressRecord> records) {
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
    std::vector<test::PressRecord> afterA = bind(b);
    if (!panel->findChildren<TBlockBinding *>().isEmpty()) {
        EXPECT_FALSE(panel->ReadStateLabel()->isHidden()) << "the panel does not say it has not read B";
    }
    afterA = pressAll(std::move(afterA));
    localSave(afterA);
    unexpected += test::WritesToUnread(afterA, kB, reads, "B not read since binding", expected);
    for (const test::PressRecord &record : afterA)
        for (const auto &[to, datagram] : record.sent)
            if (to == kB && test::kWalkPatternA.CarriedBy(datagram))
                ofA += "B not read since binding: " + record.control.toStdString() + " sent A's bytes\n";
    for (const test::PressRecord &record : afterA)
        for (const auto &[name, bytes] : record.saved)
            if (test::kWalkPatternA.CarriedBy(bytes))
                ofA += "B not read since binding: " + record.control.toStdString() + " saved A's bytes\n";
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

    // The differential oracle: a second copy of the panel, never bound to A, and the first, having
    // read A whole, are each bound to B, whose reads answer only in part, read it and write to it.
    // Both must send B the same: anything only one sends is a value of A, whatever its width.
    const std::string differences = test::WithoutExcused(DifferencesOfACopyThatReadA(shell, presser, a, b), mended);
    EXPECT_TRUE(differences.empty()) << differences;

    std::printf("walk %-28s %2d writers, %3d writes to A of A's bytes, %3zu datagrams to silent B, %5lld ms\n",
                panelClass.c_str(), writers, positive, silentDatagrams, static_cast<long long>(clock.elapsed()));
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
    const auto turn = [&](KeptModePanel &copy, int split) {
        b.device().clearRequests();
        b.AnswerOnly([split](const QByteArray &request) { return test::AnsweredInSplit(request, split, kSplits); });
        copy.bind(b);
        EXPECT_TRUE(test::PressButtons(test::DeviceButtonsUnder(&copy, DeviceButtonRole::Reads)));
        EXPECT_TRUE(test::PressButtons(test::DeviceButtonsUnder(&copy, DeviceButtonRole::Writes)));
        *patternFindings += test::FindingsOfA(b, seams, "split");
        return b.device().requests();
    };
    std::string found;
    for (int split = 0; split < kSplits; ++split) {
        a.AnswerEverything();
        afterA.bind(a);
        EXPECT_TRUE(test::PressButtons(test::DeviceButtonsUnder(&afterA, DeviceButtonRole::Reads)));
        const std::vector<QByteArray> one = turn(afterA, split);
        found += test::DifferencesBetween(one, turn(fresh, split), "split");
    }
    return found;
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
